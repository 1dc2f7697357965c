// What a file holds whose end is no package (no magic there), so that a reader can say so: a
// download cut short still starts with the decryptor's program, followed by part of its package.
#pragma once

#include <string>

#include "streams/stream.h"

namespace sdf {

enum class NoPackage {
  NotSdf,      // no SDF file at all: it does not start with the decryptor's program
  Bare,        // the decryptor's program alone (signed or not): it holds no files
  Incomplete,  // the decryptor's program followed by bytes that are no package: cut or damaged
};

// The version information of a program names the SDF decryptor.
bool NamesTheDecryptor(const std::string& versionInfo);

// For a file whose package magic is missing. Leaves the stream anywhere.
NoPackage WhyNoPackage(TStream& file);

}  // namespace sdf
