/*
 * Builds the program's main window and runs its menu. The constructor lays out an MDI area that
 * paints a picture centred on a fixed colour, a status bar whose one label is the line every
 * handler writes, and menus of actions with empty captions. It then points MainF at the window,
 * through which the static status routines reach it. FormCreate fills the captions and runs the
 * login, the first programmatic show loads the picture and sets the backup items, and closing goes
 * through the children and then the exit question. Report items pass their number, layout file and
 * date dialog to RunReportItem.
 */
#include "TMainF.h"

#include "app/ReportMenu.h"
#include "core/ProgramSettings.h"
#include "core/ReportState.h"
#include "core/TDaM1.h"
#include "core/UiTexts.h"
#include "core/forms/CashGB.h"
#include "core/forms/TAccessOdbc.h"
#include "core/forms/TBackupF.h"
#include "core/forms/TLiveConfirmF.h"
#include "core/forms/TLoginF.h"
#include "core/forms/TMyHintWindow.h"
#include "core/forms/TSysDataSetF.h"
#include "core/forms/TUserF.h"
#include "core/forms/TaboutF.h"
#include "core/forms/TsyssetF.h"
#include "journal/forms/TEMPLF.h"
#include "journal/forms/TEMPL_SF.h"
#include "journal/forms/TInPayF.h"
#include "journal/forms/TPRODTAG_SF.h"
#include "journal/forms/TSubjIdF.h"
#include "platform/DesktopOpen.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/MessageBox.h"
#include "reports/CodeTotalsReport.h"
#include "reports/TInPayRep1F.h"
#include "reports/TInPayRep1TAGF.h"
#include "reports/TInPayRep2F.h"
#include "reports/TInPayRep3F.h"
#include "reports/TInPayRep6F.h"
#include "reports/forms/ReportOutput.h"
#include "reports/forms/TEMPL_SearchPF.h"
#include "reports/forms/TInPayScrR1F.h"
#include "reports/forms/TInPayScrR1TAGF.h"
#include "reports/forms/TPrintSetF.h"
#include "reports/forms/Tsetrepcol.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>

// A QPointer, so it turns null when the window is destroyed and the static status routines then do
// nothing or return an empty text.
QPointer<TMainF> MainF;

// The MDI client area, which shows the background picture centred behind the child windows.
class TMainArea : public QMdiArea {
public:
    using QMdiArea::QMdiArea;

    void setPicture(const QPixmap &picture)
    {
        m_picture = picture;
        // Only the viewport is repainted, where paintEvent draws the picture.
        viewport()->update();
    }
    const QPixmap &picture() const { return m_picture; }
    QRect pictureRect() const
    {
        if (m_picture.isNull())
            return {};
        // The logical size is taken, so a high-density picture covers the same area as at normal
        // density; for example a 400x300 picture in an 800x600 viewport lands at (200, 150, 400,
        // 300).
        QRect r(QPoint(), m_picture.deviceIndependentSize().toSize());
        r.moveCenter(viewport()->rect().center());
        return r;
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(viewport());
        // Fills just the exposed region with the background brush (BackgroundColour, set in the
        // constructor), then draws the picture over it.
        p.fillRect(event->rect(), background());
        if (!m_picture.isNull())
            p.drawPixmap(pictureRect(), m_picture);
    }

private:
    QPixmap m_picture;
};

