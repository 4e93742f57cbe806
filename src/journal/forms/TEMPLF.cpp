/*
 * Runs the payer management window: a three-page MDI child for entering one payer, browsing all
 * payers in a grid and searching by several conditions, all over the shared payer dataset
 * DaM1->QyEmpl. The constructor builds the pages, wire() connects them, and the dataset's
 * stateChanged, currentRowChanged and resetDone signals drive refreshRecordPage, which redraws the
 * buttons and the unbound dates and blood type. Saving, cancelling, deleting, sorting and
 * searching go through a PayerService built over DaM1 per call, and the unbound values reach it
 * through details(). Moving to another row, changing tabs, minimising and closing first save or
 * cancel the row being edited. ShowEmplForm creates or reuses the single window, sets its texts
 * and reloads every payer.
 */
#include "TEMPLF.h"

#include "core/DateRoutines.h"
#include "core/ProgramSettings.h"
#include "core/TDaM1.h"
#include "core/UiTexts.h"
#include "core/forms/CashGB.h"
#include "core/forms/CodeField.h"
#include "core/forms/DateEdit.h"
#include "core/forms/MemoLines.h"
#include "journal/forms/TFieldChooseF.h"
#include "journal/forms/TadrsF.h"
#include "platform/ui/ButtonCaption.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/FieldBinding.h"
#include "platform/ui/FieldConventions.h"
#include "platform/ui/FormLifetime.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/InputMethod.h"
#include "platform/ui/MemoEdit.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShownValues.h"
#include "platform/ui/TDBGrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The single payer window; a QPointer becomes null once the window is destroyed, so ShowEmplForm
// can tell whether one exists.
QPointer<TEMPLF> EMPLF;

