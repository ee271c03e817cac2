/*
 * Qt stacks override cursors, so nested objects each undo their own.
 */
#include "WindowKit/TBusyCursor.h"

#include <QApplication>
#include <QCursor>

TBusyCursor::TBusyCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

TBusyCursor::~TBusyCursor()
{
    QApplication::restoreOverrideCursor();
}