namespace {

const QColor BackgroundColour(163, 223, 193);

// The caption starts empty and is filled later by SetMainFormTexts; the object name lets the item
// be found by name, and the handler runs through guard with the form as receiver, so the
// connection ends with the form.
QAction *addItem(QMenu *menu, const char *name, TMainF *form, void (TMainF::*handler)())
{
    auto *item = menu->addAction(QString());
    item->setObjectName(QLatin1String(name));
    QObject::connect(item, &QAction::triggered, form, guard([form, handler] { (form->*handler)(); }));
    return item;
}

QMenu *addSubmenu(QMenuBar *bar, const char *name)
{
    QMenu *menu = bar->addMenu(QString());
    // The name goes on both the menu and its menu action, so either one can be found by it.
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

QPixmap readPicture(const QString &path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    // A missing or unreadable file gives a null pixmap, so the area then shows only its colour.
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

} // namespace

namespace {
// The main window's caption and every menu caption.
void SetMainFormTexts(TMainF &form)
{
    form.setWindowTitle(mainFormCaption());
    // Submenus take their caption through their menu action, plain items directly; every text is
    // looked up through uiText.
    const std::pair<QAction *, int> fromTable[] = {
        {form.Basic->menuAction(), Txt::BasicData},
        {form.Empl, Txt::PayerManagement},
        {form.SubjId, Txt::SubjectManagement},
        {form.InPay, Txt::IncomeExpenseManagement},
        {form.Report->menuAction(), Txt::ReportManagement},
        {form.InPayRep1, Txt::ReportDetail},
        {form.InPayRep1Tag, Txt::TagReportDetail},
        {form.InPayRep2, Txt::ReportDetailBySubject},
        {form.InPayRep2TAG, Txt::TagReportDetailBySubject},
        {form.InPayRep3, Txt::ReportDetailByPayer},
        {form.InPayRep3TAG, Txt::TagReportDetailByPayer},
        {form.InPayRep4, Txt::ReportSummaryBySubject},
        {form.InPayRep4TAG, Txt::TagReportSummaryBySubject},
        {form.InPayRep5, Txt::ReportSummaryByPayer},
        {form.InPayRep5TAG, Txt::TagReportSummaryByPayer},
        {form.InPayRep6, Txt::ReportSummaryByTag},
        {form.SysSet->menuAction(), Txt::SystemSetup},
        {form.SysDataSet, Txt::CompanySetup},
        {form.UserSet, Txt::UserRightsSetup},
        {form.Basicset, Txt::BasicSetup},
        {form.PrintSet, Txt::ReportSetup},
        {form.FileDel, Txt::PurgeRecords},
        {form.Backup1, Txt::Backup},
        {form.ReBackup, Txt::RestoreBackup},
        {form.AccessOdbc, Txt::ServerConnectionSetup},
        {form.Exit1, Txt::ExitProgram},
    };
    for (const auto &[item, text] : fromTable)
        item->setText(uiText(text));
    // These four captions are fixed literals, not taken from the text table.
    form.N1->setText(QStringLiteral("檢查更新"));
    form.N4->menuAction()->setText(QStringLiteral("說明"));
    form.Nhelp->setText(QStringLiteral("說明主題"));
    form.Nabout->setText(QStringLiteral("關於"));
}
} // namespace

TMainF::TMainF(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainF"));
    resize(798, 570);
    // The window is asked to be maximised; the size set above is what it has outside that state.
    setWindowState(Qt::WindowMaximized);
    QFont f(QStringLiteral("標楷體"));
    f.setPixelSize(14);
    setFont(f);

    m_area = new TMainArea(this);
    m_area->setObjectName(QStringLiteral("Image1"));
    m_area->setBackground(BackgroundColour);
    // The viewport's mouse presses reach eventFilter, which takes the right button.
    m_area->viewport()->installEventFilter(this);
    setCentralWidget(m_area);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    m_statusLine = new QLabel(StatusBar1);
    // A stretch of 1 lets this label take the whole bar; it is the line that setStatusText writes
    // and statusText reads.
    StatusBar1->addWidget(m_statusLine, 1);
    setStatusBar(StatusBar1);

    buildMenu();

    // Set only once the status line exists, so setStatusText never meets a missing label.
    MainF = this;
    setFactoryFrame(this, m_area);
}

TMainF::~TMainF() = default;

void TMainF::buildMenu()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Keeps the menu inside the window even where the platform offers a global menu bar.
    MainMenu1->setNativeMenuBar(false);
    setMenuBar(MainMenu1);

    Basic = addSubmenu(MainMenu1, "Basic");
    Empl = addItem(Basic, "Empl", this, &TMainF::EmplClick);
    SubjId = addItem(Basic, "SubjId", this, &TMainF::SubjIdClick);

    // Income and expense is a top-level action with no submenu, so it is connected here instead of
    // through addItem.
    InPay = MainMenu1->addAction(QString());
    InPay->setObjectName(QStringLiteral("InPay"));
    connect(InPay, &QAction::triggered, this, guard([this] { InPayClick(); }));

    Report = addSubmenu(MainMenu1, "Report");
    InPayRep1 = addItem(Report, "InPayRep1", this, &TMainF::InPayRep1Click);
    InPayRep1Tag = addItem(Report, "InPayRep1Tag", this, &TMainF::InPayRep1TagClick);
    InPayRep2 = addItem(Report, "InPayRep2", this, &TMainF::InPayRep2Click);
    InPayRep2TAG = addItem(Report, "InPayRep2TAG", this, &TMainF::InPayRep2TAGClick);
    InPayRep3 = addItem(Report, "InPayRep3", this, &TMainF::InPayRep3Click);
    InPayRep3TAG = addItem(Report, "InPayRep3TAG", this, &TMainF::InPayRep3TAGClick);
    InPayRep4 = addItem(Report, "InPayRep4", this, &TMainF::InPayRep4Click);
    InPayRep4TAG = addItem(Report, "InPayRep4TAG", this, &TMainF::InPayRep4TAGClick);
    InPayRep5 = addItem(Report, "InPayRep5", this, &TMainF::InPayRep5Click);
    InPayRep5TAG = addItem(Report, "InPayRep5TAG", this, &TMainF::InPayRep5TAGClick);
    InPayRep6 = addItem(Report, "InPayRep6", this, &TMainF::InPayRep6Click);

    SysSet = addSubmenu(MainMenu1, "SysSet");
    SysDataSet = addItem(SysSet, "SysDataSet", this, &TMainF::SysDataSetClick);
    UserSet = addItem(SysSet, "UserSet", this, &TMainF::UserSetClick);
    Basicset = addItem(SysSet, "Basicset", this, &TMainF::BasicsetClick);
    PrintSet = addItem(SysSet, "PrintSet", this, &TMainF::PrintSetClick);
    FileDel = addItem(SysSet, "FileDel", this, &TMainF::FileDelClick);
    Backup1 = addItem(SysSet, "Backup1", this, &TMainF::Backup1Click);
    ReBackup = addItem(SysSet, "ReBackup", this, &TMainF::ReBackupClick);
    AccessOdbc = addItem(SysSet, "AccessOdbc", this, &TMainF::AccessOdbcClick);
    // The item stays connected and captioned but is not shown.
    AccessOdbc->setVisible(false);
    N1 = addItem(SysSet, "N1", this, &TMainF::N1Click);
    Exit1 = addItem(SysSet, "Exit1", this, &TMainF::Exit1Click);

    N4 = addSubmenu(MainMenu1, "N4");
    Nhelp = addItem(N4, "Nhelp", this, &TMainF::NhelpClick);
    Nabout = addItem(N4, "Nabout", this, &TMainF::NaboutClick);
}

namespace {
std::function<bool()> &loginRunner()
{
    // Function-local and empty until setLoginRoutine fills it.
    static std::function<bool()> runner;
    return runner;
}
} // namespace

void setLoginRoutine(std::function<bool()> runner) { loginRunner() = std::move(runner); }

void TMainF::FormCreate()
{
    TMyHintWindow::install();
    SetMainFormTexts(*this);
    // The installed routine is used when set, RunLogin otherwise; start-up reads LoginOK
    // afterwards.
    LoginOK = loginRunner() ? loginRunner()() : RunLogin();
}

void TMainF::setStatusText(const QString &text)
{
    if (MainF)
        MainF->m_statusLine->setText(text);
}

QString TMainF::statusText() { return MainF ? MainF->m_statusLine->text() : QString(); }

QMdiArea *TMainF::mdiArea() const { return m_area; }
QPixmap TMainF::Image1() const { return m_area->picture(); }
QRect TMainF::Image1Rect() const { return m_area->pictureRect(); }

void TMainF::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Backup and restore follow the data folder once, at the first show.
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        guarded([this] { FormShow(); });
    }
}

