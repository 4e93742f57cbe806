/*
 * Builds and runs the payer picker: a two-column grid over the data module's QyEmpl_S beside a
 * filter box whose radio buttons choose between matching the start of the code and a part of the
 * name. Each showing by the program clears both filters, resets m_chosen and reloads the whole
 * list through PayerService, and SBtnSelectClick narrows the list through the same service. Enter
 * or a double click on the grid, or the OK button, accepts with m_chosen set. Escape on the grid,
 * a right-button release over its cells, or Cancel rejects. ShowEmplPicker writes the dialog's
 * texts and then has FormLifetime require that a choice was made.
 */
#include "TEMPL_SF.h"

#include "platform/ui/TDBGrid.h"
#include "core/forms/CashGB.h"
#include "core/TDaM1.h"
#include "core/UiTexts.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/DatasetModel.h"
#include "journal/PayerService.h"
#include "platform/ui/ButtonCaption.h"
#include "platform/ui/FieldConventions.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// The pointer becomes null if the dialog is destroyed, so ShowEmplPicker tests it before reading
// chosen().
QPointer<TEMPL_SF> EMPL_SF;

TEMPL_SF::TEMPL_SF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EMPL_SF"));
    FormLifetime::setPlace(this, FormLifetime::Place::DesktopCentre);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setPixelSize(14);
    setFont(f);

    Dataset &qy = DaM1->QyEmpl_S;
    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_model = new DatasetModel(qy, this);
    m_model->setColumns({QStringLiteral("busno"), QStringLiteral("busnm")});
    m_model->attachView(DBGrid1);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // qy refers to the data module's member, so each call reads the dataset's current state rather
    // than a value taken here.
    DBGrid1->setBrowseState([&qy] { return qy.state() == Dataset::State::Browse; });
    DBGrid1->setFixedWidth(193);
    // Rows are the font's line height plus 6 pixels; for example, a metrics height of 17 gives
    // 23-pixel rows.
    DBGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The program's hint filter sees a hint event before the grid itself does, so the grid's hint is
    // held back where the pointer is: over its cells and its titles.
    DBGrid1->viewport()->installEventFilter(this);
    DBGrid1->horizontalHeader()->viewport()->installEventFilter(this);

    GroupBox1 = new QGroupBox(this);
    RadioButton1 = new QRadioButton(GroupBox1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    EditFACNO1 = new QLineEdit(GroupBox1);
    EditFACNO1->setObjectName(QStringLiteral("EditFACNO1"));
    EditFACNO1->setMaxLength(10);
    FieldConventions::installUpperCase(EditFACNO1);
    RadioButton2 = new QRadioButton(GroupBox1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    EdFACNM = new QLineEdit(GroupBox1);
    EdFACNM->setObjectName(QStringLiteral("EdFACNM"));
    EdFACNM->setMaxLength(25);
    SBtnSelect = new QToolButton(GroupBox1);
    SBtnSelect->setObjectName(QStringLiteral("SBtnSelect"));
    SBtnSelect->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    SBtnSelect->setIconSize(QSize(32, 32));
    // With no focus policy the button never takes focus, so the Enter walk between fields does not
    // stop on it.
    SBtnSelect->setFocusPolicy(Qt::NoFocus);

    auto *group = new QVBoxLayout(GroupBox1);
    group->addWidget(RadioButton1);
    group->addWidget(EditFACNO1);
    group->addSpacing(8);
    group->addWidget(RadioButton2);
    group->addWidget(EdFACNM);
    group->addSpacing(8);
    group->addWidget(SBtnSelect, 0, Qt::AlignRight);

    SBtnEnter = new QPushButton(this);
    SBtnEnter->setObjectName(QStringLiteral("SBtnEnter"));
    SBtnNO = new QPushButton(this);
    SBtnNO->setObjectName(QStringLiteral("SBtnNO"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {SBtnEnter, SBtnNO}) {
        // With autoDefault off, neither button becomes the dialog's default, so QDialog does not
        // turn Return into a click; Return is handled in eventFilter instead.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus); // Enter walks the grid and the filter fields; Alt keys reach these
        b->setMinimumHeight(48);
        buttons->addWidget(b);
    }

    auto *right = new QVBoxLayout;
    right->addWidget(GroupBox1);
    right->addStretch();
    right->addLayout(buttons);
    auto *main = new QHBoxLayout(this);
    main->addWidget(DBGrid1);
    main->addLayout(right);
    setFixedSize(505, 376);

    // Keys reach the grid widget itself rather than its viewport, so the key handling of
    // eventFilter is attached here, to the grid and to each filter control.
    for (QWidget *w : std::initializer_list<QWidget *>{DBGrid1, RadioButton1, EditFACNO1, RadioButton2, EdFACNM})
        w->installEventFilter(this);
    FieldConventions::installField(EditFACNO1);
    FieldConventions::installField(EdFACNM);

    connect(SBtnSelect, &QToolButton::clicked, this, guard([this] { SBtnSelectClick(); }));
    connect(SBtnEnter, &QPushButton::clicked, this, guard([this] { SBtnEnterClick(); }));
    connect(SBtnNO, &QPushButton::clicked, this, guard([this] { SBtnNOClick(); }));

    // An already open QyEmpl_S is left as it is.
    if (!qy.isActive())
        qy.open();
}

void TEMPL_SF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows that the program starts (show or exec) run FormShow. A show from the window
    // system, such as a restore, keeps the filters and the list.
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

void TEMPL_SF::FormShow()
{
    // Closing by the title bar's close button rejects without touching m_chosen, so it is reset
    // here to stop an earlier choice from carrying over.
    m_chosen = false;
    EditFACNO1->clear();
    EdFACNM->clear();
    DBGrid1->setFocus();
    // Called without a filter, so any narrowing left from the last use is undone.
    PayerService(*DaM1).listForPicker();
}

void TEMPL_SF::SBtnSelectClick()
{
    using Match = PayerService::PickerMatch;
    bool found = false;
    const QString code = EditFACNO1->text().trimmed();
    // Only the checked button's filter is used, and only when its edit holds text. The code is
    // trimmed first, so " A12 " looks for codes that begin with "A12". With the chosen edit empty,
    // nothing is searched and no message appears.
    if (RadioButton1->isChecked() && !code.isEmpty())
        found = PayerService(*DaM1).listForPicker(Match::CodeBegins, code);
    else if (RadioButton2->isChecked() && !EdFACNM->text().isEmpty())
        // The name is matched as typed: blanks around it are part of what is looked for.
        found = PayerService(*DaM1).listForPicker(Match::NameContains, EdFACNM->text());
    else
        return;
    if (!found)
        MessageBox::warning(uiText(Txt::NothingFound), QString(), QMessageBox::Yes);
}

void TEMPL_SF::SBtnEnterClick()
{
    // A choice on an empty list (a filter that found nothing) gives the caller the empty code.
    m_chosen = true;
    accept();
}

void TEMPL_SF::SBtnNOClick()
{
    m_chosen = false;
    reject();
}

bool TEMPL_SF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip && (watched == DBGrid1 || DBGrid1->isAncestorOf(static_cast<QWidget *>(watched))))
        return true; // the grid keeps its hint without showing it
    // Mouse events on the cells arrive at the viewport, not the grid. Any other viewport event
    // goes on unhandled.
    if (watched == DBGrid1->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            guarded([this] { SBtnNOClick(); });
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            guarded([this] { SBtnEnterClick(); });
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    // FormKeyDown of the grid, the radio buttons and the edits.
    auto *key = static_cast<QKeyEvent *>(event);
    // The keypad flag is masked so that the keypad's Enter counts as a plain Enter.
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && mods == Qt::NoModifier) {
        // On the grid, Enter moves focus and also chooses the current row. In a filter edit it
        // only moves on and never runs the search.
        FieldConventions::focusNextField(static_cast<QWidget *>(watched));
        if (watched == DBGrid1)
            guarded([this] { SBtnEnterClick(); });
        return true;
    }
    if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier && watched == DBGrid1) {
        guarded([this] { SBtnNOClick(); });
        return true;
    }
    return false;
}

