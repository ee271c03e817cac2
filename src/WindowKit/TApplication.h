#pragma once
#include <QApplication>

// The program's application object. An error that escapes an event handler is caught
// here, once, and shown in the error box with its message; the program goes on. No
// exception crosses Qt's event loop. (Errors of the windows' commands are caught earlier,
// at the slot boundary: see Guarded.)
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
