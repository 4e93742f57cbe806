#pragma once

class QWidget;

// A code field: the letters a to z typed or pasted into it arrive as capitals, and it takes no input
// method.
void makeCodeField(QWidget *field);
