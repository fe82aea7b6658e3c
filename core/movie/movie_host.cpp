/*
 * Hands out one shared default MovieHost and ControlTagHandler, each built on first use.
 */
#include "core/movie/control_tag_handler.h"
#include "core/movie/movie_host.h"

namespace lumora {

MovieHost& nullMovieHost() {
  static MovieHost host;
  return host;
}

ControlTagHandler& nullControlTagHandler() {
  static ControlTagHandler handler;
  return handler;
}

}  // namespace lumora
