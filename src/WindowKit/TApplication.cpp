#include "WindowKit/TApplication.h"

#include "WindowKit/TDialogs.h"

#include <QWidget>

#include <exception>

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Kvastra"));
    setApplicationDisplayName(QStringLiteral("Kvastra"));
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    QString message;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    // Shown after the handler has unwound, so the box's own events run normally.
    TDialogs::ShowError(QApplication::activeWindow(), message);
    return false;
}
