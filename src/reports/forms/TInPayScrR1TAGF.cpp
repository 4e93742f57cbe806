/*
 * Extends the period dialog with a read-only tag row whose text comes only from the tag picker.
 * The constructor moves the lower controls down to make room, and the overriding confirm handler
 * stores the dates and the tag field with no purge step. The picker opens from the small button,
 * from a double-click on the field or from F1 in it. Other keys fall through to the base filter,
 * whose Enter handling reaches this class's confirm handler. ShowTagReportDateDialog runs the
 * dialog as the base function does and judges success the same way.
 */
#include "TInPayScrR1TAGF.h"

#include "core/ReportState.h"
#include "core/UiTexts.h"
#include "core/forms/CashGB.h"
#include "core/forms/DateEdit.h"
#include "platform/ui/ButtonCaption.h"
#include "platform/ui/FieldConventions.h"
#include "platform/ui/FormLifetime.h"
#include "platform/ui/Guarded.h"
#include "reports/ReportRunState.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

QPointer<TInPayScrR1TAGF> InPayScrR1TAGF;

namespace {
// The tag row takes the place of the purge warning, which this dialog never shows; what lies below
// moves down by the row's height.
constexpr int TagRowTop = 80;
constexpr int RowShift = 30;
} // namespace

TInPayScrR1TAGF::TInPayScrR1TAGF(QWidget *parent) : TInPayScrR1F(parent)
{
    setObjectName(QStringLiteral("InPayScrR1TAGF"));
    FormLifetime::setPlace(this, FormLifetime::Place::MainWindowCentre);
    // width() and height() still hold the base's fixed size here, so 380 by 170 becomes 380 by
    // 200.
    setFixedSize(width(), height() + RowShift);
    // Each of the four moves 30 pixels down; for example LaMessage goes from 80 to 110 and the
    // buttons from 108 to 138.
    for (QWidget *w : std::initializer_list<QWidget *>{LaMessage, SBtnEnter, SBtnClose, SBtnRepCol})
        w->move(w->x(), w->y() + RowShift);

    Label3 = new QLabel(QStringLiteral("TAG："), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(QRect(72, TagRowTop + 2, 50, 22));
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Ed_tag = new QLineEdit(this);
    Ed_tag->setObjectName(QStringLiteral("Ed_tag"));
    Ed_tag->setGeometry(QRect(124, TagRowTop, 210, 24));
    // Read-only: the field is filled only by the picker, though its text can still be selected.
    Ed_tag->setReadOnly(true);
    SBTAG = makeSpeedButton(this, "SBTAG", QStyle::SP_FileDialogContentsView, QRect(336, TagRowTop, 24, 24));
    // Without focus, tabbing goes from the second date straight to the tag field and never onto
    // this button.
    SBTAG->setFocusPolicy(Qt::NoFocus);
    setTabOrder(MEdDate2, Ed_tag);

    connect(SBTAG, &QToolButton::clicked, this, guard([this] { SBTAGClick(); }));
    FieldConventions::installField(Ed_tag);
    // Watched for the double-click, click and F1 handling below; its keys then still reach the
    // base filter.
    Ed_tag->installEventFilter(this);
}

void TInPayScrR1TAGF::SBtnEnterClick()
{
    QString from, to;
    if (!readPeriod(from, to))
        return;
    RepDateFrom = from;
    RepDateTo = to;
    RepTagFilter = Ed_tag->text();
    done(QDialog::Accepted);
}

void TInPayScrR1TAGF::SBTAGClick()
{
    // Unset picker: the button, the double-click and F1 all do nothing.
    if (!formRoutines().pickReportTags)
        return;
    // An empty result leaves the field unchanged.
    if (const auto tags = formRoutines().pickReportTags())
        Ed_tag->setText(*tags);
}

bool TInPayScrR1TAGF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Ed_tag) {
        switch (event->type()) {
        // Consumed, so the editor does not also handle the double-click itself.
        case QEvent::MouseButtonDblClick:
            guarded([this] { SBTAGClick(); });
            return true;
        case QEvent::MouseButtonRelease:
            // A click selects the whole field; the release still goes on to the editor.
            Ed_tag->selectAll();
            break;
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            // Plain F1 only; with Shift, Alt or Ctrl held it passes on.
            if (key->key() == Qt::Key_F1 && (key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)) == 0) {
                guarded([this] { SBTAGClick(); });
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    // Everything else goes to the base, including Enter, which moves on from this field, and the
    // confirm key, whose virtual call lands in this class's override.
    return TInPayScrR1F::eventFilter(watched, event);
}

bool ShowTagReportDateDialog(bool columnWidths)
{
    FormLifetime::execFreed(InPayScrR1TAGF, factoryFrame(), [columnWidths](TInPayScrR1TAGF &f) {
        f.Label1->setText(dateRangeFromCaption());
        f.Label2->setText(uiText(Txt::RangeTo));
        setButtonCaption(f.SBtnEnter, QStringLiteral("確定\rAlt+Y"));
        setButtonCaption(f.SBtnClose, QStringLiteral("取消\rAlt+N"));
        setButtonCaption(f.SBtnRepCol, QStringLiteral("設定欄寬"));
        if (const auto caption = dateDialogCaption(ReportNo, true))
            f.setWindowTitle(*caption);
        // Always cleared; this dialog never shows a report warning.
        f.LaMessage->clear();
        f.Ed_tag->setToolTip(uiTextShown(Txt::HintOpenTagPicker));
        f.SBtnRepCol->setEnabled(columnWidths);
    });
    // The tag filter is not part of the test, so an empty tag field still counts as success.
    return !RepDateFrom.isEmpty() && !RepDateTo.isEmpty();
}
