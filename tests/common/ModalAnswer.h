#pragma once
// Answers a modal dialog that a test opens: the call that opens it blocks in the dialog's
// own event loop, so the answer is given from a timer that waits for the dialog to show.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Calls `whileOpen` with the next modal widget once it is shown on the screen, then closes
// it (Esc, the close box: the dialog's cancel answer) unless `whileOpen` closed it already.
inline void WhenModalOpens(std::function<void(QWidget*)> whileOpen)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, whileOpen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(modal);
        whileOpen(modal);
        if (modal->isVisible())
            modal->close();
    });
    timer->start();
}
