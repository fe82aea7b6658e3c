// Program entry of the lumora executable. The command-line contract lives in
// the host; until the player core lands this only reports usage.
#include <cstdio>

int main(int argc, char** argv) {
  std::fprintf(stderr, "usage: lumora [options] [MOVIE|URL]\n");
  return 1;
}
