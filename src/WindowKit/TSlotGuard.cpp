/*
 * Rethrows the error being handled to learn its type, and passes message texts on to the error
 * box.
 */
#include "WindowKit/TSlotGuard.h"

#include "WindowKit/TDialogs.h"

#include <exception>

QString CurrentErrorMessage()
{
    try {
        // Outside a catch block this bare throw would end in std::terminate.
        throw;
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Okänt fel");
    }
}

void ShowSlotError(QWidget* window, const QString& message)
{
    TDialogs::ShowError(window, message);
}
