#pragma once
#include <QColor>

class QWidget;

// How the program's edit fields behave, installed per form or per field. One rule holds program-wide
// without being installed (it comes with the application object): a key pressed with Alt, and not with
// Ctrl, types nothing into any field or grid; the key itself still reaches it and its window, whose
// Alt keys act as before.
namespace FieldConventions {

// The colour of the field that has the focus.
QColor focusColour();

// While the field has the focus it is coloured and its text is selected on entry; leaving it restores
// its colour. In a single-line field Enter moves to the next field.
void installField(QWidget *field);
// installField on every edit field under the form (line edits, spin and date boxes, combo boxes,
// text edits) that exists now.
void installOnFields(QWidget *form);

// Typed or pasted letters a to z become capitals (code fields).
void installUpperCase(QWidget *field);

// A right mouse press on the form's background (the form itself, a label, a group box or a bare
// panel; not a control) closes the form.
void installRightClickClose(QWidget *form);

// Closes a form: the MDI sub-window it sits in, when it has one, else the form itself. Returns whether
// it closed.
bool closeForm(QWidget *form);

// Moves the focus from the field to the next one in tab order within its window.
void focusNextField(QWidget *field);

} // namespace FieldConventions
