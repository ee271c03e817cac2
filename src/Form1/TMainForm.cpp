/*
 * Builds the starting window and opens tree windows from it. The two buttons and the program's
 * start-up code meet in the Open... methods, which get a window from NewTreeWindow and then start
 * filling it. FScanOptions is handed over at that moment, so SetScanOptions has to be called
 * before a window is opened.
 */
#include "Form1/TMainForm.h"

#include "DirdelfWindow/TDirForm.h"
#include "WindowKit/TDialogs.h"
#include "WindowKit/TSlotGuard.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TMainForm::TMainForm(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Starta här"));
    // The label above, the button centred below it, "Öppna export…" below that; the window
    // takes the size they need in the platform's font.
    Label1 = new QLabel(QStringLiteral("Tjolles *Multitrådade* Kvastra i 32-bittar"), this);
    Button1 = new QPushButton(QStringLiteral("GoForIt"), this);
    Button1->setMinimumSize(80, 25);
    // Outside a QDialog, Qt does not pass Enter on to the default button; keyPressEvent does that
    // for this window.
    Button1->setDefault(true);
    OpenExportButton = new QPushButton(QStringLiteral("Öppna export…"), this);
    OpenExportButton->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->addWidget(Label1);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
    layout->addWidget(OpenExportButton, 0, Qt::AlignHCenter);
    // The size is the layout's wish, but at least 214 by 99: a hint of 300 by 90 gives 300 by 99.
    setFixedSize(sizeHint().expandedTo(QSize(214, 99)));
    Button1->setFocus();
    connect(Button1, &QPushButton::clicked, this, Guarded(this, &TMainForm::Button1Click));
    connect(OpenExportButton, &QPushButton::clicked, this, Guarded(this, &TMainForm::OpenExportClick));
}

// Defined here, where TDirForm is a complete type; the header only declares it, and destroying the
// unique_ptrs needs the whole class.
TMainForm::~TMainForm() = default;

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
    // An empty path stays empty, which OpenTreeWindow takes as "do not scan". Otherwise "/music"
    // becomes "/music/", the form it expects, and "/" stays as it is.
    std::string path = BrowseForDirectory(this, "");
    // A tree window opens on every press, even when the choice was cancelled.
    if (!path.empty() && path.back() != '/')
        path += '/';
    OpenTreeWindow(path);
}

TDirForm* TMainForm::OpenTreeWindow(const std::string& path)
{
    TDirForm* window = NewTreeWindow();
    if (!path.empty())
        window->StartScan(path, FScanOptions);
    return window;
}

void TMainForm::OpenExportClick()
{
    // Unlike "GoForIt", a cancelled choice opens nothing: there is no tree to fill.
    const QString file = TDialogs::ChooseExportFile(this);
    if (!file.isEmpty())
        OpenExportWindow(file.toStdString());
}

TDirForm* TMainForm::OpenExportWindow(const std::string& file)
{
    TDirForm* window = NewTreeWindow();
    window->OpenExport(file, FScanOptions);
    return window;
}

TDirForm* TMainForm::OpenListWindow(const std::string& file, TListFormat format)
{
    TDirForm* window = NewTreeWindow();
    window->OpenList(file, format, FScanOptions);
    return window;
}

// The vector holds pointers, so the returned address stays valid when it grows. TreeWindowOpened
// is sent before the caller starts a scan or a read, so a listener can connect to the window
// before it is filled.
TDirForm* TMainForm::NewTreeWindow()
{
    TDirForm* window = FTreeWindows.emplace_back(std::make_unique<TDirForm>()).get();
    window->show();
    emit TreeWindowOpened(window);
    return window;
}

std::string BrowseForDirectory(QWidget* owner, const std::string& initialFolder)
{
    return TDialogs::ChooseFolder(owner, QStringLiteral("Please Select Directory"),
                                  QString::fromStdString(initialFolder))
        .toStdString();
}
