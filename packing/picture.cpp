/*
 * Turns a sender's picture, or the lack of one, into the bytes of a 24-bit BMP file. StoredPicture
 * decodes the file over the design's first gradient colour, fits the result to the box when asked
 * and serialises it. DefaultPicture paints a gradient and a padlock into an image of the box's
 * size and serialises that the same way. The steps hand on a TImage, whose rows stay top-down
 * until BmpFile writes them in reverse.
 */
#include "packing/picture.h"

#include <stb_image.h>
#include <stb_image_resize.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "packing/pack_error.h"

namespace sdf::tools {
namespace {

// Pixels from the top row down, three bytes each: red, green, blue.
struct TImage {
  // Rgb holds Width * Height * 3 bytes with no padding between rows, so pixel (x, y) starts at (y
  // * Width + x) * 3. The code below indexes on that without checking.
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Rgb;
};

struct TRgb {
  std::uint8_t R, G, B;
};

// The design's colours are 0x00BBGGRR.
TRgb RgbOf(std::uint32_t color) {
  // Each cast keeps the low eight bits: 0x00112233 gives R 0x33, G 0x22 and B 0x11.
  return {static_cast<std::uint8_t>(color), static_cast<std::uint8_t>(color >> 8),
          static_cast<std::uint8_t>(color >> 16)};
}

TImage Filled(int width, int height, TRgb color) {
  TImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  for (std::size_t i = 0; i < image.Rgb.size(); i += 3) {
    image.Rgb[i] = color.R;
    image.Rgb[i + 1] = color.G;
    image.Rgb[i + 2] = color.B;
  }
  return image;
}

TImage Decoded(const std::string& bytes, const std::string& what, TRgb background) {
  int width = 0, height = 0, channels = 0;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), 0x7FFFFFFF));
  // Asking for four channels yields RGBA whatever the file holds, with alpha 255 where it has
  // none, so the loop below can step by four. The unique_ptr frees the pixels even when Filled
  // throws.
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(data, size, &width, &height, &channels, 4), stbi_image_free);
  if (!pixels) {
    throw EPackError("cannot read the picture " + what + ": not a PNG, JPEG or BMP picture (" +
                     stbi_failure_reason() + ")");
  }
  TImage image = Filled(width, height, background);
  const stbi_uc* from = pixels.get();
  const std::uint8_t under[3] = {background.R, background.G, background.B};
  for (std::size_t i = 0, n = static_cast<std::size_t>(width) * height; i < n; ++i, from += 4) {
    for (int c = 0; c < 3; ++c) {
      // Blends by alpha in integers, the 127 rounding to the nearest value. 200 at alpha 128 over
      // 100 is (25600 + 12700 + 127) / 255 = 150; alpha 0 gives exactly the background and 255
      // exactly the pixel.
      image.Rgb[i * 3 + c] = static_cast<std::uint8_t>((from[c] * from[3] + under[c] * (255 - from[3]) + 127) / 255);
    }
  }
  return image;
}

// Shrunk (never enlarged, which would only blur it) to fit the box, keeping the aspect ratio,
// and centred on the box's size in the background tone.
TImage FittedToBox(const TImage& image, TRgb background) {
  // The tighter side decides: 1000 x 500 has the ratios 0.385 and 0.37, so it becomes 370 x 185.
  const double scale = std::min({1.0, static_cast<double>(kPictureBoxWidth) / image.Width,
                                 static_cast<double>(kPictureBoxHeight) / image.Height});
  // A very flat picture could round to nothing: 4000 x 4 scales to a height of 0.385, which the
  // clamp raises to 1.
  const int width = std::clamp(static_cast<int>(std::lround(image.Width * scale)), 1, kPictureBoxWidth);
  const int height = std::clamp(static_cast<int>(std::lround(image.Height * scale)), 1, kPictureBoxHeight);
  TImage fitted = Filled(width, height, background);
  // With the scale capped at 1.0, a picture that already fits lands here and keeps its pixels
  // without resampling.
  if (width == image.Width && height == image.Height) {
    fitted = image;
  } else if (!stbir_resize_uint8_srgb(image.Rgb.data(), image.Width, image.Height, image.Width * 3,
                                      fitted.Rgb.data(), width, height, width * 3, 3,
                                      STBIR_ALPHA_CHANNEL_NONE, 0)) {
    throw EPackError("not enough memory to fit the picture");
  }
  TImage box = Filled(kPictureBoxWidth, kPictureBoxHeight, background);
  // An odd remainder goes to the right or bottom: a width of 370 leaves 7 columns on the left and
  // 8 on the right.
  const int left = (kPictureBoxWidth - width) / 2, top = (kPictureBoxHeight - height) / 2;
  for (int y = 0; y < height; ++y) {
    // Copied row by row because the two images differ in row length.
    std::copy_n(&fitted.Rgb[static_cast<std::size_t>(y) * width * 3], width * 3,
                &box.Rgb[(static_cast<std::size_t>(y + top) * kPictureBoxWidth + left) * 3]);
  }
  return box;
}

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
}

