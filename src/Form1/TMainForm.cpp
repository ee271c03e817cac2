#include "Form1/TMainForm.h"

#include "Dirdelf/TDialogs.h"
#include "Dirdelf/TDirForm.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TMainForm::TMainForm(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Starta här"));
    setFixedSize(214, 99);
    Label1 = new QLabel(QStringLiteral("Tjolles *Multitrådade* Kvastra i 32-bittar"), this);
    Label1->setGeometry(16, 8, 190, 16);
    Button1 = new QPushButton(QStringLiteral("GoForIt"), this);
    Button1->setGeometry(64, 32, 80, 25);
    Button1->setDefault(true);
    Button1->setFocus();
    connect(Button1, &QPushButton::clicked, this, &TMainForm::Button1Click);
}

void TMainForm::keyPressEvent(QKeyEvent* event)
{
    // The default button: Enter presses it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Button1->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TMainForm::Button1Click()
{
    std::string path = BrowseForDirectory(this, "");
    // A tree window opens on every press, even when the choice was cancelled.
    auto* window = new TDirForm(this);
    window->show();
    emit TreeWindowOpened(window);
    if (path.empty())
        return;
    if (path.back() != '/')
        path += '/';
    window->StartScan(path);
}

std::string BrowseForDirectory(QWidget* owner, const std::string& initialFolder)
{
    return TDialogs::ChooseFolder(owner, QStringLiteral("Please Select Directory"),
                                  QString::fromStdString(initialFolder))
        .toStdString();
}
