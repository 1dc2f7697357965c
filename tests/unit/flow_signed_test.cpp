// The program started from a signed file: it finds its package in front of the certificate
// table and extracts it as from the unsigned file.
#include "tests/support/decryptor_image.h"
#include "tests/support/flow_fixture.h"

namespace sdf::test {
namespace {

TEST_F(FlowTest, SignedFileStartsAndExtractsItsPackage) {
  const std::string text = "signed contents\r\n" + std::string(3000, 's');
  Package.Prefix = DecryptorImage();
  Package.Signed = true;
  Package.LinkCaption = "Beispiel";
  Package.Add(Entry("C:\\docs\\a.txt", text, true));
  Package.Add(Entry("C:\\b.bin", std::string(100, '\x01')));
  Start();
  EXPECT_FALSE(Tk.CloseRequested());
  EXPECT_EQ(Control(W().LinkLabel).Text, "Beispiel");
  Extract();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(HoldsBytes(Dest / "docs" / "a.txt", text));
  EXPECT_TRUE(HoldsBytes(Dest / "b.bin", std::string(100, '\x01')));
}

}  // namespace
}  // namespace sdf::test
