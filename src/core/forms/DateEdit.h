#pragma once
#include <QDate>
#include <QLineEdit>
#include <functional>

// Stores the entered date in the field the edit stands for; a null date empties the field. The caller
// puts its dataset into edit state as needed. May throw AppError or SilentAbort.
using DateFieldWriter = std::function<void(const QDate &date)>;

// The date entry field: a masked line edit whose value text is the typed digits without separators.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    // The mask in the program's notation (DateEditMask and its relatives); empty for none.
    QString editMask() const { return m_mask; }
    void setEditMask(const QString &mask);
    int displayLength() const { return int(m_layout.size()); }

    // What was typed, without separators and blanks; empty when nothing is typed.
    QString valueText() const;
    // Every place from the first typed one on is filled (a year may leave leading places blank).
    bool isComplete() const;
    // Fills the edit from a compact text; a year shorter than its places is right-aligned, an era
    // year longer than its places widens the mask.
    void setValueText(const QString &compact);

    // Where a typed digit lands: the caret, or the start of the selection, moved off a separator.
    int caretPosition() const;

    // With a writer, leaving the field runs DateEditExit and stores the date through it.
    void setExitWriter(DateFieldWriter writer) { m_writer = std::move(writer); }
    // A wrong date stays, selected, for the user to mend; by default it is emptied.
    void setKeepsWrongDate(bool keep) { m_keepsWrongDate = keep; }
    bool keepsWrongDate() const { return m_keepsWrongDate; }

public slots:
    void showPicker();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString placesText() const;

    QString m_mask;
    QString m_layout; // the mask's places: '9' for a digit, any other character a separator
    DateFieldWriter m_writer;
    bool m_checking = false;
    bool m_keepsWrongDate = false;
};

// Fills the edit from the stored date (a null date empties it).
void SetDateEditFromField(DateEdit *edit, const QDate &date);
void SetDateEditFromField(DateEdit *edit, const QString &fieldText);
// Takes a date chosen in the picker and gives the edit the focus.
void DateEditFromPicker(DateEdit *edit, const QDate &picked);
// When the edit holds a valid date, text becomes its Gregorian display text (empty for the
// all-zero "no date"); otherwise text is left as it was.
void DateEditToAdText(DateEdit *edit, QString &text);
// The check on leaving the field: warns, keeps the focus in the field and throws SilentAbort for a
// wrong date (emptied, or kept selected: keepsWrongDate) or, while a new row is entered, for an empty
// one; otherwise stores the date.
void DateEditExit(DateEdit *edit, const DateFieldWriter &write);
// Keypad plus and minus become PgDn and PgUp (key is changed); PgUp and PgDn step the date by a day;
// in the era convention the keys 1 and 9 at the first place choose the three- or two-digit year.
void DateEditKeyDown(int &key, DateEdit *edit, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
