/*
 * Feeds a movie to level 0 in kMovieFeedBlock pieces, stopping early if the player asks to quit,
 * and then ends the data. Bytes recognized as an image are wrapped in a movie first, and the raw
 * bytes are kept when wrapping returns nothing.
 */
#include "host/movie_feed.h"

#include <vector>

#include "core/movie/image_movie.h"
#include "core/movie/load_content.h"
#include "core/player/player.h"

namespace lumora {

void feedLevel0(Player& player, const uint8_t* data, size_t size) {
  std::vector<uint8_t> wrapped;
  if (recognizeContent(data, size, true) == LoadContent::Image) {
    wrapped = wrapImageInMovie(data, size, 7);
    if (!wrapped.empty()) {
      data = wrapped.data();
      size = wrapped.size();
    }
  }
  Movie& movie = player.level0();
  for (size_t at = 0; at < size && !player.quitRequested(); at += kMovieFeedBlock) {
    size_t n = size - at < kMovieFeedBlock ? size - at : kMovieFeedBlock;
    player.pushData(movie, data + at, n);
  }
  player.endOfData(movie);
}

}  // namespace lumora
