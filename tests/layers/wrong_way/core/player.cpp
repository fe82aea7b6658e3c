// Fine: core reaches down to base and format.
#include "base/fixed.h"
#include "format/stream_cursor.h"
