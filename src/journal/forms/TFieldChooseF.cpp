#include "TFieldChooseF.h"

void ChooseFields(Dataset &, const QString &) {}
