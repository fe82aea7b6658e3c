#pragma once
// Wrong: the engine reaches its own library, and the player's core.
#include "script/lib/array.h"
#include "core/player.h"
