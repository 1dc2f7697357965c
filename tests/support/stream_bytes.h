// Bytes in and out of memory streams, and reproducible test data, for the stream tests.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "streams/stream.h"

namespace sdf::test {

// Replaces what stream holds by bytes, with the position back at 0.
inline void LoadStream(TMemoryStream& stream, const std::string& bytes) {
  stream.Empty();
  stream.WriteBlock(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  stream.SetPosition(0);
}

// The stream's whole block, whatever its position.
inline std::string StreamBytes(const TCustomMemoryStream& stream, std::int32_t size) {
  const auto* memory = static_cast<const char*>(stream.Memory());
  return memory != nullptr ? std::string(memory, static_cast<std::size_t>(size)) : std::string();
}

inline std::string StreamBytes(TMemoryStream& stream) { return StreamBytes(stream, stream.Size()); }

// Incompressible bytes, the same for the same seed.
inline std::string RandomBytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 engine(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(engine() & 0xFF);
  return out;
}

// Compressible text of exactly n bytes.
inline std::string TextBytes(std::size_t n) {
  std::string out;
  out.reserve(n + 32);
  for (int line = 0; out.size() < n; ++line) out += "line " + std::to_string(line) + " of text\n";
  out.resize(n);
  return out;
}

}  // namespace sdf::test