// A bottom-up 24-bit BMP file, rows padded to four bytes.
std::string BmpFile(const TImage& image) {
  // A width of 385 takes 1155 bytes, rounded up to 1156, so each row ends in one zero byte.
  const std::uint32_t row = (static_cast<std::uint32_t>(image.Width) * 3 + 3) / 4 * 4;
  const std::uint32_t pixels = row * static_cast<std::uint32_t>(image.Height);
  std::string out = "BM";
  // The pixels follow a 14-byte file header and a 40-byte info header, hence 54 here and as the
  // pixel offset below.
  PutLe(out, 54 + pixels, 4);
  PutLe(out, 0, 4);
  PutLe(out, 54, 4);
  PutLe(out, 40, 4);
  PutLe(out, static_cast<std::uint32_t>(image.Width), 4);
  // A positive height declares the rows bottom-up, which the loop below must match.
  PutLe(out, static_cast<std::uint32_t>(image.Height), 4);
  PutLe(out, 1, 2);
  PutLe(out, 24, 2);
  PutLe(out, 0, 4);  // BI_RGB
  PutLe(out, pixels, 4);
  PutLe(out, 2835, 4);  // 72 dpi
  PutLe(out, 2835, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  out.reserve(out.size() + pixels);
  for (int y = image.Height - 1; y >= 0; --y) {
    const std::uint8_t* p = &image.Rgb[static_cast<std::size_t>(y) * image.Width * 3];
    for (int x = 0; x < image.Width; ++x, p += 3) {
      // BMP stores blue first, so the three bytes are swapped round.
      out += static_cast<char>(p[2]);
      out += static_cast<char>(p[1]);
      out += static_cast<char>(p[0]);
    }
    out.append(row - static_cast<std::uint32_t>(image.Width) * 3, '\0');
  }
  return out;
}

std::uint8_t Mix(std::uint8_t a, std::uint8_t b, double t) {
  // t must lie in 0 to 1, or the result may not fit a byte. The difference is taken as int, so b
  // may be below a.
  return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
}

// Whether (x, y) lies on the padlock centred at (cx, cy): its shackle, and its body without
// the keyhole.
bool OnPadlock(double x, double y, double cx, double cy) {
  const double dx = x - cx;
  const double top = cy - 8;
  const double ring = std::hypot(dx, y - top);
  // y grows downwards: a half ring of radii 15 to 24 above top, carried on by two straight legs
  // that run into the body, which starts at cy - 2.
  const bool shackle = (y <= top && ring >= 15 && ring <= 24) ||
                       (y > top && y < cy + 6 && std::abs(dx) >= 15 && std::abs(dx) <= 24);
  // How far the point lies outside an inner 26 by 20 half-size rectangle; allowing 8 beyond it
  // rounds the body's corners.
  const double inX = std::max(std::abs(dx) - 26.0, 0.0), inY = std::max(std::abs(y - cy - 26) - 20.0, 0.0);
  const bool body = std::abs(dx) <= 34 && std::abs(y - cy - 26) <= 28 && std::hypot(inX, inY) <= 8;
  const bool keyhole = std::hypot(dx, y - cy - 20) <= 6 || (std::abs(dx) <= 2.5 && y >= cy + 20 && y <= cy + 36);
  return shackle || (body && !keyhole);
}

}  // namespace

std::string StoredPicture(const std::string& fileBytes, const std::string& what, TPictureFit fit,
                          const SdfDesign& design) {
  const TRgb background = RgbOf(design.GradientColor1);
  const TImage image = Decoded(fileBytes, what, background);
  return BmpFile(fit == TPictureFit::Box ? FittedToBox(image, background) : image);
}

std::string DefaultPicture(const SdfDesign& design) {
  const TRgb from = RgbOf(design.GradientColor1), to = RgbOf(design.GradientColor2);
  const TRgb ink = RgbOf(design.LinkColor);
  TImage image = Filled(kPictureBoxWidth, kPictureBoxHeight, from);
  // The padlock reaches 32 above this point and 54 below, so the point sits above the middle: at
  // 74.5 the drawing spans 42.5 to 128.5 of the 185 rows.
  const double cx = kPictureBoxWidth / 2.0, cy = kPictureBoxHeight / 2.0 - 18;
  constexpr int kSamples = 4;  // per side: the edges anti-aliased
  for (int y = 0; y < kPictureBoxHeight; ++y) {
    // Dividing by the height less one makes the last row exactly the second colour.
    const double t = static_cast<double>(y) / (kPictureBoxHeight - 1);
    const TRgb tone{Mix(from.R, to.R, t), Mix(from.G, to.G, t), Mix(from.B, to.B, t)};
    for (int x = 0; x < kPictureBoxWidth; ++x) {
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // Samples the centres of a 4 x 4 grid in the pixel, at 0.125, 0.375, 0.625 and 0.875; 8
          // hits of 16 mix the ink in by half.
          covered += OnPadlock(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples, cx, cy);
        }
      }
      const double c = static_cast<double>(covered) / (kSamples * kSamples);
      std::uint8_t* p = &image.Rgb[(static_cast<std::size_t>(y) * kPictureBoxWidth + x) * 3];
      p[0] = Mix(tone.R, ink.R, c);
      p[1] = Mix(tone.G, ink.G, c);
      p[2] = Mix(tone.B, ink.B, c);
    }
  }
  return BmpFile(image);
}

}  // namespace sdf::tools
