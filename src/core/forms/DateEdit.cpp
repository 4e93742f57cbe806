/*
 * A line edit for dates typed into a mask of digit places, with a calendar popup, and the routines
 * that move dates between it, the setting DateValue (0 uses the ROC-era masks, 1 uses
 * DateEditMask) and a field writer. The first section of the edit mask is the layout, where '9'
 * marks a digit place and every other character is fixed. placesText, valueText and isComplete
 * read the shown text through that layout. Key presses pass through DateEditKeyDown and then
 * DateKeyFilter. Leaving the field runs DateEditExit, which checks the date and either hands it to
 * the writer or throws SilentAbort.
 */
#include "DateEdit.h"

#include "core/DateRoutines.h"
#include "core/TDaM1.h"
#include "core/ProgramSettings.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/ui/InputMethod.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QStyle>

namespace {
const QChar Digit = u'9';
} // namespace

DateEdit::DateEdit(QWidget *parent) : QLineEdit(parent)
{
    disableInputMethod(this);
    QAction *pick = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    connect(pick, &QAction::triggered, this, &DateEdit::showPicker);
}

void DateEdit::setEditMask(const QString &mask)
{
    m_mask = mask;
    // For a mask such as "!9999/99/99;1", the layout is "9999/99/99" and the Qt mask is
    // "9999\/99\/99; ". Escaping makes each separator a literal, and the blank fill character is
    // what placesText reads as an empty place.
    m_layout = mask.section(u';', 0, 0);
    if (m_layout.startsWith(u'!'))
        m_layout.remove(0, 1);
    QString qtMask;
    for (QChar c : std::as_const(m_layout)) {
        if (c != Digit)
            qtMask += u'\\';
        qtMask += c;
    }
    setInputMask(qtMask.isEmpty() ? QString() : qtMask + QStringLiteral("; "));
}

QString DateEdit::placesText() const
{
    // Without a layout, the raw text is the value.
    if (m_layout.isEmpty())
        return text();
    const QString shown = displayText();
    QString places;
    // With layout "9999/99/99" and shown "2024/03/1 ", the places are "2024031 " and valueText is
    // "2024031".
    for (qsizetype i = 0; i < m_layout.size(); ++i)
        if (m_layout[i] == Digit)
            places += i < shown.size() ? shown[i] : QChar(u' ');
    return places;
}

QString DateEdit::valueText() const
{
    QString places = placesText();
    return places.remove(u' ');
}

bool DateEdit::isComplete() const
{
    const QString places = placesText();
    qsizetype first = 0;
    // Leading blanks are allowed, because a short era year sits right-aligned. Any blank after the
    // first digit makes the date incomplete, so " 990310" is complete and "2024031 " is not.
    while (first < places.size() && places[first] == u' ')
        ++first;
    return first < places.size() && !places.mid(first).contains(u' ');
}

void DateEdit::setValueText(const QString &compact)
{
    if (compact.isEmpty() || m_layout.isEmpty()) {
        setText(compact);
        return;
    }
    // The year has the digit places left after the four used by month and day.
    const auto yearPlaces = [this] { return m_layout.count(Digit) - 4; };
    const qsizetype yearLen = compact.size() - 4;
    // A value whose year is longer than the year places switches, under DateValue 0, to the mask
    // for a two- or three-place era year. "1130310" has a three-digit year.
    if (yearLen > yearPlaces() && Settings.DateValue == 0)
        setEditMask(yearLen == 2 ? RocDateMask2() : RocDateMask3Plain());
    // A short era year goes to the right of its places; the places in front stay blank.
    qsizetype skip = qMax<qsizetype>(0, yearPlaces() - yearLen);
    // With layout "999/99/99" and compact "990310", skip is 1 and start is 1, so shown is
    // "99/03/10" and place 0 stays blank.
    qsizetype start = 0;
    while (start < m_layout.size() && (m_layout[start] != Digit || skip-- > 0))
        ++start;
    QString shown;
    qsizetype next = 0;
    for (qsizetype i = start; i < m_layout.size(); ++i)
        shown += m_layout[i] != Digit ? m_layout[i] : next < compact.size() ? compact[next++] : QChar(u' ');
    // The text is cleared and the caret set before inserting, so the mask places each character at
    // its position from start on.
    clear();
    setCursorPosition(int(start));
    insert(shown);
}

int DateEdit::caretPosition() const
{
    int p = hasSelectedText() ? selectionStart() : cursorPosition();
    while (p < m_layout.size() && m_layout[p] != Digit)
        ++p; // a digit typed on a separator lands on the next place
    return p;
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    // DateEditKeyDown may turn keypad + and - into PageDown and PageUp and step the day. The page
    // keys are then consumed here, so the line edit never sees them.
    DateEditKeyDown(key, this, event->modifiers());
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        event->accept();
        return;
    }
    if ((key == Qt::Key_F4 && event->modifiers() == Qt::NoModifier)
        || (key == Qt::Key_Down && event->modifiers() == Qt::AltModifier)) {
        showPicker();
        event->accept();
        return;
    }
    const QString typed = event->text();
    if (typed.size() == 1) {
        const QChar c = typed[0];
        // '+' and '-' are never typed, and a null from DateKeyFilter rejects the character.
        if (c == u'+' || c == u'-'
            || DateKeyFilter(Settings.DateValue, displayLength(), caretPosition(), c, placesText()).isNull()) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void DateEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Switching windows, a popup, our own warning box or the window closing is not leaving the field.
    if (!m_writer || m_checking || !isVisible() || event->reason() == Qt::ActiveWindowFocusReason
        || event->reason() == Qt::PopupFocusReason)
        return;
    // m_checking stops the warning box of DateEditExit, which takes focus, from starting the check
    // a second time.
    m_checking = true;
    try {
        DateEditExit(this, m_writer);
    } catch (const SilentAbort &) {
    } catch (const AppError &e) {
        MessageBox::show(e);
    }
    m_checking = false;
}

