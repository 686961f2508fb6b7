#pragma once
// Includes a header its library may use and one its library refuses
// although it links the library that holds it: the include check must
// report the second only.
#include "low/Narrow.h"
#include "low/Whole.h"
