#include "TPrintF.h"

#include "core/forms/CashGB.h"
#include "platform/ui/ButtonCaption.h"
#include "platform/ui/FormLifetime.h"
#include "platform/ui/Guarded.h"
#include "reports/PrintChoice.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <iterator>

QPointer<TPrintF> PrintF;

namespace {
// -1 for Up or Left, 1 for Down or Right, without Shift, Ctrl or Alt; 0 for any other key.
int arrowStep(const QKeyEvent *key)
{
    if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return 0;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        return -1;
    case Qt::Key_Down:
    case Qt::Key_Right:
        return 1;
    default:
        return 0;
    }
}

QRadioButton *makeOption(QWidget *parent, const char *name, const QString &text, int top)
{
    auto *b = new QRadioButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(24, top, 130, 22);
    return b;
}

} // namespace

TPrintF::TPrintF(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("PrintF"));
    FormLifetime::setPlace(this, FormLifetime::Place::MainWindowCentre);
    setFixedSize(200, 200);
    QFont f(QStringLiteral("細明體"));
    f.setPixelSize(15);
    setFont(f);

    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(12, 8, 176, 124);
    RBtScreen = makeOption(RadioGroup1, "RBtScreen", QString(), 8);
    RBtToPrint = makeOption(RadioGroup1, "RBtToPrint", QString(), 36);
    RBtWord = makeOption(RadioGroup1, "RBtWord", QString(), 64);
    RBtExcel = makeOption(RadioGroup1, "RBtExcel", QString(), 92);
    RBtScreen->setChecked(true);
    SBtnEnter = makeSpeedButton(this, "SBtnEnter", QStyle::SP_DialogApplyButton, QRect(30, 140, 64, 50),
                                QStringLiteral("[Alt]+[Y]"));
    SBtnPrintCancel = makeSpeedButton(this, "SBtnPrintCancel", QStyle::SP_DialogCancelButton,
                                      QRect(106, 140, 64, 50), QStringLiteral("[Alt]+[N]"));
    setTabOrder(RBtScreen, RBtToPrint);
    setTabOrder(RBtToPrint, RBtExcel);
    setTabOrder(RBtExcel, RBtWord);

    connect(SBtnEnter, &QToolButton::clicked, this, guard([this] { SBtnEnterClick(); }));
    connect(SBtnPrintCancel, &QToolButton::clicked, this, guard([this] { SBtnPrintCancelClick(); }));
    // The form sees keys before its controls.
    installEventFilter(this);
    for (QRadioButton *b : {RBtScreen, RBtToPrint, RBtWord, RBtExcel})
        b->installEventFilter(this);
}

void TPrintF::SBtnEnterClick()
{
    if (RBtScreen->isChecked())
        PrintChoice = ChoiceScreen;
    else if (RBtExcel->isChecked())
        PrintChoice = ChoiceExcel;
    else if (RBtWord->isChecked())
        PrintChoice = ChoiceWord;
    else if (RBtToPrint->isChecked())
        PrintChoice = ChoicePrinter;
    PrintDlgResult = 1;
    done(QDialog::Accepted);
}

void TPrintF::SBtnPrintCancelClick()
{
    PrintChoice = ChoiceNone;
    PrintDlgResult = -1;
    done(QDialog::Rejected);
}

bool TPrintF::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Esc is none of the dialog's keys: closing on it would repeat the previous output, as the close box does.
    if (key->key() == Qt::Key_Escape)
        return true;
    if (runOkCancelKeys(key, [this] { SBtnEnterClick(); }, [this] { SBtnPrintCancelClick(); }))
        return true;
    if (const int step = arrowStep(key); step != 0) {
        moveChoice(qobject_cast<QRadioButton *>(watched), step);
        return true;
    }
    if (plainEnter(key) && watched != this) {
        auto *field = static_cast<QRadioButton *>(watched);
        // The options in their tab order, round: the toolkit keeps only the selected option of a group
        // in the focus chain, so the next field of the chain would be the same option.
        QRadioButton *const order[] = {RBtScreen, RBtToPrint, RBtExcel, RBtWord};
        const auto at = std::find(std::begin(order), std::end(order), field) - std::begin(order);
        for (int step = 1; step < 4; ++step)
            if (QRadioButton *next = order[(at + step) % 4]; next->isEnabled()) {
                next->setFocus(Qt::TabFocusReason);
                break;
            }
        // On these two, Enter confirms too, with whatever option is selected once the focus has moved.
        if (field == RBtScreen || field == RBtToPrint)
            guarded([this] { SBtnEnterClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TPrintF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The kept dialog opens on the option it holds, whichever control had the focus when it closed.
    for (QRadioButton *b : {RBtScreen, RBtToPrint, RBtWord, RBtExcel})
        if (b->isChecked())
            b->setFocus(Qt::OtherFocusReason);
}

// An arrow key chooses the option above or below the one with the focus (else the chosen one), round
// the group, as the toolkit would only when the focused option is the chosen one.
void TPrintF::moveChoice(QRadioButton *from, int step)
{
    QRadioButton *const order[] = {RBtScreen, RBtToPrint, RBtWord, RBtExcel};
    const auto begin = std::begin(order), end = std::end(order);
    auto at = std::find(begin, end, from);
    if (at == end)
        at = std::find_if(begin, end, [](QRadioButton *b) { return b->isChecked(); });
    if (at == end)
        at = begin;
    const int n = int(std::size(order));
    for (int i = 1; i <= n; ++i) {
        QRadioButton *next = order[((at - begin) + step * i + n) % n];
        if (next->isEnabled()) {
            next->setChecked(true);
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void ShowPrintOptions()
{
    FormLifetime::execKept(PrintF, factoryFrame(), [](TPrintF &f) {
        f.setWindowTitle(QStringLiteral("列印選項"));
        f.RBtScreen->setText(QStringLiteral("螢幕輸出"));
        f.RBtToPrint->setText(QStringLiteral("直接列印"));
        f.RBtWord->setText(QStringLiteral("Word輸出"));
        f.RBtExcel->setText(QStringLiteral("Excel輸出"));
        setButtonCaption(f.SBtnEnter, QStringLiteral("確定\rAlt+Y"));
        setButtonCaption(f.SBtnPrintCancel, QStringLiteral("取消\rAlt+N"));
    });
}
