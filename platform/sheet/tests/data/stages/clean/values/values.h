// Values.
#pragma once

#include "qel/sheet/types.h"
