// File-to-file decryption through DecryptFileStream; bench/run times cp on the same file.
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "crypto/decrypt.h"
#include "os/file.h"
#include "streams/stream.h"

namespace bench {

int RunMakeFile(const std::string& path, std::size_t mib) {
  std::vector<std::uint8_t> data(mib * kMiB);
  FillRandom(data.data(), data.size(), 0xF11E);
  sdf::TFileStream file(path, os::ModeCreate);
  return file.WriteBlock(data.data(), static_cast<std::int32_t>(data.size())) ==
                 static_cast<std::int32_t>(data.size())
             ? 0
             : 1;
}

// One timed run into a new file, as cp gets it; bench/run takes turns with cp and keeps the best.
int RunDecryptFile(const std::string& from, const std::string& to) {
  const sdf::AesKey256 key = sdf::MakeAesKey("bench password");
  std::filesystem::remove(to);
  bool ok = false;
  const double seconds = BestOf(1, [&] {
    sdf::TFileStream source(from, os::AccessRead | os::ShareDenyNone);
    sdf::TFileStream dest(to, os::ModeCreate);
    std::int32_t total = 0;
    ok = sdf::DecryptFileStream(source, dest, key, total, {});
  });
  if (!ok) return 1;
  Report("decrypt-file", seconds);
  return 0;
}

}  // namespace bench
