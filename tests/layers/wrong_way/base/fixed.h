#pragma once
// Fine: base includes only base.
#include "base/geometry.h"
