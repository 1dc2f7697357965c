// The window's picture as senders have it: PNG, JPEG and BMP files of several sizes and depths
// fitted into the picture box, anything else refused before any output; and what a package
// made without picture or link options shows.
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>

#include "tests/native/tool_fixture.h"
#include "packing/calm_design.h"
#include "packing/pack_error.h"
#include "packing/picture.h"

namespace sdf {
namespace {

using namespace sdf::test;
using tools::kPictureBoxHeight;
using tools::kPictureBoxWidth;

enum class Kind { Png, Jpeg, Bmp };

// The stb writers may hand over a file in several pieces, so each call appends. context is the
// std::string whose address ImageFile passes in.
void Append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// A file of one colour (red, or its grey) with the given channels; alpha, when it has one, 255.
std::string ImageFile(Kind kind, int width, int height, int channels) {
  // As colour values with red in the low byte, these are 0x281EC8 and 0x5A5A5A, which the fitting
  // test expects to find again.
  const std::uint8_t red[4] = {200, 30, 40, 255};
  const std::uint8_t grey[2] = {90, 255};
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < width * height; ++i) {
    const std::uint8_t* from = channels <= 2 ? grey : red;
    // Copies only the first bytes of the colour, as many as there are channels, so the 255 is
    // taken as alpha with 2 or 4 channels and left out with 1 or 3.
    pixels.insert(pixels.end(), from, from + channels);
  }
  std::string file;
  switch (kind) {
    case Kind::Png:
      // The last argument is the length of a row in bytes, not in pixels.
      stbi_write_png_to_func(Append, &file, width, height, channels, pixels.data(), width * channels);
      break;
    case Kind::Jpeg:
      // JPEG loses a little even at quality 95, so colours that went through it can only be
      // compared with some slack.
      stbi_write_jpg_to_func(Append, &file, width, height, channels, pixels.data(), 95);
      break;
    case Kind::Bmp:
      stbi_write_bmp_to_func(Append, &file, width, height, channels, pixels.data());
      break;
  }
  return file;
}

// Pixels lie row by row from the top, three bytes each in the order red, green, blue. At does not
// check its arguments, so callers stay within Width and Height.
struct Decoded {
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Rgb;
  const std::uint8_t* At(int x, int y) const { return &Rgb[(static_cast<std::size_t>(y) * Width + x) * 3]; }
};

Decoded DecodeBmp(const std::string& bmp) {
  Decoded d;
  int channels = 0;
  // The closing 3 asks for RGB whatever the file holds; channels receives the file's own count and
  // is not used. A null result leaves Rgb empty, and stbi_image_free accepts null.
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bmp.data()),
                                          static_cast<int>(bmp.size()), &d.Width, &d.Height, &channels, 3);
  if (pixels) d.Rgb.assign(pixels, pixels + static_cast<std::size_t>(d.Width) * d.Height * 3);
  stbi_image_free(pixels);
  return d;
}

// color has red in its low byte and blue in its third, while p starts with red: 0x281EC8 is
// compared as 200, 30, 40. slack applies to each channel by itself, not to their sum.
bool Near(const std::uint8_t* p, std::uint32_t color, int slack) {
  const int want[3] = {static_cast<int>(color & 0xFF), static_cast<int>(color >> 8 & 0xFF),
                       static_cast<int>(color >> 16 & 0xFF)};
  for (int c = 0; c < 3; ++c) {
    if (std::abs(p[c] - want[c]) > slack) return false;
  }
  return true;
}

