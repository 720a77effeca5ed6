#pragma once
// The pool block kinds take their visuals from lives with the other pools and effects.
#include "presentation/ObjectPool.h"
