#include "packing/chunk_pipeline.h"

#include <deque>
#include <mutex>

#include "common/ordered_jobs.h"
#include "packing/chunk_deflate.h"
#include "packing/source_file.h"

namespace sdf::tools {

namespace {

// Deflaters handed from chunk to chunk, at most one per worker.
class TDeflaterPool {
 public:
  explicit TDeflaterPool(int level) : level_(level) {}
  std::unique_ptr<TChunkDeflater> Take() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!idle_.empty()) {
        std::unique_ptr<TChunkDeflater> deflater = std::move(idle_.back());
        idle_.pop_back();
        return deflater;
      }
    }
    return std::make_unique<TChunkDeflater>(level_);
  }
  void Give(std::unique_ptr<TChunkDeflater> deflater) {
    std::lock_guard<std::mutex> lock(mutex_);
    idle_.push_back(std::move(deflater));
  }

 private:
  const int level_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<TChunkDeflater>> idle_;
};

void Deflate(TChunk& chunk, TDeflaterPool& pool) {
  if (chunk.Data.empty() || chunk.EntryDropped->load()) return;
  std::unique_ptr<TChunkDeflater> deflater = pool.Take();
  const bool incompressible = deflater->LooksIncompressible(chunk.Data.data(), chunk.Data.size());
  if (incompressible && chunk.First && chunk.Last) {
    chunk.Incompressible = true;  // stored as it is, decided before any deflating
  } else {
    // Within a larger entry such a chunk goes into stored blocks: the rest may still shrink.
    deflater->Deflate(chunk.Dictionary.data(), chunk.Dictionary.size(), chunk.Data.data(),
                      chunk.Data.size(), chunk.Last, incompressible, chunk.Deflated);
    chunk.Adler = static_cast<std::uint32_t>(
        adler32(1, chunk.Data.data(), static_cast<uInt>(chunk.Data.size())));
  }
  pool.Give(std::move(deflater));
}

}  // namespace

void PipeChunks(const std::vector<TPackEntry>& entries, const TCompression& compression,
                const std::function<void(TChunk&)>& take) {
  const bool here = compression.Threads < 1;  // no worker: deflated on this thread
  const int threads = here ? 1 : compression.Threads;
  const std::size_t window = static_cast<std::size_t>(threads) * 2 + 2;
  const bool deflating = compression.Level != 0;
  const bool working = deflating && !here;
  TDeflaterPool pool(compression.Level);
  // Small files travel in batches of about a chunk: a job per file would cost the workers more
  // in waking each other than in deflating.
  using TBatch = std::vector<std::shared_ptr<TChunk>>;
  std::deque<std::shared_ptr<TBatch>> order;  // given to the workers, not yet taken
  auto batch = std::make_shared<TBatch>();
  std::size_t batchBytes = 0;
  TOrderedJobs jobs(working ? threads : 0, static_cast<std::int64_t>(window * 2 * kDeflateChunk),
                    static_cast<int>(window));

  auto takeOldest = [&](bool wait) {
    if (order.empty()) return false;
    if (working) {
      std::exception_ptr error;
      if (!jobs.TakeOldest(wait, error)) return false;
      if (error) std::rethrow_exception(error);
    }
    const std::shared_ptr<TBatch> oldest = std::move(order.front());
    order.pop_front();
    for (const std::shared_ptr<TChunk>& chunk : *oldest) take(*chunk);
    return true;
  };
  auto submit = [&] {
    if (batch->empty()) return;
    while (order.size() >= window) takeOldest(true);
    order.push_back(batch);
    if (deflating && here) {
      for (const std::shared_ptr<TChunk>& chunk : *batch) Deflate(*chunk, pool);
    } else if (working) {
      jobs.Submit(
          [batch, &pool] {
            for (const std::shared_ptr<TChunk>& chunk : *batch) Deflate(*chunk, pool);
          },
          static_cast<std::int64_t>(batchBytes));
    }
    batch = std::make_shared<TBatch>();
    batchBytes = 0;
    while (takeOldest(false)) {
    }
  };

  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::int64_t size = SizeOf(entries[i].Source);
    auto dropped = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<TSource> source;
    if (size > 0) source = std::make_unique<TSource>(entries[i].Source, size);
    std::vector<std::uint8_t> tail;  // the end of the chunk before, the next one's dictionary
    bool first = true, last = false;
    while (!last) {
      auto chunk = std::make_shared<TChunk>();
      chunk->Entry = i;
      chunk->EntrySize = size;
      chunk->EntryDropped = dropped;
      chunk->First = first;
      if (source) source->Read(chunk->Data, kDeflateChunk);
      last = chunk->Last = !source || source->Done() == size;
      if (!first) chunk->Dictionary = std::move(tail);
      if (!last) {  // a whole chunk, longer than the dictionary
        const std::vector<std::uint8_t>& data = chunk->Data;
        tail.assign(data.end() - static_cast<std::ptrdiff_t>(kDeflateDictionary), data.end());
      } else if (source) {
        std::vector<std::uint8_t> more;
        source->Read(more, 1);  // raises when the file grew
      }
      first = false;
      batchBytes += chunk->Data.size();
      batch->push_back(std::move(chunk));
      if (batchBytes >= kDeflateChunk) submit();
    }
  }
  submit();
  while (takeOldest(true)) {
  }
}

}  // namespace sdf::tools
