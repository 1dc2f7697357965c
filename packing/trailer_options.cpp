#include "packing/trailer_options.h"

#include <cctype>
#include <filesystem>

#include "os/text_1252.h"
#include "package/rich_text_bounds.h"
#include "package/writer.h"
#include "packing/calm_design.h"
#include "packing/pack_error.h"
#include "packing/texts.h"

namespace sdf::tools {

namespace {

// Where the top strip leads when the sender names no address: a blank page in the browser,
// which is neither dead nor anyone's site.
constexpr char kNowhereUrl[] = "about:blank";

// What the top strip says when the sender names no link: the package's own title.
std::string DefaultTitle(const std::string& output) {
  std::filesystem::path name = std::filesystem::u8path(output).filename();
  std::string ext = name.extension().u8string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".exe") name.replace_extension();
  return name.u8string();
}

std::string To1252(const std::string& utf8, const char* what) {
  std::string out;
  if (!os::Windows1252FromUtf8(utf8, out)) throw EPackError(std::string(what) + " does not fit Windows-1252");
  return out;
}

}  // namespace

SdfTrailerContents TrailerFor(const TTrailerOptions& o, std::vector<std::string>& notes) {
  SdfTrailerContents t;
  t.Magic = o.Setup ? SdfMagicSetup : SdfMagicArchive;
  if (o.Colors == "initial") {
    t.Design = InitialDesign();
  } else {
    t.Design = CalmDesign();
    if (!o.Colors.empty()) ApplyDesignSettings(ReadTextFile(o.Colors), t.Design);
  }
  t.Design.Language = o.English ? 1 : 0;
  const std::string picture = o.Picture.empty()
                                  ? DefaultPicture(t.Design)
                                  : StoredPicture(ReadTextFile(o.Picture), o.Picture, o.PictureFit, t.Design);
  t.PictureHeader = DeflateBlock(picture, t.PictureData);
  if (!o.Description.empty()) {
    const std::string rtf = DescriptionRtf(ReadTextFile(o.Description));
    if (!WithinRichTextBounds(rtf)) {
      notes.push_back("the description is beyond what a description holds (over " +
                      std::to_string(MaxRichTextDepth) + " groups deep, " +
                      std::to_string(MaxRichTextGroups) + " groups, " +
                      std::to_string(MaxRichTextText) + " bytes of text, " +
                      std::to_string(MaxRichTextWord) + " letters in one word or " +
                      std::to_string(MaxRichTextBytes) + " bytes): every reader leaves it out");
    }
    t.RichTextHeader = DeflateBlock(rtf, t.RichTextData);
  }
  // Neither may be empty: the window would show its own placeholder instead.
  t.LinkUrl = o.LinkUrl.empty() ? kNowhereUrl : To1252(o.LinkUrl, "--link-url");
  if (!o.LinkCaption.empty()) {
    t.LinkCaption = To1252(o.LinkCaption, "--link-caption");
  } else if (!o.LinkUrl.empty()) {
    t.LinkCaption = t.LinkUrl;
  } else if (!o.Title.empty()) {
    t.LinkCaption = To1252(o.Title, "--title");
  } else if (!os::Windows1252FromUtf8(DefaultTitle(o.Output), t.LinkCaption)) {
    // A name Windows-1252 cannot hold: a title that is true of any package.
    t.LinkCaption = o.English ? "Encrypted package" : "Verschl\xFCsseltes Paket";
  }
  t.Notice = o.NoticeIsRaw ? o.Notice : To1252(o.Notice, "--notice");
  return t;
}

}  // namespace sdf::tools
