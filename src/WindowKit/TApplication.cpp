#include "WindowKit/TApplication.h"

#include "WindowKit/TDialogs.h"
#include "WindowKit/TSlotGuard.h"

#include <QWidget>

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // No display name: Qt would append it to every window title, and the captions are the
    // windows' own texts exactly.
    setApplicationName(QStringLiteral("Kvastra"));
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    QString message;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        message = CurrentErrorMessage();
    }
    // Shown after the handler has unwound, so the box's own events run normally; over the
    // window that received the event when it is a widget's.
    auto* widget = qobject_cast<QWidget*>(receiver);
    TDialogs::ShowError(widget ? widget->window() : QApplication::activeWindow(), message);
    return false;
}