namespace {
// Flags shared through DaM1; this form sets InsertingFlag only after codeExit has stored a new
// code, and clears it on each move, save, cancel and delete.
EditState &editState() { return DaM1->edit; }

// Tooltip of both address edits; eventFilter opens the address window on the double click or F1 it
// names.
const QString AddressHint = QStringLiteral("請 快 點兩下 \n或 按 [F1] 快速鍵\n來開啟【地址輸入】視窗");

// The date of a date edit as the save takes it: nothing typed, or a date that may be wrong.
PayerService::DateInput dateOf(DateEdit *edit)
{
    const QString value = edit->valueText();
    if (value.isEmpty() || IsZeroDateText(value))
        return PayerService::DateInput::none();
    QString ad;
    DateEditToAdText(edit, ad);
    return PayerService::DateInput::of(ad.isEmpty() ? QDate() : FieldTextToDate(ad));
}

// The keypad flag is masked off so keypad Enter counts as plain Enter; any Shift, Ctrl or Alt
// makes the key not plain.
bool plainKey(const QKeyEvent *key) { return (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier; }
} // namespace

// The build functions must run before wire(), which connects and filters the widgets they create;
// UpdateButtons last sets the buttons for the dataset's state before the window is first shown.
TEMPLF::TEMPLF(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EMPLF"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // Only the face: the size stays the main window's.
    QFont f = font();
    f.setFamily(QStringLiteral("細明體"));
    setFont(f);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    // Tabs start without titles; ShowEmplForm sets them from the UI texts.
    PageControl1->addTab(TabSheet1, QString());
    PageControl1->addTab(TabSheet2, QString());
    PageControl1->addTab(TabSheet3, QString());

    SBtnCLOSE = new QToolButton(this);
    SBtnCLOSE->setObjectName(QStringLiteral("SBtnCLOSE"));
    SBtnCLOSE->setFocusPolicy(Qt::NoFocus);
    SBtnCLOSE->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SBtnCLOSE->setMinimumSize(72, 44);

    buildRecordPage();
    buildQuickTable();
    buildQueryPage();

    auto *main = new QVBoxLayout(this);
    main->addWidget(PageControl1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(SBtnCLOSE);
    main->addLayout(bottom);
    // A starting size only: ShowEmplForm shows the window maximised.
    resize(900, 560);

    wire();
    UpdateButtons();
}

// Every read and write of this form goes to the shared payer dataset in DaM1, not a copy of its
// own.
Dataset &TEMPLF::qy() const { return DaM1->QyEmpl; }
// A new PayerService is built over DaM1 on each call; the form keeps none between calls.
PayerService TEMPLF::service() const { return PayerService(*DaM1); }

// --- building ---------------------------------------------------------------------------------

namespace {
// NoFocus keeps the focus in the field being typed in when a bar button is clicked, so the click
// itself does not trigger that field's focus-out checks (codeExit, dateExit, the memo's save).
QToolButton *barButton(QWidget *parent, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(64, 44);
    return b;
}
QLabel *namedLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
QLineEdit *namedEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}
} // namespace

// Each bound edit gets a FieldBinding kept in m_bindings, which commitBindings walks in this
// creation order. The three dates and the blood type are not bound: refreshRecordPage shows them
// from the dataset and details() hands them to the save.
void TEMPLF::buildRecordPage()
{
    Dataset &ds = qy();
    auto *Panel8 = new QWidget(TabSheet1);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    auto *grid = new QGridLayout(Panel8);
    auto bind = [this, &ds](QWidget *w, const char *field) {
        auto *b = new FieldBinding(w, ds.fieldByName(QString::fromLatin1(field)));
        m_bindings << b;
        return b;
    };
    // The date edits start on TabSheet1 and move into Panel8 when the grid layout adds them.
    auto dateEdit = [this](const char *name) {
        auto *e = new DateEdit(TabSheet1);
        e->setObjectName(QString::fromLatin1(name));
        e->setEditMask(DateEditMask());
        return e;
    };

    LaBusno = namedLabel(Panel8, "LaBusno");
    DBE_BUSNO = namedEdit(Panel8, "DBE_BUSNO");
    makeCodeField(DBE_BUSNO);
    // Kept apart from m_bindings so codeExit can commit the code alone before the rest of the row
    // is typed.
    m_codeBinding = bind(DBE_BUSNO, "busno");
    // Leaving the code runs codeExit, which commits it: one check, one message.
    m_codeBinding->setCommitOnFocusOut(false);
    Labusnm = namedLabel(Panel8, "Labusnm");
    DBE_Busnm = namedEdit(Panel8, "DBE_Busnm");
    bind(DBE_Busnm, "busnm");
    LaBirthday = namedLabel(Panel8, "LaBirthday");
    MEditBirthday = dateEdit("MEditBirthday");
    LaID = namedLabel(Panel8, "LaID");
    DBE_Id = namedEdit(Panel8, "DBE_Id");
    makeCodeField(DBE_Id);
    bind(DBE_Id, "id");
    LaLin_k = namedLabel(Panel8, "LaLin_k");
    DBELin_k = namedEdit(Panel8, "DBELin_k");
    bind(DBELin_k, "lin_k");
    LaInDate = namedLabel(Panel8, "LaInDate");
    MEditInDate = dateEdit("MEditInDate");
    LaOutDate = namedLabel(Panel8, "LaOutDate");
    MEditOutDate = dateEdit("MEditOutDate");
    LaAdrs1 = namedLabel(Panel8, "LaAdrs1");
    DBE_Adrs1 = namedEdit(Panel8, "DBE_Adrs1");
    bind(DBE_Adrs1, "adrs1");
    LaAdrs2 = namedLabel(Panel8, "LaAdrs2");
    DBE_Adrs2 = namedEdit(Panel8, "DBE_Adrs2");
    bind(DBE_Adrs2, "adrs2");
    for (QLineEdit *e : {DBE_Adrs1, DBE_Adrs2})
        e->setToolTip(AddressHint);
    LaMeMo = namedLabel(Panel8, "LaMeMo");
    DBMemo1 = new MemoEdit(Panel8);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setTabChangesFocus(true);
    bind(DBMemo1, "memo1");
    new MemoLineLimit(DBMemo1);
    LaSex = namedLabel(Panel8, "LaSex");
    DBC_sex = new QComboBox(Panel8);
    DBC_sex->setObjectName(QStringLiteral("DBC_sex"));
    // Editable with NoInsert: a typed text is kept as the value but never added to the list.
    DBC_sex->setEditable(true);
    DBC_sex->setInsertPolicy(QComboBox::NoInsert);
    bind(DBC_sex, "sex");
    LaBlood = namedLabel(Panel8, "LaBlood");
    DBCBlood = new QComboBox(Panel8);
    DBCBlood->setObjectName(QStringLiteral("DBCBlood"));
    DBCBlood->setEditable(true);
    DBCBlood->setInsertPolicy(QComboBox::NoInsert);
    DBCBlood->addItems({QStringLiteral("O"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("AB")});
    // Unbound, so only the width limit taken from the blood field caps what can be typed here.
    limitToFieldWidth(DBCBlood, ds.fieldByName(QStringLiteral("blood")));
    LaTEL1 = namedLabel(Panel8, "LaTEL1");
    DBe_TEL1 = namedEdit(Panel8, "DBe_TEL1");
    bind(DBe_TEL1, "tel1");
    LaMobil = namedLabel(Panel8, "LaMobil");
    DBE_MOBIL = namedEdit(Panel8, "DBE_MOBIL");
    bind(DBE_MOBIL, "mobil");

    // Each label sits in column col and its field in col+1; a span of 5 lets the address and memo
    // rows run across all remaining columns.
    const struct { QLabel *label; QWidget *field; int row, col, span; } cells[] = {
        {LaBusno, DBE_BUSNO, 0, 0, 1},     {Labusnm, DBE_Busnm, 0, 2, 1},   {LaSex, DBC_sex, 0, 4, 1},
        {LaBirthday, MEditBirthday, 1, 0, 1}, {LaID, DBE_Id, 1, 2, 1},   {LaBlood, DBCBlood, 1, 4, 1},
        {LaLin_k, DBELin_k, 2, 0, 1},      {LaTEL1, DBe_TEL1, 2, 2, 1},    {LaMobil, DBE_MOBIL, 2, 4, 1},
        {LaInDate, MEditInDate, 3, 0, 1},  {LaOutDate, MEditOutDate, 3, 2, 1},
        {LaAdrs1, DBE_Adrs1, 4, 0, 5},     {LaAdrs2, DBE_Adrs2, 5, 0, 5},  {LaMeMo, DBMemo1, 6, 0, 5}};
    for (const auto &c : cells) {
        grid->addWidget(c.label, c.row, c.col, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(c.field, c.row, c.col + 1, 1, c.span);
    }
    // The tab order follows the grid row by row, each widget chained to the next in this list.
    const QList<QWidget *> order = {DBE_BUSNO, DBE_Busnm, DBC_sex,   MEditBirthday, DBE_Id,    DBCBlood, DBELin_k,
                                    DBe_TEL1,  DBE_MOBIL, MEditInDate, MEditOutDate, DBE_Adrs1, DBE_Adrs2, DBMemo1};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    auto *Panel4 = new QHBoxLayout;
    SBtnFirst = barButton(TabSheet1, "SBtnFirst");
    SBtnPrior = barButton(TabSheet1, "SBtnPrior");
    SBtnNext = barButton(TabSheet1, "SBtnNext");
    SBtnLast = barButton(TabSheet1, "SBtnLast");
    SBtnInsert = barButton(TabSheet1, "SBtnInsert");
    SBtnDelete = barButton(TabSheet1, "SBtnDelete");
    SBtnEdit = barButton(TabSheet1, "SBtnEdit");
    SBtnCancel = barButton(TabSheet1, "SBtnCancel");
    SBtnpost = barButton(TabSheet1, "SBtnpost");
    SBtnPrint2 = barButton(TabSheet1, "SBtnPrint2");
    for (QToolButton *b : {SBtnFirst, SBtnPrior, SBtnNext, SBtnLast, SBtnInsert, SBtnDelete, SBtnEdit, SBtnCancel,
                           SBtnpost, SBtnPrint2})
        Panel4->addWidget(b);
    Panel4->addStretch();

    auto *page = new QVBoxLayout(TabSheet1);
    page->addWidget(Panel8, 1);
    page->addLayout(Panel4);
    // Right-clicking the entry panel closes the window, as FieldConventions arranges.
    FieldConventions::installRightClickClose(Panel8);
}

// The grid shows the same dataset as the record page, in this column order, so moving in one moves
// the other.
void TEMPLF::buildQuickTable()
{
    DBGrid1 = new TDBGrid(TabSheet2);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DSEMPL = new DatasetModel(qy(), this);
    DSEMPL->setColumns({QStringLiteral("busno"), QStringLiteral("busnm"), QStringLiteral("sex"),
                        QStringLiteral("lin_k"), QStringLiteral("blood"), QStringLiteral("id"),
                        QStringLiteral("adrs1"), QStringLiteral("adrs2"), QStringLiteral("tel1"),
                        QStringLiteral("mobil"), QStringLiteral("memo1"), QStringLiteral("indate"),
                        QStringLiteral("outdate"), QStringLiteral("birthday")});
    DSEMPL->attachView(DBGrid1);
    // Read-only: payers are changed only on the record page, and a double click jumps there.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the grid instead of stepping through its cells; Enter steps through cells in
    // eventFilter.
    DBGrid1->setTabKeyNavigation(false);
    DBGrid1->setBrowseState([this] { return qy().state() == Dataset::State::Browse; });
    // A header click sorts through DBGrid1TitleClick.
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    SBtnFieldChoose = barButton(TabSheet2, "SBtnFieldChoose");
    SBtnPrint = barButton(TabSheet2, "SBtnPrint");
    auto *bar = new QHBoxLayout;
    bar->addWidget(SBtnFieldChoose);
    bar->addWidget(SBtnPrint);
    bar->addStretch();
    auto *page = new QVBoxLayout(TabSheet2);
    page->addWidget(DBGrid1, 1);
    page->addLayout(bar);
}

// The condition group and its two buttons start disabled; RB1Click enables them while the query
// radio button is checked.
void TEMPLF::buildQueryPage()
{
    auto *Panel6 = new QHBoxLayout;
    RB1 = new QRadioButton(TabSheet3);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB2 = new QRadioButton(TabSheet3);
    RB2->setObjectName(QStringLiteral("RB2"));
    Panel6->addWidget(RB1);
    Panel6->addWidget(RB2);
    Panel6->addStretch();

    GroupBox1 = new QGroupBox(TabSheet3);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setEnabled(false);
    auto *grid = new QGridLayout(GroupBox1);
    LaMBusnoF = namedLabel(GroupBox1, "LaMBusnoF");
    edtBusno2 = namedEdit(GroupBox1, "edtBusno2");
    LaMBusnoTo = namedLabel(GroupBox1, "LaMBusnoTo");
    LaMBusnoTo->setText(QStringLiteral("~"));
    edtBusno3 = namedEdit(GroupBox1, "edtBusno3");
    for (QLineEdit *e : {edtBusno2, edtBusno3}) {
        // Both ends of the payer code range take at most 8 characters.
        e->setMaxLength(8);
        makeCodeField(e);
    }
    SpeedButton2 = new QToolButton(GroupBox1);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton3 = new QToolButton(GroupBox1);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    for (QToolButton *b : {SpeedButton2, SpeedButton3}) {
        b->setText(QStringLiteral("..."));
        b->setFocusPolicy(Qt::NoFocus);
    }
    LaMBusnm = namedLabel(GroupBox1, "LaMBusnm");
    EdtBusnM = namedEdit(GroupBox1, "EdtBusnM");
    EdtBusnM->setMaxLength(10);
    LaMSex = namedLabel(GroupBox1, "LaMSex");
    CBSex = new QComboBox(GroupBox1);
    CBSex->setObjectName(QStringLiteral("CBSex"));
    LaMBlood = namedLabel(GroupBox1, "LaMBlood");
    CBBlood = new QComboBox(GroupBox1);
    CBBlood->setObjectName(QStringLiteral("CBBlood"));
    for (QComboBox *c : {CBSex, CBBlood}) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        // Sex and blood conditions take at most 2 characters.
        c->lineEdit()->setMaxLength(2);
    }
    CBBlood->addItems({QStringLiteral("O"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("AB")});
    LaMTel = namedLabel(GroupBox1, "LaMTel");
    EdTEL = namedEdit(GroupBox1, "EdTEL");
    EdTEL->setMaxLength(20);
    LaMId = namedLabel(GroupBox1, "LaMId");
    EdID = namedEdit(GroupBox1, "EdID");
    EdID->setMaxLength(20);
    LaMPort = namedLabel(GroupBox1, "LaMPort");
    EdLin_k = namedEdit(GroupBox1, "EdLin_k");
    EdLin_k->setMaxLength(10);
    LaMAdrs = namedLabel(GroupBox1, "LaMAdrs");
    EdAdrs = namedEdit(GroupBox1, "EdAdrs");
    EdAdrs->setMaxLength(60);

    auto *codes = new QHBoxLayout;
    // The explicit initializer_list is needed because the widgets differ in type and a bare braced
    // list would not deduce one.
    for (QWidget *w : std::initializer_list<QWidget *>{edtBusno2, SpeedButton2, LaMBusnoTo, edtBusno3, SpeedButton3})
        codes->addWidget(w);
    codes->addStretch();
    grid->addWidget(LaMBusnoF, 0, 0, Qt::AlignRight);
    grid->addLayout(codes, 0, 1, 1, 3);
    const struct { QLabel *l; QWidget *w; int row, col; } cells[] = {
        {LaMBusnm, EdtBusnM, 1, 0}, {LaMSex, CBSex, 2, 0},  {LaMBlood, CBBlood, 2, 2}, {LaMTel, EdTEL, 3, 0},
        {LaMId, EdID, 3, 2},        {LaMPort, EdLin_k, 4, 0}, {LaMAdrs, EdAdrs, 5, 0}};
    for (const auto &c : cells) {
        grid->addWidget(c.l, c.row, c.col, Qt::AlignRight);
        // Only the address condition spans three columns; the others take one.
        grid->addWidget(c.w, c.row, c.col + 1, 1, c.l == LaMAdrs ? 3 : 1);
    }
    const QList<QWidget *> order = {edtBusno2, edtBusno3, EdtBusnM, CBSex, CBBlood, EdTEL, EdID, EdLin_k, EdAdrs};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    BBtnClear = barButton(TabSheet3, "BBtnClear");
    SBtnSelect = barButton(TabSheet3, "SBtnSelect");
    BBtnClear->setEnabled(false);
    SBtnSelect->setEnabled(false);
    auto *bar = new QHBoxLayout;
    bar->addWidget(BBtnClear);
    bar->addWidget(SBtnSelect);
    bar->addStretch();
    auto *page = new QVBoxLayout(TabSheet3);
    page->addLayout(Panel6);
    page->addWidget(GroupBox1);
    page->addStretch();
    page->addLayout(bar);
    FieldConventions::installRightClickClose(GroupBox1);
}

void TEMPLF::wire()
{
    FieldConventions::installOnFields(this);
    FieldConventions::installRightClickClose(this);

    const QList<QWidget *> recordFields = {DBE_BUSNO,  DBE_Busnm,   DBE_Id,      DBELin_k,     DBE_Adrs1,
                                           DBE_Adrs2,  DBe_TEL1,    DBE_MOBIL,   MEditBirthday, MEditInDate,
                                           MEditOutDate, DBMemo1,   DBC_sex,     DBCBlood};
    // The record fields go through eventFilter for record navigation keys, F1 and double-click
    // pickers, IME switching and the checks run on leaving a field.
    for (QWidget *w : recordFields)
        w->installEventFilter(this);
    // Mouse events of the memo reach its viewport, not the memo itself, so the right-click close
    // is caught there.
    DBMemo1->viewport()->installEventFilter(this);
    for (QWidget *w : std::initializer_list<QWidget *>{edtBusno2, edtBusno3, EdtBusnM, CBSex, CBBlood, EdTEL, EdID,
                                                       EdLin_k, EdAdrs})
        w->installEventFilter(this);
    // The grid is filtered only for Enter, which steps across cells.
    DBGrid1->installEventFilter(this);
    // A new year style: the dates of the payer on show are shown in it at once.
    connect(&ShownValues::instance(), &ShownValues::renew, this, [this] {
        // Only while browsing, so dates typed into a row being edited are not overwritten.
        if (qy().state() == Dataset::State::Browse)
            guarded([this] { LoadDateEdits(); });
    });

    const struct { QToolButton *b; void (TEMPLF::*h)(); } buttons[] = {
        {SBtnFirst, &TEMPLF::SBtnFirstClick},   {SBtnPrior, &TEMPLF::SBtnPriorClick},
        {SBtnNext, &TEMPLF::SBtnNextClick},     {SBtnLast, &TEMPLF::SBtnLastClick},
        {SBtnInsert, &TEMPLF::SBtnInsertClick}, {SBtnDelete, &TEMPLF::SBtnDeleteClick},
        {SBtnEdit, &TEMPLF::SBtnEditClick},     {SBtnCancel, &TEMPLF::SBtnCancelClick},
        {SBtnpost, &TEMPLF::SBtnpostClick},     {SBtnPrint2, &TEMPLF::SBtnPrint2Click},
        {SBtnPrint, &TEMPLF::SBtnPrintClick},   {SBtnFieldChoose, &TEMPLF::SBtnFieldChooseClick},
        {SBtnCLOSE, &TEMPLF::SBtnCLOSEClick},   {SBtnSelect, &TEMPLF::SBtnSelectClick},
        {BBtnClear, &TEMPLF::BBtnClearClick}};
    // Each button handler runs through guard, so a throw from a save, cancel or search stops at
    // the click instead of leaving the event loop.
    for (const auto &b : buttons)
        connect(b.b, &QToolButton::clicked, this, guard([this, h = b.h] { (this->*h)(); }));
    connect(SpeedButton2, &QToolButton::clicked, this, guard([this] { pickCode(edtBusno2); }));
    connect(SpeedButton3, &QToolButton::clicked, this, guard([this] { pickCode(edtBusno3); }));
    connect(RB1, &QRadioButton::clicked, this, guard([this] { RB1Click(); }));
    // Both radio buttons share RB1Click, which reads RB2's check state to decide.
    connect(RB2, &QRadioButton::clicked, this, guard([this] { RB1Click(); }));
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { guarded([this, column] { DBGrid1TitleClick(column); }); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, guard([this] { DBGrid1DblClick(); }));
    // Not guarded here: pageChosen guards its own save.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) { pageChosen(index); });

    // Keys of the quick table and the query page that act whatever their buttons' states.
    auto pageKey = [this](QWidget *page, const char *key, std::function<void()> act) {
        auto *s = new QShortcut(QKeySequence(QString::fromLatin1(key)), page);
        // WidgetWithChildrenShortcut fires each key only while the focus is on that page.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, guard(std::move(act)));
    };
    pageKey(TabSheet2, "Alt+F", [this] { SBtnFieldChooseClick(); });
    pageKey(TabSheet2, "Alt+P", [this] { SBtnPrintClick(); });
    pageKey(TabSheet3, "Alt+C", [this] { ClearConditions(); });

    Dataset &ds = qy();
    // A state change updates the status text as well as the page; row changes and resets only
    // redraw the page.
    connect(&ds, &Dataset::stateChanged, this, [this] {
        showStateText();
        refreshRecordPage();
    });
    connect(&ds, &Dataset::currentRowChanged, this, [this] { refreshRecordPage(); });
    connect(&ds, &Dataset::resetDone, this, [this] { refreshRecordPage(); });
    // A removed row can change the row count and position, which only the buttons depend on.
    connect(&ds, &Dataset::rowRemoved, this, [this] { UpdateButtons(); });
}

// --- states -----------------------------------------------------------------------------------

void TEMPLF::UpdateButtons()
{
    // The navigation buttons need browsing, rows, and a current row not already at their end: with
    // 5 rows on row 0, First and Prior are off and Next and Last on; on row 4 it is the reverse.
    const Dataset &ds = qy();
    const auto s = ds.state();
    const bool browse = s == Dataset::State::Browse;
    const bool editing = s == Dataset::State::Insert || s == Dataset::State::Edit;
    const bool rows = !ds.isEmpty();
    const int row = ds.currentRow();
    SBtnFirst->setEnabled(browse && rows && row > 0);
    SBtnPrior->setEnabled(browse && rows && row > 0);
    SBtnNext->setEnabled(browse && rows && row < ds.recordCount() - 1);
    SBtnLast->setEnabled(browse && rows && row < ds.recordCount() - 1);
    SBtnInsert->setEnabled(browse);
    SBtnDelete->setEnabled(browse && rows);
    SBtnEdit->setEnabled(browse && rows);
    SBtnpost->setEnabled(editing);
    SBtnCancel->setEnabled(editing);
    SBtnPrint2->setEnabled(browse && rows);
    SBtnPrint->setEnabled(browse && rows);
    // The code is typed only while inserting; once codeExit stores it the dataset is in Edit and
    // the code locks.
    DBE_BUSNO->setEnabled(s == Dataset::State::Insert);
    DBE_BUSNO->setReadOnly(s != Dataset::State::Insert);
    // The other fields are enabled in both Insert and Edit but writable only in Edit, so a new row
    // takes its code first and the rest after codeExit.
    const bool inEdit = s == Dataset::State::Edit;
    for (QWidget *w : std::initializer_list<QWidget *>{DBE_Busnm, MEditBirthday, DBE_Id, DBELin_k, MEditInDate,
                                                       MEditOutDate, DBE_Adrs1, DBE_Adrs2, DBMemo1, DBC_sex,
                                                       DBCBlood, DBe_TEL1, DBE_MOBIL})
        w->setEnabled(editing);
    for (QLineEdit *e : {DBE_Busnm, DBE_Id, DBELin_k, DBE_Adrs1, DBE_Adrs2, DBe_TEL1, DBE_MOBIL,
                         static_cast<QLineEdit *>(MEditBirthday), static_cast<QLineEdit *>(MEditInDate),
                         static_cast<QLineEdit *>(MEditOutDate)})
        e->setReadOnly(!inEdit);
    DBMemo1->setReadOnly(!inEdit);
    for (QComboBox *c : {DBC_sex, DBCBlood})
        c->lineEdit()->setReadOnly(!inEdit);
}

// Each date edit shows its field's date, or an invalid QDate when the dataset is closed or empty.
void TEMPLF::LoadDateEdits()
{
    const bool rows = qy().isActive() && !qy().isEmpty();
    const std::pair<DateEdit *, const char *> edits[] = {
        {MEditBirthday, "birthday"}, {MEditInDate, "indate"}, {MEditOutDate, "outdate"}};
    for (const auto &[edit, field] : edits)
        SetDateEditFromField(edit, rows ? qy().fieldByName(QString::fromLatin1(field)).asDate() : QDate());
}

// The record page follows the dataset: dates and blood type of the current payer while browsing (so
// the dates on display are always the payer's own), blank dates and "O" for a new row.
void TEMPLF::refreshRecordPage()
{
    // The buttons are redrawn first, as in Edit none of the branches below changes the page and
    // the fields keep what was shown.
    UpdateButtons();
    const Dataset &ds = qy();
    if (ds.state() == Dataset::State::Browse) {
        LoadDateEdits();
        // An empty dataset shows no blood type.
        DBCBlood->setCurrentText(ds.isEmpty() ? QString() : ds.fieldByName(QStringLiteral("blood")).asString());
    } else if (ds.state() == Dataset::State::Insert) {
        for (DateEdit *e : {MEditBirthday, MEditInDate, MEditOutDate})
            e->clear();
        // Index 0 is "O", the first item added in buildRecordPage.
        DBCBlood->setCurrentIndex(0);
    } else if (ds.state() == Dataset::State::Inactive) {
        DBCBlood->setCurrentText(QString());
    }
}

// Shows the current tab's title and the first two characters of the state's word, e.g. the record
// tab in Edit gives "<tab title>  --- [" plus the first two characters of ButtonEdit and "]".
// Other states and a hidden window show nothing.
void TEMPLF::showStateText()
{
    int word = 0;
    switch (qy().state()) {
    case Dataset::State::Insert: word = Txt::ButtonInsert; break;
    case Dataset::State::Edit: word = Txt::ButtonEdit; break;
    case Dataset::State::Browse: word = Txt::Browse; break;
    default: return;
    }
    if (!isVisible())
        return;
    showStatusText(PageControl1->tabText(PageControl1->currentIndex()) + QStringLiteral("  --- [")
                   + uiText(word).left(2) + u']');
}

void TEMPLF::showPage(QWidget *page)
{
    // The flag makes pageChosen ignore this switch, which emits currentChanged synchronously, so a
    // program switch neither saves nor rewrites the status.
    m_programPage = true;
    PageControl1->setCurrentWidget(page);
    m_programPage = false;
    m_lastPage = PageControl1->currentIndex();
}

void TEMPLF::pageChosen(int index)
{
    // Only tab changes made by the user go on.
    if (m_programPage)
        return;
    // A user switch saves the pending row first; a refused or failed save leaves the dataset
    // editing, which the next check catches.
    guarded([this] { SBtnpostClick(); });
    if (qy().isEditing()) {
        // The quick table and the query page are used only while browsing.
        showPage(TabSheet1);
        return;
    }
    m_lastPage = index;
    // The status line names the page chosen.
    showStatusText(PageControl1->tabText(index));
    if (PageControl1->widget(index) == TabSheet2)
        DBGrid1->setFocus();
}

// --- reload and navigation ----------------------------------------------------------------------

void TEMPLF::ClearConditions()
{
    // Empties every condition; the combos are set to an empty text, not to an item.
    for (QLineEdit *e : {edtBusno2, edtBusno3, EdtBusnM})
        e->clear();
    for (QComboBox *c : {CBSex, CBBlood})
        c->setCurrentText(QString());
    for (QLineEdit *e : {EdTEL, EdID, EdLin_k, EdAdrs})
        e->clear();
}

// Returns to all payers: the all-records radio checked, the condition controls disabled, the full
// list loaded, the first row current. SBtnFirstClick saves or cancels a pending row through move,
// and a throw there stops the rest.
void TEMPLF::ReloadAll()
{
    RB1->setChecked(true);
    GroupBox1->setEnabled(false);
    SBtnSelect->setEnabled(false);
    BBtnClear->setEnabled(false);
    service().showAll();
    SBtnFirstClick();
    // The query page gives way to the quick table so the reloaded list is in view.
    if (PageControl1->currentWidget() == TabSheet3)
        showPage(TabSheet2);
    ClearConditions();
}

// If PostOrCancel throws, the move does not happen and the flags and row stay as they were.
void TEMPLF::move(void (Dataset::*step)())
{
    // A row being entered or changed is saved with what the page shows before the move.
    PostOrCancel();
    editState().InsertingFlag = false;
    m_newMark = false;
    (qy().*step)();
    // The shared edit state is reset after each move so a new row does not carry the last row's
    // flags.
    DaM1->ResetEditState();
    refreshRecordPage();
}

void TEMPLF::SBtnFirstClick() { move(&Dataset::first); }
void TEMPLF::SBtnPriorClick() { move(&Dataset::prior); }
void TEMPLF::SBtnNextClick() { move(&Dataset::next); }
void TEMPLF::SBtnLastClick() { move(&Dataset::last); }

// --- new payer, change, save, cancel, delete ----------------------------------------------------

bool TEMPLF::commitBindings()
{
    // Stops at the first binding that refuses its value, leaving the bindings after it
    // uncommitted; every caller turns false into SilentAbort.
    for (FieldBinding *b : std::as_const(m_bindings))
        if (!b->commit())
            return false;
    return true;
}

PayerService::Details TEMPLF::details() const
{
    // The values no FieldBinding carries: the blood type text and the three dates as typed.
    return {DBCBlood->currentText(), dateOf(MEditBirthday), dateOf(MEditInDate), dateOf(MEditOutDate)};
}

// Does nothing unless a row is being inserted or changed. The bindings are committed first so the
// service sees the typed values together with details(), and the service decides whether the row
// is posted or cancelled.
void TEMPLF::PostOrCancel()
{
    if (!qy().isEditing())
        return;
    if (!commitBindings())
        throw SilentAbort();
    try {
        service().postOrCancel(details());
    } catch (const PayerService::DateRefused &e) {
        // Birthday and InDate map to their edits; any other field the refusal names goes to the
        // leave date.
        DateEdit *edit = e.field() == PayerService::DateField::Birthday ? MEditBirthday
                         : e.field() == PayerService::DateField::InDate ? MEditInDate
                                                                        : MEditOutDate;
        edit->setFocus();
        edit->selectAll();
        // Rethrown after placing the focus, so the caller's move, save or tab change stops.
        throw;
    }
}

// ReloadAll saves a pending row and returns to the full list before the new row begins with only
// its code writable.
void TEMPLF::SBtnInsertClick()
{
    ReloadAll();
    editState().InsertingFlag = false;
    m_newMark = false;
    qy().insert();
    DBE_BUSNO->setEnabled(true);
    DBE_BUSNO->setFocus();
    DBE_BUSNO->selectAll();
}

// Runs only while inserting, from leaving the code field or pressing Enter in it.
void TEMPLF::codeExit()
{
    if (qy().state() != Dataset::State::Insert)
        return;
    // The field's own check first: a refused code keeps the focus in the edit.
    if (!m_codeBinding->commit())
        return;
    // An empty or blank code keeps the focus in the code field without a message.
    if (qy().fieldByName(QStringLiteral("busno")).asString().trimmed().isEmpty()) {
        DBE_BUSNO->setFocus();
        return;
    }
    // guarded gives false when takeNewCode did not complete; on success the row with the new code
    // is stored and the dataset is in Edit, so any other state also counts as refused.
    const bool taken = !guarded([this] { service().takeNewCode(details()); });
    if (taken || qy().state() != Dataset::State::Edit) {
        DBE_BUSNO->setFocus();
        return;
    }
    // From here the code is stored, so Cancel deletes the row instead of asking.
    m_newMark = true;
    editState().InsertingFlag = true;
    UpdateButtons();
    DBE_Busnm->selectAll();
    // Left for another window, this one takes the name when it is chosen again, not the keys now.
    const QWidget *now = QApplication::focusWidget();
    // When the window is inactive or the focus is already within this form, the name field takes
    // the focus now.
    if (!isActiveWindow() || (now && isAncestorOf(now)))
        DBE_Busnm->setFocus();
    else
        FormLifetime::giveKeysOnReturn(DBE_Busnm);
}

// A change of an empty dataset is ignored; otherwise any pending row is saved first and the
// service opens the current row for change.
void TEMPLF::SBtnEditClick()
{
    editState().InsertingFlag = false;
    m_newMark = false;
    if (qy().isEmpty())
        return;
    PostOrCancel();
    service().startChange();
    UpdateButtons();
    DBE_Busnm->setFocus();
    DBE_Busnm->selectAll();
}

void TEMPLF::SBtnpostClick()
{
    PostOrCancel();
    // The service may leave the row open, e.g. when it cancels nothing and posts nothing; then the
    // flags and buttons stay.
    if (qy().isEditing())
        return;
    editState().InsertingFlag = false;
    m_newMark = false;
    UpdateButtons();
}

void TEMPLF::SBtnCancelClick()
{
    // A new payer whose code is stored: still in Insert only the service's cancel is needed; in
    // Edit the change is dropped and the stored row deleted.
    if (m_newMark) {
        // The new payer's code is stored already: the row goes, without a question.
        if (qy().state() == Dataset::State::Insert) {
            service().cancel();
        } else {
            qy().cancel();
            service().deleteCurrent(details());
        }
    } else {
        const bool inserting = qy().state() == Dataset::State::Insert;
        // Without a stored new code the user confirms; the question names a discarded insert or a
        // discarded change, and a no leaves the row being edited.
        if (!MessageBox::confirm(uiText(inserting ? Txt::AskDiscardInsert : Txt::AskDiscardEdit)))
            return;
        service().cancel();
    }
    editState().InsertingFlag = false;
    m_newMark = false;
    refreshRecordPage();
}

void TEMPLF::SBtnDeleteClick()
{
    if (qy().isEmpty())
        return;
    // A row being edited commits its bound values first so details() and the row agree when it is
    // deleted.
    if (qy().isEditing() && !commitBindings())
        throw SilentAbort();
    service().deleteCurrent(details());
    editState().InsertingFlag = false;
    m_newMark = false;
    refreshRecordPage();
}

// --- quick table, printing ----------------------------------------------------------------------

void TEMPLF::DBGrid1TitleClick(int column)
{
    // Sorting by the clicked column's field; ignored while editing and for a column with no field.
    const Field *field = DSEMPL->fieldAt(column);
    if (!field || qy().isEditing())
        return;
    service().sortBy(field->name());
}

// A double click shows the clicked payer on the record page, as the grid and the page share the
// current row.
void TEMPLF::DBGrid1DblClick() { showPage(TabSheet1); }

void TEMPLF::SBtnFieldChooseClick() { ChooseFields(qy(), QStringLiteral("empls")); }

// Printing happens only when the application has installed a list printer in formRoutines.
void TEMPLF::SBtnPrintClick()
{
    if (formRoutines().printEmplList)
        formRoutines().printEmplList();
}

void TEMPLF::SBtnPrint2Click()
{
    // Only the payer on display is printed; the result shown before comes back afterwards, on that payer.
    if (qy().isEmpty() || qy().isEditing())
        return;
    service().withCurrentOnly([this] { SBtnPrintClick(); });
}

// An enabled Cancel means a row is being edited; it is cancelled, with the usual question, before
// the close, and closeEvent refuses the close if the row is still open.
void TEMPLF::SBtnCLOSEClick()
{
    if (SBtnCancel->isEnabled())
        SBtnCancelClick();
    FieldConventions::closeForm(this);
}

// --- query page ---------------------------------------------------------------------------------

void TEMPLF::RB1Click()
{
    // Checked RB2 enables the conditions and puts the focus on the first code; checked RB1 reloads
    // every payer.
    const bool query = RB2->isChecked();
    GroupBox1->setEnabled(query);
    if (!query)
        ReloadAll();
    else
        edtBusno2->setFocus();
    SBtnSelect->setEnabled(query);
    BBtnClear->setEnabled(query);
}

void TEMPLF::SBtnSelectClick()
{
    // Alt+Q may arrive from any page, so the search runs only on the query page with the query
    // radio button checked.
    if (PageControl1->currentWidget() != TabSheet3 || !RB2->isChecked())
        return;
    PayerService::Conditions c;
    c.codeFrom = edtBusno2->text();
    c.codeTo = edtBusno3->text();
    c.name = EdtBusnM->text();
    c.sex = CBSex->currentText();
    c.blood = CBBlood->currentText();
    c.phone = EdTEL->text();
    c.id = EdID->text();
    c.department = EdLin_k->text();
    c.address = EdAdrs->text();
    // A search with results shows them in the quick table; none found warns and leaves the list as
    // it was.
    if (service().search(c))
        showPage(TabSheet2);
    else
        MessageBox::warning(uiText(Txt::NothingFound), QString(), QMessageBox::Yes);
    // The search changes the row count, so the buttons are redrawn.
    UpdateButtons();
}

void TEMPLF::pickCode(QLineEdit *edit)
{
    if (!formRoutines().showEmplPicker)
        return;
    formRoutines().showEmplPicker(); // no choice ends here
    // The code comes from the current row of the picker's dataset QyEmpl_S, trimmed, whatever the
    // picker ended with.
    edit->setText(DaM1->QyEmpl_S.fieldByName(QStringLiteral("busno")).asString().trimmed());
}

void TEMPLF::pickAddress(QLineEdit *edit)
{
    ShowAddressForm();
    // A read-only address edit, as while browsing, keeps its text even when an address was taken.
    if (AddressTaken && !edit->isReadOnly())
        edit->setText(AddressResult);
}

// --- fields and keys ----------------------------------------------------------------------------

void TEMPLF::dateExit(DateEdit *edit)
{
    // Checked only in Edit, where the dates are writable; an empty or valid date passes, and
    // anything else takes the focus back with a warning.
    if (qy().state() != Dataset::State::Edit)
        return;
    const PayerService::DateInput input = dateOf(edit);
    if (input.empty || input.date.isValid())
        return;
    edit->setFocus();
    edit->selectAll();
    MessageBox::warning(uiText(Txt::InvalidDate), QString(), QMessageBox::Ok);
}

// PageUp and PageDown step to the prior and next row; Home and End go to the first and last,
// except in the memo without Alt, where they stay cursor keys, so Home moves in the text and
// Alt+Home goes to the first payer. Only an enabled button is clicked, so a key while editing
// passes on.
bool TEMPLF::recordKey(QObject *watched, QKeyEvent *key)
{
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    QToolButton *b = nullptr;
    if (mods == Qt::NoModifier || (mods == Qt::AltModifier && watched == DBMemo1)) {
        switch (key->key()) {
        case Qt::Key_PageUp: b = SBtnPrior; break;
        case Qt::Key_PageDown: b = SBtnNext; break;
        case Qt::Key_Home: b = mods == Qt::AltModifier || watched != DBMemo1 ? SBtnFirst : nullptr; break;
        case Qt::Key_End: b = mods == Qt::AltModifier || watched != DBMemo1 ? SBtnLast : nullptr; break;
        default: break;
        }
    }
    if (!b || !b->isEnabled())
        return false;
    b->click();
    return true;
}

bool TEMPLF::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    // The sub-window's state change is caught so minimising it can save the pending row.
    if (watched == parentWidget()) {
        if (type == QEvent::WindowStateChange)
            windowStateChanged(parentWidget());
        return false;
    }
    if (watched == DBGrid1 && type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter steps to the next column, wrapping to the first column of the next row: with 14
        // columns, row 2 column 13 goes to row 3 column 0; on the last cell it stays. Enter never
        // reaches the grid itself.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && plainKey(key)) {
            const QModelIndex i = DBGrid1->currentIndex();
            if (!i.isValid())
                return true;
            if (i.column() + 1 < DSEMPL->columnCount())
                DBGrid1->setCurrentIndex(DSEMPL->index(i.row(), i.column() + 1));
            else if (i.row() + 1 < DSEMPL->rowCount())
                DBGrid1->setCurrentIndex(DSEMPL->index(i.row() + 1, 0));
            return true;
        }
        return false;
    }
    if (watched == DBMemo1->viewport()) {
        // A right-button release on the memo closes the window, as right clicks on the panels do.
        if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            FieldConventions::closeForm(this);
            return true;
        }
        return false;
    }
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w)
        return false;
    // F1 or a double click on an address or a code-range field opens its picker.
    auto pick = [this, w, watched] {
        if (watched == DBE_Adrs1 || watched == DBE_Adrs2)
            return guarded([this, w] { pickAddress(static_cast<QLineEdit *>(w)); }), true;
        if (watched == edtBusno2 || watched == edtBusno3)
            return guarded([this, w] { pickCode(static_cast<QLineEdit *>(w)); }), true;
        return false;
    };
    if (type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Escape is swallowed in the memo.
        if (watched == DBMemo1 && key->key() == Qt::Key_Escape)
            return true;
        // Enter leaves the new code as leaving the field does, checked once.
        if (watched == DBE_BUSNO && qy().state() == Dataset::State::Insert && plainKey(key)
            && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            codeExit();
            return true;
        }
        if (recordKey(watched, key))
            return true;
        // F1 opens a picker only without modifiers.
        return key->key() == Qt::Key_F1 && plainKey(key) && pick();
    }
    if (type == QEvent::MouseButtonDblClick)
        return pick();
    if (type == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus moves from a popup or a window switch are ignored, so opening a combo list or
        // changing windows neither switches the IME nor runs the field checks.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        if (watched == DBE_Busnm || watched == DBELin_k || watched == DBE_Adrs1 || watched == DBE_Adrs2
            || watched == DBMemo1)
            ActivateImeByName(Settings.ImeName);
        // While changing a payer, an empty registered address starts as a copy of the mailing
        // address.
        if (watched == DBE_Adrs2 && qy().state() == Dataset::State::Edit && DBE_Adrs2->text().trimmed().isEmpty())
            DBE_Adrs2->setText(DBE_Adrs1->text());
        return false;
    }
    if (type == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // A hidden window also skips the checks.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || !isVisible())
            return false;
        if (watched == DBE_Busnm || watched == DBELin_k || watched == DBE_Adrs1 || watched == DBE_Adrs2
            || watched == DBMemo1)
            ActivateImeByName(QString());
        if (watched == DBE_BUSNO)
            codeExit();
        else if (watched == MEditBirthday || watched == MEditInDate || watched == MEditOutDate)
            dateExit(static_cast<DateEdit *>(w));
        else if (watched == DBMemo1 && qy().isEditing())
            guarded([this] { SBtnpostClick(); });
        return false;
    }
    return false;
}

