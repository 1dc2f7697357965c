#include "tests/support/temp_folder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <list>
#include <random>
#include <stdexcept>
#include <system_error>

#include "os/native_path.h"

namespace fs = std::filesystem;

namespace sdf::test {
namespace {

const char* const kTempVariables[] = {"TMPDIR", "TMP", "TEMP"};

// putenv keeps the pointer it is given, so the texts live until the process ends.
void Put(const std::string& assignment) {
  static std::list<std::string> texts;
  texts.push_back(assignment);
  putenv(&texts.back()[0]);
}

}  // namespace

TempFolder::TempFolder(const std::string& prefix) {
  // Random names keep parallel test processes (ctest -j) out of each other's way.
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        fs::temp_directory_path() / (prefix + "_" + std::to_string(random() % 100000000));
    std::error_code error;
    if (fs::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TempFolder::ProgramPath(const std::string& name) const {
  // Appended as bytes: a path object would read a Windows-1252 name as another encoding.
  return ProgramPathOf(path_) + "\\" + name;
}

std::string ProgramPathOf(const fs::path& path) {
  std::string text;
  if (!os::ProgramPathOfNative(path.u8string(), text)) {
    throw std::runtime_error("no program path for " + path.u8string());
  }
  return text;
}

std::string ReadContents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteContents(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void PointTempVariablesAt(const fs::path& folder) {
  for (const char* name : kTempVariables) Put(std::string(name) + "=" + folder.string());
}

ScopedTempFolder::ScopedTempFolder(const fs::path& folder, bool create) {
  if (create) fs::create_directories(folder);
  for (const char* name : kTempVariables) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old != nullptr, old ? old : ""});
  }
  PointTempVariablesAt(folder);
}

ScopedTempFolder::~ScopedTempFolder() {
  for (const auto& variable : saved_) {
    Put(variable.Name + "=" + variable.Value);
    // "NAME=" removes the variable on Windows; a bare "NAME" removes it on POSIX (and is
    // refused harmlessly on Windows).
    if (!variable.WasSet) Put(variable.Name);
  }
}

}  // namespace sdf::test
