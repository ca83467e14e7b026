// Cells that reach up to the object model.
#include "qel/sheet/sheet.h"