void TEMPLF::keyPressEvent(QKeyEvent *event)
{
    // Keys no field took (in the browse state the record page's fields are disabled).
    if (PageControl1->currentWidget() == TabSheet1 && recordKey(this, event))
        return;
    QWidget::keyPressEvent(event);
}

void TEMPLF::wheelEvent(QWheelEvent *event)
{
    // Each wheel event moves one row whatever its size: dy -120 goes to the next payer, +120 to
    // the prior.
    const int dy = event->angleDelta().y();
    if (dy != 0)
        guarded([this, dy] { dy < 0 ? move(&Dataset::next) : move(&Dataset::prior); });
    // Accepted even when dy is 0, so the wheel never reaches the parent.
    event->accept();
}

bool TEMPLF::event(QEvent *event)
{
    // Minimising hides an MDI child without resizing it: the change of its sub-window's state tells.
    if (event->type() == QEvent::ParentChange && parentWidget())
        parentWidget()->installEventFilter(this);
    return QWidget::event(event);
}

void TEMPLF::changeEvent(QEvent *event)
{
    // The base handler runs first; a minimised window then saves its pending row.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        windowStateChanged(this);
}

void TEMPLF::windowStateChanged(QWidget *window)
{
    // Minimising while a row is being edited saves it; a failed save is stopped by guarded and the
    // row stays open.
    if (window->isMinimized() && qy().isEditing())
        guarded([this] { SBtnpostClick(); });
}

