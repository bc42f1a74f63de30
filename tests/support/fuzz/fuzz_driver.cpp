// A short fuzz run without libFuzzer, for the test command: the seed corpus, then mutations of
// it drawn from a fixed seed (byte changes, insertions, deletions, dictionary tokens, copied
// stretches), each handed to the target's LLVMFuzzerTestOneInput. A crash or an abort of the
// target fails the run. The long runs use libFuzzer with the sanitizers (tests/fuzz_long.sh).
//   <target> -runs=N [-dict=FILE] CORPUS_FOLDER...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Weak, so a target that defines no initializer still links; the symbol is then null, which main()
// tests before the call.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened yields empty bytes, not an error.
Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// libFuzzer's dictionary format: one "token" per line, \xNN and \" escapes; # comments.
std::vector<Bytes> readDictionary(const std::filesystem::path& path) {
  std::vector<Bytes> tokens;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const auto open = line.find('"');
    const auto close = line.rfind('"');
    // The token lies between the first and the last quote, so a name in front is ignored: kw="ab"
    // gives ab. With a single quote, open equals close and the line is skipped.
    if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) continue;
    Bytes token;
    for (std::size_t i = open + 1; i < close; ++i) {
      // Both hex digits must come before the closing quote. For \x41 the digits are at i + 2 and i
      // + 3, and adding 3 plus the loop's own step moves past all four characters. A cut-off \x4
      // at the end falls to the next branch and gives the plain characters x and 4.
      if (line[i] == '\\' && i + 1 < close && line[i + 1] == 'x' && i + 3 < close) {
        token.push_back(static_cast<uint8_t>(std::stoi(line.substr(i + 2, 2), nullptr, 16)));
        i += 3;
      } else if (line[i] == '\\' && i + 1 < close) {
        token.push_back(static_cast<uint8_t>(line[++i]));
      } else {
        token.push_back(static_cast<uint8_t>(line[i]));
      }
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

// Applies one to four random changes, each to the result of the one before. The input is taken by
// value, so the corpus stays as it was; the corpus must not be empty.
Bytes mutate(Bytes input, const std::vector<Bytes>& tokens, const std::vector<Bytes>& corpus,
             std::mt19937& random) {
  const int changes = 1 + static_cast<int>(random() % 4);
  for (int change = 0; change < changes; ++change) {
    // The position may be the end itself: for three bytes it is 0 to 3. Insertions at 3 append,
    // while overwriting and erasing have nothing there and skip it.
    const std::size_t at = input.empty() ? 0 : random() % (input.size() + 1);
    switch (random() % 6) {
      case 0:
        if (at < input.size()) input[at] = static_cast<uint8_t>(random());
        break;
      case 1:
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at),
                     static_cast<uint8_t>(random()));
        break;
      case 2:
        // Erases one to eight bytes, clipped to the end: with five bytes, position 3 and a drawn
        // length of 7, the range stops at 5 and two bytes go.
        if (at < input.size())
          input.erase(input.begin() + static_cast<std::ptrdiff_t>(at),
                      input.begin() + static_cast<std::ptrdiff_t>(
                                          std::min(input.size(), at + 1 + random() % 8)));
        break;
      case 3:
        if (!tokens.empty()) {
          const Bytes& token = tokens[random() % tokens.size()];
          input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), token.begin(), token.end());
        }
        break;
      case 4: {
        const Bytes& other = corpus[random() % corpus.size()];
        if (other.empty()) break;
        const std::size_t from = random() % other.size();
        // At most 64 bytes, and never past the end of the other seed.
        const std::size_t length = std::min<std::size_t>(other.size() - from, 1 + random() % 64);
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at),
                     other.begin() + static_cast<std::ptrdiff_t>(from),
                     other.begin() + static_cast<std::ptrdiff_t>(from + length));
        break;
      }
      default:
        // Cuts the input down to its first bytes; position 0 empties it.
        input.resize(at);
        break;
    }
  }
  // The cap holds for mutated inputs only; main() runs the seeds at their full length.
  if (input.size() > 4096) input.resize(4096);
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  long runs = 3000;
  std::vector<Bytes> tokens;
  std::vector<Bytes> corpus;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("-runs=", 0) == 0) {
      runs = std::stol(argument.substr(6));
    } else if (argument.rfind("-dict=", 0) == 0) {
      tokens = readDictionary(argument.substr(6));
    } else if (std::filesystem::is_directory(argument)) {
      // Files directly in the folder become seeds; subfolders are not entered.
      for (const auto& entry : std::filesystem::directory_iterator(argument))
        if (entry.is_regular_file()) corpus.push_back(readFile(entry.path()));
    }
  }
  // Seeds are picked by a remainder of corpus.size(), so a run without seeds needs this one empty
  // input to avoid dividing by zero.
  if (corpus.empty()) corpus.push_back({});
  for (const Bytes& seed : corpus) LLVMFuzzerTestOneInput(seed.data(), seed.size());
  std::mt19937 random(20260115);
  for (long run = 0; run < runs; ++run) {
    // Each run starts from a seed as loaded; mutated inputs are not added to the corpus.
    const Bytes input = mutate(corpus[random() % corpus.size()], tokens, corpus, random);
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("Done %ld runs over %zu seeds\n", runs, corpus.size());
  return 0;
}
