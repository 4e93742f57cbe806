#include "TMainF.h"

// The login dialog replaces this: until it does, nobody logs in.
void RunLoginDialog(TMainF &form) { Q_UNUSED(form); }
