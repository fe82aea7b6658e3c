#pragma once
// The player's icon, drawn at the size asked: a rounded dark-blue tile
// with a light play triangle, so no image file has to be installed.
#include <gtk/gtk.h>

namespace lumora {

// A new reference, or null.
GdkPixbuf* makeWindowIcon(int size);

}  // namespace lumora
