// Cells.
#pragma once

#include "values/values.h"
