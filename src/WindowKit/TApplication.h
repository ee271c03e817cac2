#pragma once
#include <QApplication>

// The program's application object. An error that escapes an event handler (a menu
// command, a button) is caught here, once, and shown in the error box with its message;
// the program goes on. No exception crosses Qt's event loop.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