void ShowEmplPicker()
{
    FormLifetime::execKept(EMPL_SF, factoryFrame(), [](TEMPL_SF &f) {
        f.setWindowTitle(uiText(Txt::PayerPicker));
        SetEmplPickerFieldLabels([](const QString &, const QString &field, const QString &label) {
            DaM1->QyEmpl_S.fieldByName(field).setDisplayLabel(label);
        });
        f.DBGrid1->setToolTip(uiTextShown(Txt::HintDoubleClickToOpen));
        f.RadioButton1->setText(uiLabelCaption(Txt::PayerNumber));
        f.RadioButton2->setText(uiLabelCaption(Txt::PayerName));
        setButtonCaption(f.SBtnEnter, uiText(Txt::ButtonOk), true);
        f.SBtnEnter->setToolTip(QStringLiteral("[Alt]+[Y]"));
        setButtonCaption(f.SBtnNO, uiText(Txt::ButtonCancel), true);
        f.SBtnNO->setToolTip(QStringLiteral("[Alt]+[N]"));
        emit f.DBGrid1->model()->headerDataChanged(Qt::Horizontal, 0, 1);
    });
    // chosen() is true only after SBtnEnterClick. The QPointer test covers a dialog destroyed
    // while it ran.
    FormLifetime::requireChoice(EMPL_SF && EMPL_SF->chosen());
}
