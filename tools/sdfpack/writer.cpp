#include "tools/sdfpack/writer.h"

#include <openssl/evp.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>

#include "crypto/aes.h"
#include "crypto/password.h"
#include "tools/sdfpack/signing.h"

namespace sdf::tools {

namespace {

constexpr std::int64_t kMaxSize = std::numeric_limits<std::int32_t>::max();

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) throw EPackError("cannot read " + path.string() + ": " + error.message());
  if (size > static_cast<std::uintmax_t>(kMaxSize)) {
    throw EPackError(path.string() + " is over the format's 2 GiB limit");
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!in || !in.read(&bytes[0], static_cast<std::streamsize>(size))) {
    throw EPackError("cannot read " + path.string());
  }
  return bytes;
}

// The output file, removed again unless Keep() is called.
class TOutput {
 public:
  explicit TOutput(const std::filesystem::path& path) : path_(path), out_(path, std::ios::binary) {
    if (!out_) throw EPackError("cannot create " + path.string());
  }
  ~TOutput() {
    if (!kept_) {
      out_.close();
      std::error_code ignored;
      std::filesystem::remove(path_, ignored);
    }
  }
  void Write(const std::string& bytes) {
    written_ += static_cast<std::int64_t>(bytes.size());
    if (written_ > kMaxSize) throw EPackError("the package file would be over 2 GiB");
    if (!out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
      throw EPackError("cannot write " + path_.string());
    }
  }
  void Keep() {
    out_.close();
    if (!out_) throw EPackError("cannot write " + path_.string());
    kept_ = true;
  }
  std::int64_t Written() const { return written_; }

 private:
  std::filesystem::path path_;
  std::ofstream out_;
  std::int64_t written_ = 0;
  bool kept_ = false;
};

}  // namespace

std::string EncryptBlocks(const std::string& plain, const std::string& decodedPassword) {
  const AesKey256 key = MakeAesKey(decodedPassword);
  const unsigned char iv[16] = {};
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  std::string out(plain.size() + 16, '\0');
  int length = 0;
  int last = 0;
  auto* data = reinterpret_cast<unsigned char*>(&out[0]);
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
      EVP_EncryptUpdate(ctx.get(), data, &length,
                        reinterpret_cast<const unsigned char*>(plain.data()),
                        static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), data + length, &last) != 1) {
    throw EPackError("encryption failed");
  }
  out.resize(static_cast<std::size_t>(length + last));
  return out;
}

TPackSummary WritePackage(TPackJob& job) {
  TPackSummary summary;
  const std::string decryptor = WithoutSignature(ReadWholeFile(job.Decryptor));
  TOutput output(job.Output);
  output.Write(decryptor);
  if (job.AlignForSigning) {
    output.Write(std::string(
        SigningFiller(decryptor.size(), job.Entries.size(), EncodeTrailer(job.Trailer).size()), '\0'));
  }

  std::string count(4, '\0');
  WriteLe32(reinterpret_cast<std::uint8_t*>(&count[0]),
            static_cast<std::int32_t>(job.Entries.size()));
  output.Write(count);
  std::int64_t bodySize = 4;
  for (const TPackEntry& entry : job.Entries) {
    const std::string contents = ReadWholeFile(entry.Source);
    std::string data = ZlibCompress(contents);
    // Only the sizes tell packed from plain: data no shorter than the file is stored plain.
    const bool packed = data.size() < contents.size();
    if (!packed) data = contents;
    summary.PackedEntries += packed ? 1 : 0;

    SdfEntryHeader header;
    header.PackedSize = static_cast<std::int32_t>(data.size());
    header.UnpackedSize = static_cast<std::int32_t>(contents.size());
    header.RunAfterExtract = entry.RunAfterExtract ? 1 : 0;
    data.resize(static_cast<std::size_t>(RoundUpToBlock(static_cast<std::int64_t>(data.size()))),
                '\0');
    header.StoredSize = static_cast<std::int32_t>(data.size());

    const std::string prefix =
        EncodeEntryPrefix(header, EncryptBlocks(NameBlockPlain(entry.StoredName), job.DecodedPassword));
    bodySize += static_cast<std::int64_t>(prefix.size()) + header.StoredSize;
    if (bodySize > kMaxSize) throw EPackError("the body would be over the 32-bit body size");
    output.Write(prefix);
    output.Write(EncryptBlocks(data, job.DecodedPassword));
  }

  job.Trailer.BodySize = static_cast<std::int32_t>(bodySize);
  job.Trailer.Digest = ComputePasswordDigest(job.DecodedPassword);
  output.Write(EncodeTrailer(job.Trailer));
  if (job.AlignForSigning && output.Written() % 8 != 0) {
    throw EPackError("the file to sign does not end on an 8-byte boundary");
  }
  summary.BodySize = bodySize;
  summary.FileSize = output.Written();
  output.Keep();
  return summary;
}

}  // namespace sdf::tools
