// What the tests of sdfpack and sdfx share: running a tool as a user does, in a fresh folder,
// and reading back what sdfpack wrote through the library readers.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "crypto/password.h"
#include "package/body.h"
#include "package/trailer.h"
#include "package/writer.h"
#include "tests/support/decryptor_image.h"
#include "tests/support/package_builder.h"
#include "tests/support/stream_bytes.h"
#include "tests/support/temp_folder.h"

namespace sdf::test {

namespace fs = std::filesystem;

// Strong enough for sdfpack; a test that needs a weak one says --weak-password.
inline const std::string kPassword = "pack-Maple-Orbit-27-Spruce";

struct ToolResult {
  int Code = -1;
  std::string Out, Err;
};

inline void Spill(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  test::WriteContents(path, bytes);
}

struct Entry {
  std::string Name;
  SdfEntryHeader Header;
  std::string Contents;
  std::size_t NameBlockSize = 0;
};

// What the library readers make of a package file.
struct Read {
  bool Magic = false, InstallMode = false;
  SdfDesign Design = InitialDesign();
  std::string Picture, RichText, LinkUrl, LinkCaption;
  std::optional<std::string> Notice;
  std::int32_t RichTextTail = 0, NoticeTail = 0;
  bool DigestMatches = false;
  std::vector<Entry> Entries;
};

// walkAnyway: decode the entries even when the digest does not match.
inline Read ReadPackage(const fs::path& file, const std::string& decodedPassword,
                 bool walkAnyway = false) {
  auto stream = test::MemoryStreamOf(test::ReadContents(file));
  TTrailerReader t(*stream);
  Read r;
  r.Magic = t.CheckMagic();
  r.InstallMode = t.InstallMode();
  t.ReadDesign(r.Design);
  r.Picture = t.ReadPicture();
  r.RichText = t.ReadRichText();
  t.ReadLinkUrl(r.LinkUrl);
  t.ReadLinkCaption(r.LinkCaption);
  r.Notice = t.ReadNotice();
  r.RichTextTail = t.RichTextTail();
  r.NoticeTail = t.NoticeTail();
  r.DigestMatches = t.PasswordDigestMatches(ComputePasswordDigest(decodedPassword));
  if (!r.DigestMatches && !walkAnyway) return r;
  TBodyReader body(*stream, t.BodySizePosition());
  const AesKey256 key = MakeAesKey(decodedPassword);
  TBodyEntry be;
  while (body.NextEntry(be)) {
    Entry e{DecodeEntryName(be.NameBlock, key), be.Header, {}, be.NameBlock.size()};
    TMemoryStream sink;
    DecodeEntryContents(*stream, be.Header, key, sink);
    e.Contents = test::StreamBytes(sink);
    r.Entries.push_back(e);
  }
  return r;
}

class ToolTest : public ::testing::Test {
 protected:
  fs::path Dir() const { return temp_.Path(); }

  ToolResult Run(const std::string& tool, const std::string& args) const {
    const fs::path bin = fs::path(SDF_BINARY_DIR) / "tools" / tool / tool;
    const std::string line = "cd '" + Dir().string() + "' && '" + bin.string() + "' " + args +
                             " </dev/null >out.txt 2>err.txt";
    ToolResult r;
    const int status = std::system(line.c_str());
    r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.Out = test::ReadContents(Dir() / "out.txt");
    r.Err = test::ReadContents(Dir() / "err.txt");
    return r;
  }

  // Packs with the typed password text into out.sdf, replacing the last test's; returns
  // sdfpack's result.
  ToolResult Pack(const std::string& typedPassword, const std::string& args) {
    Spill(Dir() / "stub.exe", test::DecryptorImage());
    Spill(Dir() / "pw.txt", typedPassword + "\n");
    return Run("sdfpack", "--decryptor stub.exe -o out.sdf --overwrite --password-file pw.txt " + args);
  }

  ToolResult Sdfx(const std::string& command, const std::string& typedPassword,
                  const std::string& file = "out.sdf") {
    Spill(Dir() / "try.txt", typedPassword + "\n");
    return Run("sdfx", command + " --password-file try.txt " + file);
  }

  test::TempFolder temp_;
};

}  // namespace sdf::test
