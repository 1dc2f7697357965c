/*
 * Writes the fields of a small PE file at fixed offsets and gives a file built on it the shape of
 * a signed one. The fixed place of the security entry ties the two together:
 * AppendCertificateTable writes through it into the headers, so the file it is given must begin
 * with TinyPeImage's layout.
 */
#include "tests/support/pe_fixture.h"

#include "package/records.h"

namespace sdf::test {

namespace {

void Put16(std::string& file, std::size_t at, std::uint16_t value) {
  file[at] = static_cast<char>(value);
  file[at + 1] = static_cast<char>(value >> 8);
}

void Put32(std::string& file, std::size_t at, std::uint32_t value) {
  WriteLe32(reinterpret_cast<std::uint8_t*>(&file[at]), static_cast<std::int32_t>(value));
}

}  // namespace

std::string TinyPeImage() {
  std::string image(0x400, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  Put32(image, 0x3C, 0x40);
  image.replace(0x40, 4, std::string("PE\0\0", 4));
  const std::size_t coff = 0x44;
  Put16(image, coff, 0x8664);        // x86-64
  Put16(image, coff + 2, 1);         // one section
  Put16(image, coff + 16, 112 + 16 * 8);
  Put16(image, coff + 18, 0x0022);   // executable, large-address aware
  const std::size_t opt = coff + 20;
  Put16(image, opt, 0x20B);          // PE32+
  Put32(image, opt + 4, 0x200);      // size of code
  Put32(image, opt + 16, 0x1000);    // entry point
  Put32(image, opt + 20, 0x1000);    // base of code
  Put32(image, opt + 24, 0x40000000);
  Put32(image, opt + 28, 0x1);       // image base 0x140000000
  Put32(image, opt + 32, 0x1000);    // section alignment
  Put32(image, opt + 36, 0x200);     // file alignment
  Put16(image, opt + 40, 6);
  Put16(image, opt + 48, 6);
  Put32(image, opt + 56, 0x2000);    // size of image
  Put32(image, opt + 60, 0x200);     // size of headers
  Put16(image, opt + 68, 2);         // GUI
  Put32(image, opt + 72, 0x100000);
  Put32(image, opt + 80, 0x1000);
  Put32(image, opt + 88, 0x100000);
  Put32(image, opt + 96, 0x1000);
  Put32(image, opt + 108, 16);       // data directories
  // opt is 0x58 and the optional header takes 240 bytes, so the section header runs from 0x148 to
  // 0x170, inside the 0x200 bytes of headers.
  const std::size_t section = opt + 112 + 16 * 8;
  image.replace(section, 5, ".text");
  Put32(image, section + 8, 0x10);       // virtual size
  Put32(image, section + 12, 0x1000);    // virtual address
  Put32(image, section + 16, 0x200);     // raw size
  Put32(image, section + 20, 0x200);     // raw data at
  Put32(image, section + 36, 0x60000020);
  // The entry point 0x1000 is the section's virtual address, which maps to file offset 0x200, so
  // this instruction runs first.
  image[0x200] = '\xC3';                 // ret
  return image;
}

void SetSecurityEntry(std::string& file, std::uint32_t offset, std::uint32_t size) {
  Put32(file, TinyPeSecurityEntryAt, offset);
  Put32(file, TinyPeSecurityEntryAt + 4, size);
}

std::string AppendCertificateTable(std::string file) {
  file.resize((file.size() + 7) / 8 * 8, '\0');
  std::string table(8, '\0');
  table += std::string(40, '\x5A');
  Put32(table, 0, static_cast<std::uint32_t>(table.size()));
  Put16(table, 4, 0x0200);  // revision 2
  Put16(table, 6, 0x0002);  // PKCS#7 signed data
  // The entry holds a file offset, not a virtual address, and must be set after the padding but
  // before the table is joined on: 1030 bytes are padded to 1032, where the 48-byte table then
  // begins.
  SetSecurityEntry(file, static_cast<std::uint32_t>(file.size()),
                   static_cast<std::uint32_t>(table.size()));
  return file + table;
}

}  // namespace sdf::test
