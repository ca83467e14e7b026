// The evaluator.
#pragma once

#include "store/store.h"