TEST(SdfpackPicture, FitsWhatSendersHaveIntoTheBox) {
  const SdfDesign design = tools::CalmDesign();
  const struct {
    const char* What;
    Kind Format;
    int Width, Height, Channels;
  } cases[] = {
      {"an 800x600 RGB PNG", Kind::Png, 800, 600, 3},
      {"a wide RGBA PNG", Kind::Png, 1000, 100, 4},
      {"a tall grey PNG", Kind::Png, 50, 400, 1},
      {"a small grey+alpha PNG", Kind::Png, 120, 60, 2},
      {"a PNG of the box's size", Kind::Png, 385, 185, 3},
      {"an 800x600 JPEG", Kind::Jpeg, 800, 600, 3},
      {"a grey JPEG", Kind::Jpeg, 640, 480, 1},
      {"an 800x600 24-bit BMP", Kind::Bmp, 800, 600, 3},
      {"a 32-bit BMP", Kind::Bmp, 400, 300, 4},
      {"a one-pixel BMP", Kind::Bmp, 1, 1, 3},
  };
  for (const auto& c : cases) {
    const std::string stored = tools::StoredPicture(ImageFile(c.Format, c.Width, c.Height, c.Channels),
                                                    c.What, tools::TPictureFit::Box, design);
    ASSERT_EQ(stored.compare(0, 2, "BM"), 0) << c.What;
    // The 14-byte file header and 14 bytes of the info header come first, so byte 28 is the low
    // byte of the bit count.
    EXPECT_EQ(stored[28], 24) << c.What << ": the bit count";
    const Decoded d = DecodeBmp(stored);
    ASSERT_EQ(d.Width, kPictureBoxWidth) << c.What;
    ASSERT_EQ(d.Height, kPictureBoxHeight) << c.What;
    // The content: what is not the padding's tone.
    int left = d.Width, right = -1, top = d.Height, bottom = -1;
    // The bounds start inside out, so the first content pixel sets all four. If there is none,
    // right stays -1 and the check after the loops stops the test.
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        // Padding is recognized by colour alone, which works because both inks lie further than
        // the slack of 2 from this tone.
        if (Near(d.At(x, y), design.GradientColor1, 2)) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    ASSERT_GE(right, left) << c.What << ": no content";
    const int width = right - left + 1, height = bottom - top + 1;
    // Shrunk to touch the box on one side, or left as it was when it fits.
    const double scale = std::min({1.0, 385.0 / c.Width, 185.0 / c.Height});
    // An 800x600 picture is held by its height: 185 / 600 = 0.308 makes it 246.7 x 185. The
    // 1000x100 one is held by its width and becomes 385 x 38.5. One pixel of tolerance takes up
    // the rounding.
    EXPECT_NEAR(width, c.Width * scale, 1.0) << c.What;
    EXPECT_NEAR(height, c.Height * scale, 1.0) << c.What;
    // The ratio is compared by cross products, without a division. For 800x600 shown as 247 x 185
    // they are 148200 and 148000, well within the 800 that one pixel of height is worth.
    EXPECT_NEAR(width * c.Height, height * c.Width, std::max(c.Width, c.Height)) << c.What << ": aspect";
    // The margins may differ by one when the rest is odd: 120 columns in 385 leave 265, split into
    // 132 and 133.
    EXPECT_NEAR(left, kPictureBoxWidth - 1 - right, 1) << c.What << ": centred";
    EXPECT_NEAR(top, kPictureBoxHeight - 1 - bottom, 1) << c.What << ": centred";
    const std::uint32_t ink = c.Channels <= 2 ? 0x5A5A5A : 0x281EC8;
    // The middle of the content is clear of the edges, where scaling may mix in the padding. The
    // slack of 6 is for JPEG's losses.
    EXPECT_TRUE(Near(d.At((left + right) / 2, (top + bottom) / 2), ink, 6)) << c.What << ": colour";
  }
}

TEST(SdfpackPicture, KeepsPixelsAsGivenAndLaysTransparencyOverTheDesign) {
  const SdfDesign design = tools::CalmDesign();
  const Decoded none = DecodeBmp(tools::StoredPicture(ImageFile(Kind::Png, 800, 600, 3), "p",
                                                      tools::TPictureFit::None, design));
  EXPECT_EQ(none.Width, 800);
  EXPECT_EQ(none.Height, 600);
  // PNG is lossless and nothing is scaled here, so the colour has to match exactly.
  EXPECT_TRUE(Near(none.At(0, 0), 0x281EC8, 0));

  // Half-transparent red over the padding's tone.
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < 4; ++i) pixels.insert(pixels.end(), {255, 0, 0, 128});
  std::string png;
  // Two pixels of four bytes make a row of 8 bytes.
  stbi_write_png_to_func(Append, &png, 2, 2, 4, pixels.data(), 8);
  const Decoded mixed = DecodeBmp(tools::StoredPicture(png, "p", tools::TPictureFit::None, design));
  const std::uint32_t under = design.GradientColor1;
  // Alpha 128 of 255 leaves 127 for the tone below, and the added 127 rounds to the nearest value:
  // 255 over 0 gives 32767 / 255 = 128.
  const auto half = [](int a, int b) { return static_cast<std::uint32_t>((a * 128 + b * 127 + 127) / 255); };
  const std::uint32_t expected = half(255, under & 0xFF) | half(0, under >> 8 & 0xFF) << 8 |
                                 half(0, under >> 16 & 0xFF) << 16;
  // One step of slack per channel allows for another way of rounding in the blend.
  EXPECT_TRUE(Near(mixed.At(1, 1), expected, 1));
}

// GoogleTest does not let TEST and TEST_F share a suite name, so the tests that run the tools need
// a name of their own.
class SdfpackPictureRuns : public ToolTest {};