void DateEdit::showPicker()
{
    auto *calendar = new QCalendarWidget(this);
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    QString ad;
    // The calendar opens on the field's date when that date is complete and valid. Otherwise ad
    // stays empty and the calendar opens on today.
    DateEditToAdText(this, ad);
    const QDate shown = FieldTextToDate(ad);
    calendar->setSelectedDate(shown.isValid() ? shown : currentDate());
    connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](const QDate &date) {
        calendar->close();
        DateEditFromPicker(this, date);
    });
    // Enter or a double click (activated) is forwarded to clicked, so both pick the date.
    connect(calendar, &QCalendarWidget::activated, calendar, &QCalendarWidget::clicked);
    calendar->move(mapToGlobal(rect().bottomLeft()));
    calendar->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

void SetDateEditFromField(DateEdit *edit, const QDate &date)
{
    // The mask is first reset to DateEditMask, so a mask switched for an earlier date does not
    // carry over.
    if (edit->editMask() != DateEditMask())
        edit->setEditMask(DateEditMask());
    if (!date.isValid()) {
        edit->clear();
        return;
    }
    if (Settings.DateValue == 1) {
        edit->setEditMask(DateEditMask());
        edit->setValueText(DateToCompact(date));
    } else if (Settings.DateValue == 0) {
        if (edit->editMask() == RocDateMask2() && date.year() >= 2010)
            edit->setEditMask(RocDateMask3Plain());
        edit->setValueText(DateToRocCompact(date));
    }
}

void SetDateEditFromField(DateEdit *edit, const QString &fieldText)
{
    SetDateEditFromField(edit, FieldTextToDate(fieldText));
}

void DateEditFromPicker(DateEdit *edit, const QDate &picked)
{
    if (Settings.DateValue == 0) {
        edit->setEditMask(RocDateMask(picked));
        edit->setValueText(DateToRocCompact(picked));
    } else if (Settings.DateValue == 1) {
        edit->setValueText(DateToCompact(picked));
    }
    edit->setFocus(Qt::OtherFocusReason);
}

void DateEditToAdText(DateEdit *edit, QString &text)
{
    const QString value = edit->valueText();
    // A DateValue other than 0 or 1 leaves text untouched.
    if (value.isEmpty() || (Settings.DateValue != 0 && Settings.DateValue != 1))
        return;
    // An all-zero date means no date.
    if (IsZeroDateText(value)) {
        text.clear();
        return;
    }
    // An unfinished date would read its blanks as zeros: "2024/03/1 " is not the 10th.
    if (edit->isComplete() && IsValidDateText(value))
        text = RocToAdText(edit->displayText());
}

void DateEditExit(DateEdit *edit, const DateFieldWriter &write)
{
    // The background is reset to the application's base colour before any check, so a highlight is
    // removed even from a disabled field.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, QApplication::palette(edit).color(QPalette::Base));
    edit->setPalette(palette);
    if (!edit->isEnabled())
        return;

    const QString value = edit->valueText();
    const bool noDate = value.isEmpty() || IsZeroDateText(value);
    QString adText;
    DateEditToAdText(edit, adText);
    // The leap rule of the entry lets 29 February of a century year through; the calendar does not.
    const QDate date = adText.isEmpty() ? QDate() : FieldTextToDate(adText);
    // A non-empty date that does not convert (unfinished, impossible, or 29 February of a century
    // year) puts focus back, warns, and aborts the caller through SilentAbort.
    if (!noDate && !date.isValid()) {
        edit->setFocus(Qt::OtherFocusReason);
        MessageBox::warning(QStringLiteral("輸入錯誤日期"));
        if (edit->keepsWrongDate())
            edit->selectAll();
        else
            edit->clear();
        throw SilentAbort();
    }
    // An empty date is refused only while DaM1 exists and is inserting a row. Otherwise the writer
    // receives an invalid QDate.
    if (noDate && DaM1 && DaM1->edit.InsertingFlag) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        MessageBox::warning(QStringLiteral("日期不可空白\r請輸入日期"));
        throw SilentAbort();
    }
    if (write)
        write(date);
}

void DateEditKeyDown(int &key, DateEdit *edit, Qt::KeyboardModifiers modifiers)
{
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (key == Qt::Key_Plus)
            key = Qt::Key_PageDown;
        else if (key == Qt::Key_Minus)
            key = Qt::Key_PageUp;
    }
    // Under DateValue 0, a 1 or 9 typed at the first place picks the era-year width: 1 gives the
    // three-place mask, 9 the two-place mask.
    if (Settings.DateValue == 0 && edit->caretPosition() == 0 && (key == Qt::Key_1 || key == Qt::Key_9)) {
        // The typed digit then overwrites the first place.
        edit->setEditMask(key == Qt::Key_1 ? RocDateMask3Plain() : RocDateMask2());
        edit->setText(key == Qt::Key_1 ? QStringLiteral("1") : QStringLiteral("9"));
        edit->setCursorPosition(0);
    }
    if (key != Qt::Key_PageUp && key != Qt::Key_PageDown)
        return;
    const QString value = edit->valueText();
    // An empty or all-zero field is stepped from an empty text by PrevDayStr or NextDayStr.
    if (value.isEmpty() || IsZeroDateText(value))
        edit->setValueText(key == Qt::Key_PageUp ? PrevDayStr(QString()) : NextDayStr(QString()));
    else if (edit->isComplete() && IsValidDateText(value)) // an unfinished date is left alone
        edit->setValueText(key == Qt::Key_PageUp ? PrevDayStr(value) : NextDayStr(value));
}
