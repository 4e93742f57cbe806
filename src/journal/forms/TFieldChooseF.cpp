/*
 * Runs the column chooser dialog: two extended-selection lists, the left holding fields not chosen
 * and the right holding chosen ones, both filled from a ColumnChooser that holds the real lists.
 * Each button or double click passes the selected rows to the chooser and then refills the widgets
 * from it, so the widgets keep no state of their own. ChooseFields builds a chooser for a dataset
 * and key, loads it, hands it to the kept dialog for one modal run, detaches it and saves it. It
 * reopens the shared settings query after loading and again after saving. Alt with a letter
 * presses the matching button when the form or either list receives the key.
 */
#include "TFieldChooseF.h"

#include "core/TDaM1.h"
#include "core/UiTexts.h"
#include "core/forms/CashGB.h"
#include "journal/ColumnChoices.h"
#include "platform/db/Dataset.h"
#include "platform/ui/ButtonCaption.h"
#include "platform/ui/FormLifetime.h"
#include "platform/ui/Guarded.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

// Stays null until PrepareFieldChooser creates the dialog, and becomes null again if the dialog is
// destroyed.
QPointer<TFieldChooseF> FieldChooseF;

namespace {

QLabel *makeHeading(QWidget *parent, const char *name, const QRect &at)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(at);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    return l;
}

QListWidget *makeList(QWidget *parent, const char *name, const QRect &at)
{
    auto *l = new QListWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(at);
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return l;
}

// Rows come in the order selectedItems() gives, which need not be list order; they are passed to
// the chooser as they are.
QList<int> selectedRows(const QListWidget *list)
{
    QList<int> rows;
    for (const QListWidgetItem *item : list->selectedItems())
        rows << list->row(item);
    return rows;
}

void fill(QListWidget *list, const QList<ColumnChoice> &items)
{
    // Clearing drops every item and, with them, the selection and current row, which is why
    // moveCurrent sets the current row again after a refill.
    list->clear();
    for (const ColumnChoice &c : items)
        list->addItem(c.label);
}

} // namespace

TFieldChooseF::TFieldChooseF(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FieldChooseF"));
    FormLifetime::setPlace(this, FormLifetime::Place::DesktopCentre);
    setFixedSize(491, 389);
    QFont f(QStringLiteral("細明體"));
    f.setPixelSize(15);
    setFont(f);

    // Geometry is absolute, with no layout. The left heading and list sit at x 8, 180 wide (ending
    // at 188). The buttons form a 72-wide column at x 196 (ending at 268). The right list sits at
    // x 276, 160 wide (ending at 436). The move buttons sit at x 440, 46 wide, ending at 486
    // inside the fixed 491-pixel width.
    PaNoChoose = makeHeading(this, "PaNoChoose", QRect(8, 8, 180, 26));
    ListBL = makeList(this, "ListBL", QRect(8, 34, 180, 347));
    PaChoosed = makeHeading(this, "PaChoosed", QRect(276, 8, 160, 26));
    ListBR = makeList(this, "ListBR", QRect(276, 34, 160, 347));

    BBtnChoose = makeSpeedButton(this, "BBtnChoose", QStyle::SP_ArrowRight, QRect(196, 40, 72, 56), QStringLiteral("[Alt]+[R]"));
    BBtndrop = makeSpeedButton(this, "BBtndrop", QStyle::SP_ArrowLeft, QRect(196, 104, 72, 56), QStringLiteral("[Alt]+[L]"));
    BBtnAllChoose = makeSpeedButton(this, "BBtnAllChoose", QStyle::SP_MediaSeekForward, QRect(196, 168, 72, 56),
                                    QStringLiteral("[Alt]+[A]"));
    BBtnClear = makeSpeedButton(this, "BBtnClear", QStyle::SP_MediaSeekBackward, QRect(196, 232, 72, 56),
                                QStringLiteral("[Alt]+[C]"));
    SBtnCLOSE = makeSpeedButton(this, "SBtnCLOSE", QStyle::SP_DialogCloseButton, QRect(196, 316, 72, 56),
                                QStringLiteral("[Alt]+[E]"));
    SBtnUpMove = makeSpeedButton(this, "SBtnUpMove", QStyle::SP_ArrowUp, QRect(440, 140, 46, 56), QStringLiteral("[Alt]+[U]"));
    SBtnDownMove = makeSpeedButton(this, "SBtnDownMove", QStyle::SP_ArrowDown, QRect(440, 204, 46, 56),
                                   QStringLiteral("[Alt]+[D]"));

    connect(BBtnChoose, &QToolButton::clicked, this, guard([this] { BBtnChooseClick(); }));
    connect(BBtndrop, &QToolButton::clicked, this, guard([this] { BBtndropClick(); }));
    connect(BBtnAllChoose, &QToolButton::clicked, this, guard([this] { BBtnAllChooseClick(); }));
    connect(BBtnClear, &QToolButton::clicked, this, guard([this] { BBtnClearClick(); }));
    connect(SBtnCLOSE, &QToolButton::clicked, this, guard([this] { SBtnCLOSEClick(); }));
    connect(SBtnUpMove, &QToolButton::clicked, this, guard([this] { SBtnUpMoveClick(); }));
    connect(SBtnDownMove, &QToolButton::clicked, this, guard([this] { SBtnDownMoveClick(); }));
    // A double click acts on the whole selection, not only on the clicked item.
    connect(ListBL, &QListWidget::itemDoubleClicked, this, guard([this] { BBtnChooseClick(); }));
    connect(ListBR, &QListWidget::itemDoubleClicked, this, guard([this] { BBtndropClick(); }));

    // The form sees keys before its lists.
    installEventFilter(this);
    ListBL->installEventFilter(this);
    ListBR->installEventFilter(this);
}

