#pragma once
class QLineEdit;

// Puts the line edit in password echo mode with each character shown as '*', whatever character the
// widget style would use (most show a bullet).
void setStarPasswordMask(QLineEdit *edit);
