// The entry dialog's controls, their layout and their wiring.
#include "journal/forms/TInpayAF.h"

#include "core/forms/DateEdit.h"
#include "core/forms/MemoLines.h"
#include "core/TDaM1.h"
#include "core/TextRoutines.h"
#include "core/forms/CodeField.h"
#include "journal/TagList.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/FieldBinding.h"
#include "platform/ui/FieldConventions.h"
#include "platform/ui/MemoEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// Creates every control and binds the field controls to columns of the journal dataset. It then
// lays them out one labelled row each, sets the tab order, installs the field conventions and this
// dialog's event filter, and wires the buttons. Each fieldByName lookup runs here, so the journal
// dataset's fields must exist when the dialog is built.
void TInpayAF::buildForm()
{
    Dataset &ds = journal();
    auto *grid = new QGridLayout(this);
    auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    // Each binding ties a widget to the named column of the journal dataset and is kept in
    // m_bindings.
    auto bind = [this, &ds](QWidget *w, const char *field) {
        m_bindings << new FieldBinding(w, ds.fieldByName(QString::fromLatin1(field)));
    };

    LaDate = label("LaDate");
    Msk_sdate = new DateEdit(this);
    Msk_sdate->setObjectName(QStringLiteral("Msk_sdate"));
    QFont bold = Msk_sdate->font();
    bold.setBold(true);
    Msk_sdate->setFont(bold);
    // The date field has no FieldBinding; the date it holds reaches the row only through
    // writeDate, called by its exit writer.
    Msk_sdate->setExitWriter([this](const QDate &date) { writeDate(date); });

    LaMno = label("LaMno");
    DBE_mno = edit("DBE_mno");
    // Bound to mno but never typed: the stored number shows here, and Edit1 beside it shows the
    // proposed one.
    DBE_mno->setEnabled(false);
    bind(DBE_mno, "mno");
    Edit1 = edit("Edit1");
    Edit1->setEnabled(false);

    LaSubj = label("LaSubj");
    DBE_subjid = edit("DBE_subjid");
    DBE_subjid->setMaxLength(6);
    makeCodeField(DBE_subjid);
    bind(DBE_subjid, "subjno");
    SB1 = new QToolButton(this);
    SB1->setObjectName(QStringLiteral("SB1"));
    SB1->setText(QStringLiteral("..."));
    SB1->setFocusPolicy(Qt::NoFocus);
    DBText1 = label("DBText1");
    // Reads subjnm only while the dataset is active; an AppError from the read leaves the label
    // empty instead of leaving the signal handler. The three connections below make it follow
    // field edits, row moves and state changes, and they end when DBText1 is destroyed.
    auto showSubjectName = [this, &ds] {
        QString name;
        try {
            name = ds.isActive() ? ds.fieldByName(QStringLiteral("subjnm")).displayText() : QString();
        } catch (const AppError &) {
        }
        DBText1->setText(name);
    };
    connect(&ds, &Dataset::fieldChanged, DBText1, showSubjectName);
    connect(&ds, &Dataset::currentRowChanged, DBText1, showSubjectName);
    connect(&ds, &Dataset::stateChanged, DBText1, showSubjectName);
    // The signals fire only on later changes, so the label is filled once by hand.
    showSubjectName();

    LaRemark = label("LaRemark");
    DBMemo1 = new MemoEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    LaIncome = label("LaIncome");
    DBE_imoney = edit("DBE_imoney");
    bind(DBE_imoney, "imoney");
    LaExpense = label("LaExpense");
    DBE_omoney = edit("DBE_omoney");
    bind(DBE_omoney, "omoney");
    LaPayer = label("LaPayer");
    DBC_busno = new QComboBox(this);
    DBC_busno->setObjectName(QStringLiteral("DBC_busno"));
    // Editable with NoInsert: a payer can be typed without the typed text becoming a list item.
    DBC_busno->setEditable(true);
    DBC_busno->setInsertPolicy(QComboBox::NoInsert);
    LaNote = label("LaNote");
    DBMemo2 = new MemoEdit(this);
    DBMemo2->setObjectName(QStringLiteral("DBMemo2"));
    // Tab moves the focus instead of inserting a tab character, so the tab order set below also
    // runs through the two memos.
    for (QPlainTextEdit *memo : {DBMemo1, DBMemo2})
        memo->setTabChangesFocus(true);
    bind(DBMemo1, "remark");
    bind(DBMemo2, "note1");
    // Each memo keeps its own last accepted text (installed after the bindings so that a text the
    // row gives the memo counts as accepted).
    new MemoLineLimit(DBMemo1);
    new MemoLineLimit(DBMemo2);

    LaTag = label("LaTag");
    DBE_TAG = edit("DBE_TAG");
    // Read-only: the tag list changes only through the tag picker behind SBTAG.
    DBE_TAG->setReadOnly(true);
    // The stored list is the tag picker's business; the field shows its names.
    auto showTags = [this, &ds] {
        QString list;
        try {
            list = ds.isActive() ? ds.fieldByName(QStringLiteral("stab")).asString() : QString();
        } catch (const AppError &) {
        }
        // The stored stab list is turned into tag names joined by an ideographic comma.
        DBE_TAG->setText(TagList::names(list).join(QStringLiteral("、")));
    };
    connect(&ds, &Dataset::fieldChanged, DBE_TAG, showTags);
    connect(&ds, &Dataset::currentRowChanged, DBE_TAG, showTags);
    connect(&ds, &Dataset::stateChanged, DBE_TAG, showTags);
    showTags();
    SBTAG = new QToolButton(this);
    SBTAG->setObjectName(QStringLiteral("SBTAG"));
    SBTAG->setText(QStringLiteral("..."));
    SBTAG->setFocusPolicy(Qt::NoFocus);
    CBTAG1 = new QComboBox(this);
    CBTAG1->setObjectName(QStringLiteral("CBTAG1"));
    CBTAG1->setVisible(false);

    SBtnEnter = new QToolButton(this);
    SBtnEnter->setObjectName(QStringLiteral("SBtnEnter"));
    SBtnClose = new QToolButton(this);
    SBtnClose->setObjectName(QStringLiteral("SBtnClose"));
    for (QToolButton *b : {SBtnEnter, SBtnClose}) {
        // No button takes the focus, so a click leaves it in the field being typed.
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumSize(80, 44);
    }

    int row = 0;
    // Puts a label in column 0, aligned right and top, and the main widget stretched in column 1
    // with any extras at their natural width. For example, after the nine calls below, row is 9,
    // so the buttons go to row 9 across both columns.
    auto line = [&](QLabel *l, QWidget *w, QWidget *extra = nullptr, QWidget *extra2 = nullptr) {
        grid->addWidget(l, row, 0, Qt::AlignRight | Qt::AlignTop);
        auto *h = new QHBoxLayout;
        h->addWidget(w, 1);
        for (QWidget *x : {extra, extra2})
            if (x)
                h->addWidget(x);
        grid->addLayout(h, row++, 1);
    };
    line(LaDate, Msk_sdate);
    line(LaMno, DBE_mno, Edit1);
    line(LaSubj, DBE_subjid, SB1, DBText1);
    line(LaRemark, DBMemo1);
    line(LaIncome, DBE_imoney);
    line(LaExpense, DBE_omoney);
    line(LaPayer, DBC_busno);
    line(LaNote, DBMemo2);
    line(LaTag, DBE_TAG, SBTAG);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SBtnEnter);
    buttons->addWidget(SBtnClose);
    grid->addLayout(buttons, row, 0, 1, 2);

    // The tab order skips the disabled voucher fields and the tool buttons.
    setTabOrder(Msk_sdate, DBE_subjid);
    setTabOrder(DBE_subjid, DBMemo1);
    setTabOrder(DBMemo1, DBE_imoney);
    setTabOrder(DBE_imoney, DBE_omoney);
    setTabOrder(DBE_omoney, DBC_busno);
    setTabOrder(DBC_busno, DBMemo2);
    setTabOrder(DBMemo2, DBE_TAG);

    FieldConventions::installOnFields(this);
    // The dialog filters the eight input widgets; Qt runs the filter installed last first, so
    // installing these after the field conventions gives the dialog's filter the first look at
    // events these widgets share with them.
    for (QWidget *w : {static_cast<QWidget *>(Msk_sdate), static_cast<QWidget *>(DBE_subjid),
                       static_cast<QWidget *>(DBMemo1), static_cast<QWidget *>(DBE_imoney),
                       static_cast<QWidget *>(DBE_omoney), static_cast<QWidget *>(DBC_busno),
                       static_cast<QWidget *>(DBMemo2), static_cast<QWidget *>(DBE_TAG)})
        w->installEventFilter(this);

    connect(SBtnEnter, &QToolButton::clicked, this, guard([this] { SBtnEnterClick(); }));
    connect(SBtnClose, &QToolButton::clicked, this, guard([this] { SBtnCloseClick(); }));
    connect(SB1, &QToolButton::clicked, this, guard([this] { SB1Click(); }));
    connect(SBTAG, &QToolButton::clicked, this, guard([this] { SBTAGClick(); }));
}
