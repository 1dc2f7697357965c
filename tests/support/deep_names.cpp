/*
 * Builds names nested many folders deep and fills a package with them.
 */
#include "tests/support/deep_names.h"

namespace sdf::test {

std::string DeepName(const std::string& top, int levels) {
  std::string name = "C:\\" + top;
  // Two characters per level and six for the file name: C:\7\d\d\f.txt has two levels.
  name.reserve(name.size() + 2 * static_cast<std::size_t>(levels) + 6);
  for (int level = 0; level < levels; ++level) name += "\\d";
  return name + "\\f.txt";
}

void AddDeepNames(PackageBuilder& builder, int entries, int levels) {
  for (int i = 0; i < entries; ++i) builder.Add({DeepName(std::to_string(i), levels), "x", false, false, {}});
}

}  // namespace sdf::test
