#pragma once
// Feeding a whole movie to level 0 as the loader of a file does: blocks of
// at most 1024 bytes through pushData, then the end of the data. An image
// opened as the movie plays as the movie made around it.
#include <cstddef>
#include <cstdint>

namespace lumora {

class Player;

constexpr size_t kMovieFeedBlock = 1024;

void feedLevel0(Player& player, const uint8_t* data, size_t size);

}  // namespace lumora
