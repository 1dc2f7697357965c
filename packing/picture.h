// The window's picture as sdfpack stores it: a 24-bit BMP file. A sender's PNG, JPEG or BMP is
// fitted into the window's picture box keeping its aspect ratio and padded to the box's size
// in the design's tones, since the window draws a smaller picture unscaled in one corner of the
// box and a larger one stretched out of shape.
#pragma once

#include <cstdint>
#include <string>

#include "package/records.h"

namespace sdf::tools {

constexpr int kPictureBoxWidth = 385;
constexpr int kPictureBoxHeight = 185;

enum class TPictureFit {
  Box,  // shrunk to fit the box where larger, centred and padded to exactly its size
  None  // the pixels as given
};

// fileBytes: a PNG, JPEG or BMP file (transparency laid over the design's tone). Raises
// EPackError naming what for anything else.
std::string StoredPicture(const std::string& fileBytes, const std::string& what, TPictureFit fit,
                          const SdfDesign& design);

// The picture of a package made without one: a quiet gradient of the design's tones with a
// padlock in its link colour, exactly the box's size.
std::string DefaultPicture(const SdfDesign& design);

}  // namespace sdf::tools
