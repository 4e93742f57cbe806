#pragma once
#include "platform/ui/ReadFailure.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class Field;
class QKeyEvent;
class QWidget;

// Binds an editor widget (QLineEdit, QPlainTextEdit, editable QComboBox, QCheckBox) to a field: the
// widget shows the field's edit text whenever the row or the value changes, and writes what the user
// typed through the field's setText when it loses focus or on Enter (a check box on every click),
// starting edit() when the dataset is browsing. A refusal is shown (AppError) or ignored
// (SilentAbort), once however the focus moves while its box is up, and the focus stays in the widget.
// A value that cannot be read shows ReadFailure::Mark (a check box keeps its state) and is told once
// until a read succeeds again. The editor takes no more than the field's width (limitToFieldWidth).
// Owned by the widget.
// Keeps the text the user can type into a line edit, editable combo box or plain-text edit within
// the width of a sized string field (big5Width; a Chinese character takes two). A key typed past it
// is refused, a paste keeps what fits; text the program sets is left alone. Nothing happens for other
// fields.
void limitToFieldWidth(QWidget *editor, const Field &field);

// A limit on what the user may put into an editor (a width, a number of lines) that takes back a change
// breaking it. A text the program shows through the editor's FieldBinding stands whatever it holds: the
// binding writes it with its limits held, then has them accept it.
class EditorTextLimit : public QObject {
    Q_OBJECT
public:
    explicit EditorTextLimit(QWidget *editor) : QObject(editor) {}
    // The editor's present text is the one to return to.
    virtual void accept() = 0;
    // While held, the editor's changes are the program's and pass unchecked.
    void setHeld(bool held) { m_held = held; }

protected:
    bool isHeld() const { return m_held; }

private:
    bool m_held = false;
};

class FieldBinding : public QObject {
    Q_OBJECT
public:
    FieldBinding(QWidget *editor, Field &field);

    Field &field() const { return m_field; }
    QWidget *editor() const { return m_editor; }

    // Off for an editor whose window commits it itself when it is left, so that a refusal is told once.
    void setCommitOnFocusOut(bool on) { m_commitOnFocusOut = on; }

    // Shows the field's current edit text.
    void refresh();
    // Writes the widget's text to the field; false when it was refused (already reported).
    bool commit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString widgetText() const;
    // Up or Down in an editable combo box, from the item its text shows; true when the key was used.
    bool stepsFromShownText(const QKeyEvent *key);
    void setWidgetText(const QString &text);

    QPointer<QWidget> m_editor;
    Field &m_field;
    bool m_updating = false;
    bool m_commitOnFocusOut = true;
    bool m_showsMark = false;
    bool m_telling = false; // a refusal's box is up
    ReadFailure::Episode m_readFailure;
};
