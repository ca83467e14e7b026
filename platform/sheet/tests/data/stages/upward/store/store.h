// Cells that reach up to the evaluator.
#pragma once

#include "values/values.h"
#include "eval/eval.h"
