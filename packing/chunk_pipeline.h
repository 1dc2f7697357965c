// The entries' files read in chunks in their order, deflated by worker threads (chunk_deflate.h)
// and handed back in the same order, so that the package comes out as one thread would write
// it. Memory stays bounded: only a few chunks per worker are between reading and taking.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "packing/writer.h"

namespace sdf::tools {

struct TChunk {
  std::size_t Entry = 0;      // index into the entries
  std::int64_t EntrySize = 0;
  bool First = false, Last = false;
  std::vector<std::uint8_t> Data;        // the source bytes
  std::vector<std::uint8_t> Dictionary;  // up to 32 KiB just before them
  // Set by the taker when the entry is to be stored after all: its later chunks are skipped.
  std::shared_ptr<std::atomic<bool>> EntryDropped;

  // The worker's part; nothing of it at level 0, where every entry is stored.
  bool Incompressible = false;  // a one-chunk entry not worth deflating: Deflated stays empty
  std::vector<std::uint8_t> Deflated;
  std::uint32_t Adler = 1;      // of Data
};

struct TCompression {
  int Level = kDefaultLevel;  // 0: store every entry
  int Threads = 1;  // 0: deflated on the calling thread, for a host without threads (the browser)
};

// Calls take for every chunk of every entry, in order (an empty file gives one empty chunk),
// on the calling thread. Raises what reading, a worker or take raised, after the workers
// stopped.
void PipeChunks(const std::vector<TPackEntry>& entries, const TCompression& compression,
                const std::function<void(TChunk&)>& take);

}  // namespace sdf::tools
