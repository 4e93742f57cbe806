/*
 * Defines the shared output choice and dialog result, both unset until the dialog is first used.
 */
#include "PrintChoice.h"

int PrintChoice = ChoiceNone;
int PrintDlgResult = 0;
