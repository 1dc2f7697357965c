// Shared pieces of the benchmarks: best-of timing and fast filler data.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace bench {

// Best of runs, in seconds: the least disturbed run is the closest to the code's own cost.
template <class F>
double BestOf(int runs, F&& work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  return best;
}

// Best of runs for two contenders taking turns, so that a busy moment of the machine hits
// both alike.
template <class A, class B>
void BestOfTurns(int runs, A&& a, B&& b, double& bestA, double& bestB) {
  bestA = bestB = 1e300;
  for (int i = 0; i < runs; ++i) {
    bestA = std::min(bestA, BestOf(1, a));
    bestB = std::min(bestB, BestOf(1, b));
  }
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

// One result line for bench/run: a name and seconds.
inline void Report(const char* name, double seconds) { std::printf("%s %.6f\n", name, seconds); }

constexpr std::size_t kMiB = 1024 * 1024;
constexpr int kRuns = 7;

}  // namespace bench
