#pragma once
// The graph kit's point record and segment geometry. They live in utils so
// that the expression models, below the graph kit, can use them too.

#include "utils/KVGeometry.h"
