// zlib's inflation; inflate checks the Adler-32 checksum before it reports the end.
#include <zlib.h>

#include "streams/inflater.h"

namespace sdf {
namespace {

class TZlibInflater : public TInflater {
 public:
  TZlibInflater() {
    started_ = inflateInit_(&z_, ZLIB_VERSION, static_cast<int>(sizeof(z_stream))) == Z_OK;
  }
  ~TZlibInflater() override {
    if (started_) inflateEnd(&z_);
  }
  bool Started() const { return started_; }

  Step Inflate(const std::uint8_t*& in, std::uint32_t& inLeft, std::uint8_t*& out,
               std::uint32_t& outLeft) override {
    z_.next_in = const_cast<Bytef*>(in);
    z_.avail_in = inLeft;
    z_.next_out = out;
    z_.avail_out = outLeft;
    const int result = inflate(&z_, Z_NO_FLUSH);
    in = z_.next_in;
    inLeft = z_.avail_in;
    out = z_.next_out;
    outLeft = z_.avail_out;
    // Z_NEED_DICT would repeat forever: a preset dictionary is no part of a package.
    switch (result) {
      case Z_OK: return Step::Moved;
      case Z_STREAM_END: return Step::Ended;
      case Z_BUF_ERROR: return Step::Stalled;
      default: return Step::Damaged;
    }
  }

  bool Reset() override { return inflateReset(&z_) == Z_OK; }
  std::uint64_t TotalOut() const override { return z_.total_out; }

 private:
  z_stream z_{};
  bool started_ = false;
};

}  // namespace

std::unique_ptr<TInflater> MakeZlibInflater() {
  auto inflater = std::make_unique<TZlibInflater>();
  if (!inflater->Started()) return nullptr;
  return inflater;
}

}  // namespace sdf