void TMainF::FormShow()
{
    setStatusText(QString());
    // Only the database host can copy the database file.
    const bool host = Settings.ProgramDir == Settings.OdbcName;
    // When the two paths differ as strings, both backup and restore are disabled.
    Backup1->setEnabled(host);
    ReBackup->setEnabled(host);
    // The picture comes from the program folder; without it the area shows the plain colour.
    m_area->setPicture(readPicture(QDir(Settings.ProgramDir).filePath(QStringLiteral("bmp/cash-desk.jpg"))));
}

void TMainF::closeEvent(QCloseEvent *event)
{
    // The close is accepted only when FormClose returns without throwing; a refused child or a No
    // keeps the window open.
    if (guarded([this] { FormClose(); }))
        event->accept();
    else
        event->ignore();
}

void TMainF::FormClose()
{
    // A closed child frees itself later, so the list keeps its order while it is walked.
    const QList<QMdiSubWindow *> children = m_area->subWindowList();
    // Each child is held in a QPointer, so a child deleted while an earlier one closed is skipped;
    // the first child that refuses stops the walk, and the rest stay open.
    for (const QPointer<QMdiSubWindow> child : children) {
        if (child && !child->close())
            throw SilentAbort();
    }
    // Children already closed stay closed when the exit question is refused.
    if (!MessageBox::confirm(uiText(Txt::AskExitProgram)))
        throw SilentAbort();
}