void TEMPLF::closeEvent(QCloseEvent *event)
{
    // An open row is cancelled first, with the question where one applies.
    if (SBtnCancel->isEnabled())
        guarded([this] { SBtnCancelClick(); });
    // Still enabled means the cancel was declined or failed, so the window stays open.
    if (SBtnCancel->isEnabled()) {
        event->ignore();
        return;
    }
    // The shared payer dataset is left holding every payer in code order.
    guarded([this] { ReloadAll(); });
    event->accept();
}

// showMdiChild runs the setup on the window; the pair of actions closes and opens the payer
// dataset.
void ShowEmplForm()
{
    Dataset &qy = DaM1->QyEmpl;
    FormLifetime::showMdiChild(EMPLF, factoryArea(), [](TEMPLF &f) {
        f.setWindowTitle(uiText(Txt::PayerManagement));
        f.PageControl1->setTabText(0, uiText(Txt::DataEntry));
        f.PageControl1->setTabText(1, uiText(Txt::QuickLookup));
        f.PageControl1->setTabText(2, uiText(Txt::MultiQuery));
        const std::pair<QLabel *, int> labels[] = {
            {f.LaBusno, Txt::PayerNumber}, {f.Labusnm, Txt::PayerName},      {f.LaBirthday, Txt::Birthday},
            {f.LaID, Txt::IdNumber},       {f.LaLin_k, Txt::Department},     {f.LaInDate, Txt::JoinDate},
            {f.LaOutDate, Txt::LeaveDate}, {f.LaAdrs1, Txt::MailingAddress}, {f.LaAdrs2, Txt::RegisteredAddress},
            {f.LaMeMo, Txt::Memo},         {f.LaSex, Txt::SexCaption},       {f.LaBlood, Txt::BloodTypeCaption},
            {f.LaTEL1, Txt::Phone},        {f.LaMobil, Txt::Mobile},         {f.LaMBusnoF, Txt::PayerNumber},
            {f.LaMBusnm, Txt::PayerName},  {f.LaMSex, Txt::SexCaption},      {f.LaMBlood, Txt::BloodTypeCaption},
            {f.LaMTel, Txt::Phone},        {f.LaMId, Txt::IdNumber},         {f.LaMPort, Txt::Department},
            {f.LaMAdrs, Txt::MailingAddress}};
        for (const auto &[label, text] : labels)
            label->setText(uiLabelCaption(text));
        // The record's sex list holds only the two sexes; the query's list starts with a blank
        // item so the condition can stay unset.
        f.DBC_sex->clear();
        f.DBC_sex->addItems({uiText(Txt::Male), uiText(Txt::Female)});
        f.CBSex->clear();
        f.CBSex->addItems({QStringLiteral("  "), uiText(Txt::Male), uiText(Txt::Female)});
        f.CBSex->setCurrentText(QString());
        f.CBBlood->setCurrentText(QString());
        f.RB1->setText(uiText(Txt::AllRecords));
        f.RB2->setText(uiText(Txt::MultiQuery));
        const struct { QToolButton *b; int text; const char *hint; bool key; } buttons[] = {
            {f.SBtnFirst, Txt::ButtonFirst, "[Home]", false},     {f.SBtnPrior, Txt::ButtonPrior, "[PgUp]", false},
            {f.SBtnNext, Txt::ButtonNext, "[PgDn]", false},       {f.SBtnLast, Txt::ButtonLast, "[End]", false},
            {f.SBtnInsert, Txt::ButtonInsert, "[Alt]+[A]", true}, {f.SBtnDelete, Txt::ButtonDelete, "[Alt]+[D]", true},
            {f.SBtnEdit, Txt::ButtonEdit, "[Alt]+[U]", true},     {f.SBtnCancel, Txt::ButtonCancel, "[Alt]+[N]", true},
            {f.SBtnpost, Txt::ButtonSave, "[Alt]+[S]", true},     {f.SBtnPrint2, Txt::ButtonPrint, "[Alt]+[P]", true},
            {f.SBtnCLOSE, Txt::ButtonExit, "[Alt]+[E]", true},    {f.SBtnFieldChoose, Txt::ButtonChooseFields, "[Alt]+[F]", false},
            {f.SBtnPrint, Txt::ButtonPrint, "[Alt]+[P]", false},  {f.BBtnClear, Txt::ButtonClearScreen, "[Alt]+[C]", false},
            {f.SBtnSelect, Txt::ButtonSearch, "[Alt]+[Q]", true}};
        for (const auto &b : buttons) {
            // Each button gets its caption and a tooltip naming its key.
            setButtonCaption(b.b, uiText(b.text), b.key);
            b.b->setToolTip(QString::fromLatin1(b.hint));
        }
        for (QLineEdit *e : {f.edtBusno2, f.edtBusno3})
            e->setToolTip(uiTextShown(Txt::HintOpenPayerPicker));
        // The grid's header captions are read again so they show the column titles now in use.
        emit f.DBGrid1->model()->headerDataChanged(Qt::Horizontal, 0, f.DBGrid1->model()->columnCount() - 1);
        f.ReloadAll();
        f.LoadDateEdits();
        // Signals are blocked so returning to the record tab does not run pageChosen's save and
        // status update.
        f.PageControl1->blockSignals(true);
        f.PageControl1->setCurrentIndex(0);
        f.PageControl1->blockSignals(false);
    }, {[&qy] { qy.close(); }, [&qy] { qy.open(); }});
    if (EMPLF) {
        // Inside an MDI area its sub-window is maximised, otherwise the widget itself.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(EMPLF->parentWidget()))
            sub->showMaximized();
        else
            EMPLF->showMaximized();
    }
}
