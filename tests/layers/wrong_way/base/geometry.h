#pragma once
// Wrong: base reaches up to bindings.
#include <vector>
#include "bindings/clip.h"
