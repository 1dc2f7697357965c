// Shared by the extraction tests: program paths of the test's folders, a private temporary
// folder for the run, an observer that records what the engine reported, and a package file
// opened the way the program opens its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "crypto/aes.h"
#include "extract/extraction.h"
#include "os/file.h"
#include "package/body.h"
#include "package/failure.h"
#include "package/package_end.h"
#include "streams/stream.h"
#include "tests/support/builder_entry.h"
#include "tests/support/package_builder.h"
#include "tests/support/temp_folder.h"
#include "tools/sdfx/parallel/parallel_extraction.h"

namespace sdf::test {

namespace fs = std::filesystem;

// Every file and folder under root, relative, with '/' separators, sorted.
inline std::vector<std::string> TreeOf(const fs::path& root) {
  std::vector<std::string> names;
  std::error_code error;
  if (!fs::exists(root, error)) return names;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    names.push_back(item.path().lexically_relative(root).generic_string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class RecordingObserver : public ExtractionObserver {
 public:
  bool CancelRequested() override { return cancel_; }
  void EntryNamed(const std::string& name) override {
    names.push_back(name);
    decompressCalls_ = 0;
    Trace("named");
    if (static_cast<int>(names.size()) == cancelWhileNaming) cancel_ = true;
  }
  void DecryptProgress(std::int32_t done, std::int32_t total) override {
    EXPECT_LE(done, total);
    Trace("decrypt");
  }
  void DecompressProgress(int percent) override {
    if (decompressCalls_++ == 0) {
      EXPECT_EQ(percent, 0) << "an entry's inflation starts at 0";
    } else {
      EXPECT_GE(percent, lastDecompress_);
    }
    EXPECT_LE(percent, 100);
    lastDecompress_ = percent;
    Trace("decompress");
  }
  void OverallProgress(int percent) override {
    overall.push_back(percent);
    Trace("overall");
  }
  void EntryWritten(const std::string& outPath) override {
    written.push_back(outPath);
    Trace("written");
  }

  // The number of the entry (from 1) during which Abbruch is pressed; 0: never.
  int cancelWhileNaming = 0;
  std::vector<std::string> names;
  std::vector<int> overall;
  std::vector<std::string> written;
  // The kinds of events in order, repeats of one kind folded into one.
  std::vector<std::string> trace;

 private:
  void Trace(const char* kind) {
    if (trace.empty() || trace.back() != kind) trace.push_back(kind);
  }
  bool cancel_ = false;
  int decompressCalls_ = 0;
  int lastDecompress_ = 0;
};

// A package file, a destination and a private temporary folder under one test folder.
class ExtractionFixture {
 public:
  ExtractionFixture() : temp_(root_.Path() / "tmp") {}

  const fs::path& Root() const { return root_.Path(); }
  fs::path Dest() const { return root_.Path() / "out"; }
  fs::path PackagePath() const { return root_.Path() / "package.exe"; }
  std::vector<std::string> TempLeftovers() const { return TreeOf(root_.Path() / "tmp"); }

  // package, laid out as layout says, unlocked as the program unlocks it.
  static TUnlockedPackage Unlocked(TStream& package, const PackageLayout& layout,
                                   const std::string& password) {
    const auto noticeTail = static_cast<std::int32_t>(layout.FileSize - layout.BodySizeAt - 24);
    return {BodySizePosition(PackageEnd(package), noticeTail), MakeAesKey(password)};
  }

  // With workers, as sdfx runs it: a first pass over the body, then ExtractAllWithWorkers
  // (streamed).
  ExtractionResult Extract(const PackageBuilder& builder, ExtractionObserver& observer,
                           const ExtractionOptions& options = {}, const fs::path& dest = {},
                           TOrderedJobs* workers = nullptr) {
    PackageLayout layout;
    const std::string file = builder.Build(&layout);
    return ExtractFile(file, layout, builder.Password, observer, options, dest, workers);
  }

  // The same for a package's bytes, as they are (a damaged copy of a built one).
  ExtractionResult ExtractFile(const std::string& file, const PackageLayout& layout,
                               const std::string& password, ExtractionObserver& observer,
                               const ExtractionOptions& options = {}, const fs::path& dest = {},
                               TOrderedJobs* workers = nullptr) {
    WriteContents(PackagePath(), file);
    TFileStream package(ProgramPathOf(PackagePath()), os::AccessRead | os::ShareDenyNone);
    const TUnlockedPackage unlocked = Unlocked(package, layout, password);
    const std::string to = ProgramPathOf(dest.empty() ? Dest() : dest);
    if (workers == nullptr) return ExtractAll(package, unlocked, to, observer, options);
    TBodyReader body(package, unlocked.BodySizePosition);
    const std::vector<TWalkedEntry> entries = WalkBody(body, unlocked.Key);
    return ExtractAllWithWorkers(package, body, entries, unlocked.Key, to, observer, options,
                                 workers);
  }

 private:
  TempFolder root_;
  ScopedTempFolder temp_;
};

// How a run ended: "none", "damaged" (a Damaged failure), or the text of another failure.
template <typename F>
std::string FailureOf(F run) {
  try {
    run();
    return "none";
  } catch (const EFailure& e) {
    return e.Kind() == FailureKind::Damaged ? "damaged" : e.what();
  }
}

// The ways the engine writes an entry, for parameterised tests: streamed with workers must
// leave what streamed alone leaves.
struct EngineMode {
  const char* Name;
  bool UseTempFiles;
  int Workers;  // threads writing small entries; 0: none
};
inline const EngineMode kEngineModes[] = {
    {"TempFiles", true, 0}, {"Streamed", false, 0}, {"StreamedWithWorkers", false, 4}};
inline void PrintTo(const EngineMode& mode, std::ostream* out) { *out << mode.Name; }
inline std::string ModeName(const testing::TestParamInfo<EngineMode>& info) {
  return info.param.Name;
}

}  // namespace sdf::test
