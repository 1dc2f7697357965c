// The benchmark's inputs: one large file, half random and half text, and a tree of small
// files of both kinds. Deterministic, so that every run measures the same bytes.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_util.h"

namespace bench {
namespace {

// Text that deflates about as well as prose: words drawn at random, numbers, line breaks.
std::string MakeText(std::size_t size, std::uint64_t seed) {
  // The list holds exactly 32 words to match r % 32 below; change both together.
  static const char* const kWords[] = {
      "the",     "package", "folder",  "window",  "password", "stream", "entry",  "of",
      "and",     "to",      "file",    "written", "under",    "each",   "name",   "bytes",
      "decrypt", "inflate", "progress", "status", "user",     "a",      "is",     "run",
      "setup",   "message", "temporary", "safe",  "drive",    "root",   "table",  "text"};
  std::string text;
  // One pass adds at most 16 bytes (a nine-letter word, a space, five digits, a separator), so the
  // slack rules out a reallocation.
  text.reserve(size + 128);
  // The lowest bit is forced on because xorshift never leaves a zero state. Seeds 12 and 13
  // therefore give the same text.
  std::uint64_t x = seed | 1;
  while (text.size() < size) {
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    const std::uint64_t r = x * 0x2545F4914F6CDD1DULL;
    text += kWords[r % 32];
    if (r % 11 == 0) text += " " + std::to_string((r >> 20) % 100000);
    text += (r >> 8) % 13 == 0 ? "\n" : " ";
  }
  // The last pass can overshoot, so the text is cut to size, perhaps in mid-word.
  text.resize(size);
  return text;
}

std::string MakeRandom(std::size_t size, std::uint64_t seed) {
  std::string bytes(size, '\0');
  FillRandom(reinterpret_cast<std::uint8_t*>(&bytes[0]), size, seed);
  return bytes;
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int RunMakeMixed(const std::string& path, std::size_t mib) {
  const std::size_t half = mib * kMiB / 2;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // Both halves are in memory together, so the call needs about mib MiB before it writes.
  for (const std::string& part : {MakeRandom(half, 11), MakeText(half, 12)}) {
    out.write(part.data(), static_cast<std::streamsize>(part.size()));
  }
  // A failed open shows up here as well, since writes to a failed stream leave it failed.
  return out ? 0 : 1;
}

int RunMakeSmall(const std::string& folder, int count) {
  std::uint64_t x = 0x9E3779B97F4A7C15ULL;
  for (int i = 0; i < count; ++i) {
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    // The remainder runs from 0 to 64512, so sizes run from 1024 to 65536 bytes inclusive.
    const std::size_t size = 1024 + (x * 0x2545F4914F6CDD1DULL) % (63 * 1024 + 1);
    // A folder takes 100 files: number 250 is text and becomes d2/f250.txt.
    const auto dir = std::filesystem::path(folder) / ("d" + std::to_string(i / 100));
    std::filesystem::create_directories(dir);
    // The current state doubles as the seed, so the contents vary from file to file yet repeat in
    // the next run.
    const std::string bytes = i % 2 == 0 ? MakeText(size, x) : MakeRandom(size, x);
    if (!WriteFile(dir / ("f" + std::to_string(i) + (i % 2 == 0 ? ".txt" : ".bin")), bytes)) {
      return 1;
    }
  }
  return 0;
}

}  // namespace bench