void TFieldChooseF::setChooser(ColumnChooser *chooser)
{
    m_chooser = chooser;
    // The lists are refilled at once, so no rows from an earlier chooser stay on screen; a null
    // chooser leaves both lists empty.
    showLists();
}

void TFieldChooseF::showLists()
{
    fill(ListBL, m_chooser ? m_chooser->notChosen() : QList<ColumnChoice>());
    fill(ListBR, m_chooser ? m_chooser->chosen() : QList<ColumnChoice>());
}

void TFieldChooseF::BBtnChooseClick()
{
    if (!m_chooser)
        return;
    m_chooser->choose(selectedRows(ListBL));
    showLists();
}

void TFieldChooseF::BBtndropClick()
{
    if (!m_chooser)
        return;
    m_chooser->remove(selectedRows(ListBR));
    showLists();
}

void TFieldChooseF::BBtnAllChooseClick()
{
    if (!m_chooser)
        return;
    m_chooser->chooseAll();
    showLists();
}

void TFieldChooseF::BBtnClearClick()
{
    if (!m_chooser)
        return;
    m_chooser->removeAll();
    showLists();
}

void TFieldChooseF::moveCurrent(bool up)
{
    const int row = ListBR->currentRow();
    // Only a current row that is also selected moves. A row that a Ctrl-click left current but
    // unselected stays put, and among several selected rows only the current one moves.
    if (!m_chooser || row < 0 || !ListBR->item(row)->isSelected())
        return;
    const int to = up ? m_chooser->moveUp(row) : m_chooser->moveDown(row);
    // A negative result means the chooser did not move the row, and the list is then left
    // untouched.
    if (to < 0)
        return;
    // Only the right list is refilled, because a move does not change which fields are chosen. The
    // moved row becomes current and the sole selection, so repeated presses keep moving it; for
    // example, row 3 moved up returns 2, and the next press starts from row 2.
    fill(ListBR, m_chooser->chosen());
    ListBR->setFocus();
    ListBR->setCurrentRow(to, QItemSelectionModel::ClearAndSelect);
}

void TFieldChooseF::SBtnUpMoveClick() { moveCurrent(true); }

void TFieldChooseF::SBtnDownMoveClick() { moveCurrent(false); }

void TFieldChooseF::SBtnCLOSEClick() { accept(); }

bool TFieldChooseF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (!onlyAlt(key))
        return QDialog::eventFilter(watched, event);
    // Each letter matches the hint given to its button in the constructor. click() runs the same
    // guarded handler as a mouse press.
    const std::pair<int, QToolButton *> keys[] = {{Qt::Key_R, BBtnChoose},   {Qt::Key_L, BBtndrop},
                                                  {Qt::Key_A, BBtnAllChoose}, {Qt::Key_C, BBtnClear},
                                                  {Qt::Key_U, SBtnUpMove},    {Qt::Key_D, SBtnDownMove},
                                                  {Qt::Key_E, SBtnCLOSE}};
    for (const auto &[k, button] : keys)
        if (key->key() == k) {
            button->click();
            return true;
        }
    // Alt with any other letter is left to the base filter and so reaches the watched widget.
    return QDialog::eventFilter(watched, event);
}

TFieldChooseF *PrepareFieldChooser()
{
    return FormLifetime::prepareKept(FieldChooseF, factoryFrame(), [](TFieldChooseF &f) {
        f.setWindowTitle(uiText(Txt::FieldChooser));
        f.PaNoChoose->setText(uiText(Txt::FieldsNotChosen));
        f.PaChoosed->setText(uiText(Txt::FieldsChosen));
        setButtonCaption(f.BBtnChoose, uiText(Txt::ButtonSelect));
        setButtonCaption(f.BBtndrop, uiText(Txt::ButtonRemove));
        setButtonCaption(f.BBtnAllChoose, uiText(Txt::ButtonSelectAll));
        setButtonCaption(f.BBtnClear, uiText(Txt::ButtonClear));
        setButtonCaption(f.SBtnCLOSE, uiText(Txt::ButtonExit));
        setButtonCaption(f.SBtnUpMove, uiText(Txt::ButtonMoveUp));
        setButtonCaption(f.SBtnDownMove, uiText(Txt::ButtonMoveDown));
    });
}

void ChooseFields(Dataset &dataSet, const QString &key)
{
    // The chooser lives only for this call; the dialog holds a pointer to it only while exec runs.
    ColumnChooser chooser(dataSet.database(), dataSet, key);
    auto reopenSettings = [] {
        if (DaM1 && DaM1->QyCommonSet.isActive())
            DaM1->QyCommonSet.reopen();
    };
    chooser.load();
    // The settings query is reopened only when the data module exists and QyCommonSet is already
    // open; this happens after loading and again after saving.
    reopenSettings();
    TFieldChooseF *dialog = PrepareFieldChooser();
    dialog->setChooser(&chooser);
    dialog->exec();
    // Every way of closing keeps what the lists show.
    if (FieldChooseF)
        FieldChooseF->setChooser(nullptr);
    chooser.save();
    reopenSettings();
}
