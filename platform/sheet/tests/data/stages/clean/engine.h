// The engine.
#pragma once

#include "eval/eval.h"

#include "qel/sheet/sheet.h"
