#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <type_traits>
#include <utility>

// The message of the error being handled; call it inside a catch block.
QString CurrentErrorMessage();

// Shows `message` in the error box over `window` (over no window once it is gone).
void ShowSlotError(QWidget* window, const QString& message);

// The handler of one connection of `window`: runs `handler` with the signal's arguments
// (or none, when it takes none), and catches an error that leaves it right here, at the
// slot boundary, showing its message in the error box over the window. Qt's code between
// a signal and its slot is built without the tables that unwinding needs, so no error may
// pass through it; every connection of a window goes through this. TApplication::notify
// stays the backstop for errors that leave an event handler.
template <class Handler> auto Guarded(QWidget* window, Handler handler)
{
    auto run = [window = QPointer<QWidget>(window), handler = std::move(handler)](auto&&... args) -> void {
        QString message;
        try {
            std::invoke(handler, std::forward<decltype(args)>(args)...);
            return;
        } catch (...) {
            message = CurrentErrorMessage();
        }
        ShowSlotError(window, message);
    };
    // A handler that takes nothing gets a slot that takes nothing: Qt then passes none of the
    // signal's arguments (a queued QThread::finished has none to pass).
    if constexpr (std::is_invocable_v<Handler&>)
        return [run = std::move(run)]() -> void { run(); };
    else
        return run;
}

// The same for a handler that is a method of the window itself.
template <class Window> auto Guarded(Window* window, void (Window::*method)())
{
    return Guarded(window, [window, method] { (window->*method)(); });
}
