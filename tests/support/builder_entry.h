// An entry for the package builder from its parts, for the extraction and flow tests.
#pragma once

#include <string>
#include <utility>

#include "tests/support/package_builder.h"

namespace sdf::test {

inline BuilderEntry Entry(std::string name, std::string contents, bool packed = false,
                          bool runAfterExtract = false) {
  BuilderEntry entry;
  entry.Name = std::move(name);
  entry.Contents = std::move(contents);
  entry.Packed = packed;
  entry.RunAfterExtract = runAfterExtract;
  return entry;
}

}  // namespace sdf::test
