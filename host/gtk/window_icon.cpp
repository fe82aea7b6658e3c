/*
 * Draws the icon on a cairo ARGB32 surface: a square inset by 4% of the size, with corners of
 * radius 18%, filled dark blue, then a yellow triangle pointing right. The surface is then copied
 * into a new GdkPixbuf. At size 48, the radius is 8.64 and the inset is 1.92.
 */
#include "host/gtk/window_icon.h"

#include <cmath>

namespace lumora {

GdkPixbuf* makeWindowIcon(int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  const double s = size, r = s * 0.18, m = s * 0.04;
  cairo_new_sub_path(cr);
  cairo_arc(cr, s - m - r, m + r, r, -M_PI / 2, 0);
  cairo_arc(cr, s - m - r, s - m - r, r, 0, M_PI / 2);
  cairo_arc(cr, m + r, s - m - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, m + r, m + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0.12, 0.24, 0.45);
  cairo_fill(cr);
  cairo_move_to(cr, s * 0.36, s * 0.26);
  cairo_line_to(cr, s * 0.76, s * 0.5);
  cairo_line_to(cr, s * 0.36, s * 0.74);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 1.0, 0.82, 0.35);
  cairo_fill(cr);
  cairo_destroy(cr);
  // The pixbuf holds its own copy of the pixels, so the surface can be destroyed straight after.
  GdkPixbuf* icon = gdk_pixbuf_get_from_surface(surface, 0, 0, size, size);
  cairo_surface_destroy(surface);
  return icon;
}

}  // namespace lumora
