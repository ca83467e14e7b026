// The evaluator.
#pragma once

#include "store/store.h"
#include "values/values.h"

#include "qel/sheet/numfmt.h"
