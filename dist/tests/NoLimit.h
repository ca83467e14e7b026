#pragma once

#include "qel/variant.h"

// The truncation limit the distribution functions read as "no limit".
inline const qel::Variant none("none");
