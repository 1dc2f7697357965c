// ISA-L's streaming inflation, first in the Linux build: about three times as fast as zlib's
// on packages (bench/run), with the same flat memory (one 32 KiB window and its tables).
#include <isa-l/igzip_lib.h>

#include "streams/inflater.h"

namespace sdf {
namespace {

class TIsalInflater : public TInflater {
 public:
  TIsalInflater() { Reset(); }

  Step Inflate(const std::uint8_t*& in, std::uint32_t& inLeft, std::uint8_t*& out,
               std::uint32_t& outLeft) override {
    state_.next_in = const_cast<std::uint8_t*>(in);
    state_.avail_in = inLeft;
    state_.next_out = out;
    state_.avail_out = outLeft;
    const int result = isal_inflate(&state_);
    const bool moved = state_.avail_in != inLeft || state_.avail_out != outLeft;
    in = state_.next_in;
    inLeft = state_.avail_in;
    out = state_.next_out;
    outLeft = state_.avail_out;
    // ISAL_NEED_DICT is positive: a preset dictionary is no part of a package either.
    if (result != ISAL_DECOMP_OK) return Step::Damaged;
    // With ISAL_ZLIB the checksum has been checked once the block state is FINISH.
    if (state_.block_state == ISAL_BLOCK_FINISH) return Step::Ended;
    return moved ? Step::Moved : Step::Stalled;
  }

  bool Reset() override {
    isal_inflate_init(&state_);
    state_.crc_flag = ISAL_ZLIB;
    return true;
  }
  std::uint64_t TotalOut() const override { return state_.total_out; }

 private:
  inflate_state state_{};
};

std::unique_ptr<TInflater> MakeIsalInflater() { return std::make_unique<TIsalInflater>(); }

}  // namespace

const std::vector<TInflaterEngine>& InflaterEngines() {
  static const std::vector<TInflaterEngine> engines{{"isal", &MakeIsalInflater},
                                                    {"zlib", &MakeZlibInflater}};
  return engines;
}

}  // namespace sdf
