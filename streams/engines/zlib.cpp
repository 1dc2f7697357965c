// A build with zlib alone (the decryptor's).
#include "streams/inflater.h"

namespace sdf {

const std::vector<TInflaterEngine>& InflaterEngines() {
  static const std::vector<TInflaterEngine> engines{{"zlib", &MakeZlibInflater}};
  return engines;
}

}  // namespace sdf
