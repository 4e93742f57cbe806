#include "TPrintF.h"
QPointer<TPrintF> PrintF;