void TMainF::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // A window manager may minimise the main window while a modal dialog waits for an answer (its title
    // bar stays live), and the dialogs go with it: on a desktop without a task bar nothing is shown any
    // more and the program waits for good. The window the dialog blocks cannot be used anyway: it comes
    // back, and its dialogs with it.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && QApplication::activeModalWidget())
        QTimer::singleShot(0, this, [this] {
            if (!isMinimized())
                return;
            setWindowState(windowState() & ~Qt::WindowMinimized);
            if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isMinimized())
                modal->setWindowState(modal->windowState() & ~Qt::WindowMinimized);
        });
}

bool TMainF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            // Both branches end in close(); other buttons and other watched objects pass on to the
            // base filter.
            if (m_area->pictureRect().contains(mouse->position().toPoint()))
                Image1MouseDown();
            else
                FormMouseDown();
            // The press is consumed, so nothing further handles a right click on the viewport.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Goes through closeEvent, so the children and the exit question are handled as for any close.
void TMainF::FormMouseDown() { close(); }
void TMainF::Image1MouseDown() { close(); }

void TMainF::Exit1Click() { close(); }

void TMainF::NhelpClick()
{
    const QString help = QDir(Settings.ProgramDir).filePath(QStringLiteral("help.chm"));
    // Nothing happens when the help file is missing.
    if (QFileInfo(help).isFile())
        DesktopOpen::open(help);
}

// The windows below arrive with their own parts of the program.

void TMainF::EmplClick()
{
    // Each of these handlers writes its menu caption to the status line before opening its window.
    setStatusText(Empl->text());
    ShowEmplForm();
}
void TMainF::SubjIdClick()
{
    setStatusText(SubjId->text());
    ShowSubjIdForm();
}
void TMainF::InPayClick()
{
    setStatusText(InPay->text());
    ShowInPayForm();
}
void TMainF::SysDataSetClick()
{
    setStatusText(SysDataSet->text());
    ShowSysDataSetForm();
}
void TMainF::UserSetClick()
{
    setStatusText(UserSet->text());
    ShowUserForm();
}
void TMainF::BasicsetClick()
{
    setStatusText(Basicset->text());
    // The prepared dialog runs modally; its result is not used.
    PrepareSysSetForm()->exec();
}
void TMainF::PrintSetClick()
{
    setStatusText(PrintSet->text());
    ShowPrintSetForm();
}
void TMainF::Backup1Click()
{
    setStatusText(Backup1->text());
    ShowBackupForm();
}
void TMainF::ReBackupClick()
{
    setStatusText(ReBackup->text());
    ShowReBackupForm();
}
void TMainF::AccessOdbcClick()
{
    setStatusText(AccessOdbc->text());
    ShowAccessOdbcForm();
}
void TMainF::N1Click()
{
    // Does nothing while any child window is open.
    if (!m_area->subWindowList().isEmpty())
        return;
    // The updater replaces the program's files: end at once, without the exit question.
    if (RunUpdateMenuItem())
        QCoreApplication::exit(0);
}
// Unlike the other items, About writes no caption to the status line.
void TMainF::NaboutClick() { ShowAboutForm(); }

