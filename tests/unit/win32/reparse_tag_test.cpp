// Which reparse points the Windows backend takes for links. Under Wine a link to a file shows
// no reparse point at all, so the rule is checked here on the tags themselves.
#include <gtest/gtest.h>
#include <windows.h>

#include "os/win32/reparse_tag.h"

namespace {

TEST(ReparseTagTest, NameSurrogatesAreLinksAndPlaceholdersAreNot) {
  const struct {
    unsigned long tag;
    bool link;
  } cases[] = {
      {IO_REPARSE_TAG_SYMLINK, true},      // symbolic links to files and folders
      {IO_REPARSE_TAG_MOUNT_POINT, true},  // junctions and volume mount points
      {0xA000001Dul, true},                // WSL's links
      {0, true},                           // reserved tags: the kind could not be told
      {2, true},                           // (what Wine reports for a Unix link to a folder)
      {0x9000001Aul, false},               // a cloud-file placeholder
      {0x80000013ul, false},               // a deduplicated file
      {0x80000017ul, false},               // a file served from a WIM image
  };
  for (const auto& c : cases) EXPECT_EQ(os::ReparseTagIsLink(c.tag), c.link) << std::hex << c.tag;
}

}  // namespace
