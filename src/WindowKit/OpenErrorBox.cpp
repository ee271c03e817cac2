#include "WindowKit/OpenErrorBox.h"

#include "MpegInfo/Hooks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

QPointer<QWidget>& CurrentOwner()
{
    static QPointer<QWidget> owner;
    return owner;
}

} // namespace

TPromptOwner::TPromptOwner(QWidget* window)
    : FPrevious(CurrentOwner())
{
    CurrentOwner() = window;
}

TPromptOwner::~TPromptOwner()
{
    CurrentOwner() = FPrevious;
}

uint16_t ShowOpenErrorBox(const std::string& message)
{
    // Centred over the window whose command reads the file. The box lives on the heap
    // behind a guard: events run while it is open, and should they destroy that window,
    // the box goes with it. The texts are set as they stand, untouched by any translation.
    QWidget* owner = CurrentOwner() ? CurrentOwner().data() : QApplication::activeWindow();
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Error"),
                                                QString::fromStdString(message), QMessageBox::NoButton, owner);
    box->setTextFormat(Qt::PlainText);
    // Standard buttons would be placed by the desktop style's button order, which puts
    // Cancel last on most Linux desktops. Buttons of one role keep the order they are
    // added in, so all three are action buttons.
    QPushButton* cancel = box->addButton("Cancel", QMessageBox::ActionRole);
    QPushButton* retry = box->addButton("&Retry", QMessageBox::ActionRole);
    QPushButton* ignore = box->addButton("&Ignore", QMessageBox::ActionRole);
    box->setDefaultButton(retry);
    box->setEscapeButton(cancel);
    box->exec();
    if (!box)
        return 2;

    const QAbstractButton* answer = box->clickedButton();
    const uint16_t code = answer == retry ? 4 : answer == ignore ? 5 : 2;
    delete box;
    return code;
}

void InstallMpegInfoHooks()
{
    SetOpenErrorPrompt(&ShowOpenErrorBox);
    SetMessagePump([] { QCoreApplication::processEvents(); });
}
