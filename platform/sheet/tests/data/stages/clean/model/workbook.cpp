// The object model.
#include "engine.h"
#include "qel/sheet/sheet.h"