// Refused with a clear error before anything is asked or written.
TEST_F(SdfpackPictureRuns, RefusesWhatIsNoPicture) {
  const std::string png = ImageFile(Kind::Png, 300, 200, 3);
  Spill(Dir() / "in" / "a.txt", "a");
  Spill(Dir() / "text.png", "Himmel, just text\n");
  // Half a PNG still begins with the right signature, so a look at the first bytes would not be
  // enough to refuse it.
  Spill(Dir() / "cut.png", png.substr(0, png.size() / 2));
  Spill(Dir() / "empty.png", "");
  for (const char* file : {"text.png", "cut.png", "empty.png", "missing.png"}) {
    fs::remove(Dir() / "out.sdf");
    const ToolResult r = Pack(kPassword, std::string("--picture ") + file + " in");
    EXPECT_EQ(r.Code, 1) << file;
    EXPECT_NE(r.Err.find(file), std::string::npos) << r.Err;
    // The rating of the password must not show up yet, which proves that the picture is read
    // before it.
    EXPECT_EQ(r.Err.find("password strength"), std::string::npos) << file << ": rated first";
    EXPECT_FALSE(fs::exists(Dir() / "out.sdf")) << file;
  }
}

// Without picture or link options the window shows the package's own title, a link to a blank
// page and the default picture; with a picture, sdfx info says its size.
TEST_F(SdfpackPictureRuns, APackageWithoutOptionsLooksFinished) {
  Spill(Dir() / "in" / "a.txt", "a");
  Spill(Dir() / "stub.exe", DecryptorImage());
  Spill(Dir() / "pw.txt", kPassword + "\n");
  Spill(Dir() / "sky.jpg", ImageFile(Kind::Jpeg, 800, 600, 3));
  const struct {
    const char* Args;
    const char* Url;
    const char* Caption;
  } cases[] = {
      {"-o Bericht.exe in", "about:blank", "Bericht"},
      {"-o Bericht.EXE --title 'Q3 figures' in", "about:blank", "Q3 figures"},
      {"-o Bericht.exe --link-url https://example.org/ in", "https://example.org/", "https://example.org/"},
      {"-o Bericht.exe --link-caption Start in", "about:blank", "Start"},
      {"-o my.package in", "about:blank", "my.package"},
  };
  for (const auto& c : cases) {
    // Several cases write the same Bericht.exe, so --overwrite is needed from the second one on.
    const ToolResult r = Run("sdfpack", std::string("--decryptor stub.exe --password-file pw.txt --overwrite ") + c.Args);
    ASSERT_EQ(r.Code, 0) << c.Args << ": " << r.Err;
    // The name is taken from the case's own arguments. ".EXE" is looked for separately because
    // file names here can differ in case alone.
    const std::string file = std::string(c.Args).find("my.package") != std::string::npos ? "my.package"
                             : std::string(c.Args).find(".EXE") != std::string::npos ? "Bericht.EXE"
                                                                                     : "Bericht.exe";
    const Read read = ReadPackage(Dir() / file, kPassword);
    EXPECT_EQ(read.LinkUrl, c.Url) << c.Args;
    // A given caption wins, then a given link address, then the title. With none of them the
    // output's name is used, without ".exe" but with other endings such as ".package" kept.
    EXPECT_EQ(read.LinkCaption, c.Caption) << c.Args;
    EXPECT_EQ(read.Picture, tools::DefaultPicture(tools::CalmDesign())) << c.Args;
  }
  const Decoded shown = DecodeBmp(tools::DefaultPicture(tools::CalmDesign()));
  ASSERT_EQ(shown.Width, kPictureBoxWidth);
  ASSERT_EQ(shown.Height, kPictureBoxHeight);
  EXPECT_TRUE(Near(shown.At(0, 0), tools::CalmDesign().GradientColor1, 1));
  // Top and bottom have different tones of the design: the gradient runs downwards.
  EXPECT_TRUE(Near(shown.At(0, kPictureBoxHeight - 1), tools::CalmDesign().GradientColor2, 1));
  EXPECT_TRUE(Near(shown.At(kPictureBoxWidth / 2 - 30, kPictureBoxHeight / 2 + 20),
                   tools::CalmDesign().LinkColor, 1)) << "the padlock";

  // The 800x600 photo fills only about 247 x 185, but the stored picture includes the padding, so
  // sdfx info must report the full box.
  ASSERT_EQ(Run("sdfpack", "--decryptor stub.exe --password-file pw.txt --overwrite -o Bericht.exe "
                           "--picture sky.jpg in").Code, 0);
  const ToolResult info = Run("sdfx", "info Bericht.exe");
  EXPECT_NE(info.Out.find("bytes inflated, 385 x 185 pixels, 24 bits\n"), std::string::npos) << info.Out;
}

}  // namespace
}  // namespace sdf
