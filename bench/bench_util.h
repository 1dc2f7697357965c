// Shared pieces of the benchmarks: timing in turns, the summary of a set of runs, fast filler
// data.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace bench {

// Seconds of one call.
template <class F>
double TimeOnce(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

// Every contender runs once per round, the first of a round moving on by one each time, so
// that a busy moment of the shared machine or a warm cache hits all of them alike. The times
// of contender i are in the i-th list.
inline std::vector<std::vector<double>> Turns(int rounds,
                                              const std::vector<std::function<void()>>& work) {
  std::vector<std::vector<double>> seconds(work.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < work.size(); ++k) {
      const std::size_t i = (k + static_cast<std::size_t>(round)) % work.size();
      seconds[i].push_back(TimeOnce(work[i]));
    }
  }
  return seconds;
}

// xorshift64*: random enough for cipher text and cheap enough for hundreds of MiB.
inline void FillRandom(std::uint8_t* p, std::size_t n, std::uint64_t seed) {
  std::uint64_t x = seed | 1;
  for (std::size_t i = 0; i < n; ++i) {
    if (i % 8 == 0) {
      x ^= x >> 12;
      x ^= x << 25;
      x ^= x >> 27;
    }
    p[i] = static_cast<std::uint8_t>((x * 0x2545F4914F6CDD1DULL) >> (8 * (i % 8)));
  }
}

// One result line for bench/run: a name and every run's seconds, in the order they ran;
// the script takes the median and the spread.
inline void Report(const char* name, const std::vector<double>& seconds) {
  std::printf("%s", name);
  for (const double s : seconds) std::printf(" %.6f", s);
  std::printf("\n");
}

constexpr std::size_t kMiB = 1024 * 1024;
// Rounds of turns: SDF_BENCH_RUNS, 7 when unset.
inline int Rounds() {
  const char* value = std::getenv("SDF_BENCH_RUNS");
  const int rounds = value != nullptr ? std::atoi(value) : 0;
  return rounds > 0 ? rounds : 7;
}

}  // namespace bench