// The purge's dialog purges on its OK: nothing runs after it.
void TMainF::FileDelClick() { RunReportItem(FileDel->text(), {PurgeReportNo, {}, false}, {&ShowReportDateDialog, {}}); }

// Reports 4 to 6 have no layout file and no column widths; report 6 opens the dialog of report 5, since
// PurgeReportNo would make it purge the period.
void TMainF::InPayRep1Click()
{
    // For example this item sets ReportNo to 1 and ReportIniName to rep/InPayRep1.ini, enables the
    // column-width button, and runs the prepared report only when the dialog leaves a period.
    RunReportItem(InPayRep1->text(), {1, QStringLiteral("rep/InPayRep1.ini")},
                  {&ShowReportDateDialog, [] { RunReport(*PrepareInPayRep1()); }});
}
void TMainF::InPayRep1TagClick()
{
    RunReportItem(InPayRep1Tag->text(), {1, QStringLiteral("rep/InPayRep1TAG.ini")},
                  {&ShowTagReportDateDialog, [] { RunReport(*PrepareInPayRep1TAG()); }});
}
void TMainF::InPayRep2Click()
{
    RunReportItem(InPayRep2->text(), {2, QStringLiteral("rep/InPayRep2.ini")},
                  {&ShowReportDateDialog, [] { RunReport(*PrepareInPayRep2()); }});
}
void TMainF::InPayRep2TAGClick()
{
    // The tag variants of reports 2 and 3 share the plain report's layout file, while report 1's
    // tag variant has its own.
    RunReportItem(InPayRep2TAG->text(), {2, QStringLiteral("rep/InPayRep2.ini")},
                  {&ShowTagReportDateDialog, [] { RunReport(*PrepareInPayRep2TAG()); }});
}
void TMainF::InPayRep3Click()
{
    RunReportItem(InPayRep3->text(), {3, QStringLiteral("rep/InPayRep3.ini")},
                  {&ShowReportDateDialog, [] { RunReport(*PrepareInPayRep3()); }});
}
void TMainF::InPayRep3TAGClick()
{
    RunReportItem(InPayRep3TAG->text(), {3, QStringLiteral("rep/InPayRep3.ini")},
                  {&ShowTagReportDateDialog, [] { RunReport(*PrepareInPayRep3TAG()); }});
}
void TMainF::InPayRep4Click()
{
    // With no layout file, ReportIniName keeps whatever the last report set.
    RunReportItem(InPayRep4->text(), {4, {}, false}, {&ShowReportDateDialog, [] { RunReport(*PrepareInPayRep4()); }});
}
void TMainF::InPayRep4TAGClick()
{
    RunReportItem(InPayRep4TAG->text(), {4, {}, false},
                  {&ShowTagReportDateDialog, [] { RunReport(*PrepareInPayRep4TAG()); }});
}
void TMainF::InPayRep5Click()
{
    RunReportItem(InPayRep5->text(), {5, {}, false}, {&ShowReportDateDialog, [] { RunReport(*PrepareInPayRep5()); }});
}
void TMainF::InPayRep5TAGClick()
{
    RunReportItem(InPayRep5TAG->text(), {5, {}, false},
                  {&ShowTagReportDateDialog, [] { RunReport(*PrepareInPayRep5TAG()); }});
}
void TMainF::InPayRep6Click()
{
    // ReportNo therefore holds 5 while report 6's form runs.
    RunReportItem(InPayRep6->text(), {5, {}, false}, {&ShowReportDateDialog, [] { RunReport(*PrepareInPayRep6()); }});
}
