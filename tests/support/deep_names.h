// Packages whose stored names are many folders deep: a reader that keeps every folder prefix of
// every name needs memory of entries x depth squared for them.
#pragma once

#include <string>

#include "tests/support/package_builder.h"

namespace sdf::test {

// "C:\<top>\d\d\...\f.txt" with levels folders below a top folder of its own.
std::string DeepName(const std::string& top, int levels);

// entries names of levels folders each, every one under a top folder of its own.
void AddDeepNames(PackageBuilder& builder, int entries, int levels);

}  // namespace sdf::test
