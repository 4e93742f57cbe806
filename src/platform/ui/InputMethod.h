#pragma once
#include <QString>

class QComboBox;
class QWidget;

// Keyboard layouts and input methods. This platform reports no switchable layouts, so the list holds
// the plain keyboard only and switching leaves the user's own input method as it is.

// Adds one item per keyboard layout (its input-method description, upper-cased and trimmed), then
// makes the first item the empty entry (no input method). Returns the number of layouts.
int FillImeList(QComboBox *list);
// Switches to the first layout whose description contains the name; true only when the activated
// layout's description differs from the name.
bool ActivateImeByName(const QString &name);
// A field that takes no composed input (dates, codes): keys reach it as typed.
void disableInputMethod(QWidget *field);
