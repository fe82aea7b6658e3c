// Replays saved fuzz inputs through a fuzz target without libFuzzer: each
// argument is a file or a folder of files. Exits 0 when every input ran.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

// Runs saved inputs through the linked fuzz target in place of libFuzzer. main collects every
// argument that is a file and every regular file directly inside an argument that is a folder,
// sorts them, and passes each file's whole contents to LLVMFuzzerTestOneInput through replayFile.
// An argument that does not exist is reported and skipped, not counted. Only a file that cannot be
// opened counts as failed and makes the exit status 1.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool replayFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "replay: cannot open %s\n", path.c_str());
    return false;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    std::error_code error;
    if (!std::filesystem::exists(argv[i], error)) {
      std::printf("replay: %s does not exist yet, nothing to replay there\n", argv[i]);
    } else if (std::filesystem::is_directory(argv[i], error)) {
      for (const auto& entry : std::filesystem::directory_iterator(argv[i], error))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    } else {
      inputs.emplace_back(argv[i]);
    }
  }
  // Sorting fixes the replay order from run to run, whatever order the folder listing gives.
  std::sort(inputs.begin(), inputs.end());
  int failed = 0;
  for (const auto& path : inputs) failed += !replayFile(path);
  std::printf("replayed %zu inputs, %d failed\n", inputs.size() - static_cast<size_t>(failed), failed);
  return failed ? 1 : 0;
}
