/*
 * Assembles a small PE32+ program in strings, writing little-endian fields at fixed offsets.
 * DecryptorImage joins a block of headers, the code and, if a product name is given, a resource
 * section built from the inside out: version nodes, then the resource tree around them. The
 * sections are padded before the headers are written, because the headers record their sizes.
 * AppendCertificateTable works on a finished image, adding the tail of a signed file and pointing
 * the security entry at it.
 */
#include "tests/support/decryptor_image.h"

#include <vector>

namespace sdf::test {

namespace {

constexpr std::uint32_t kFileAlign = 0x200;
constexpr std::uint32_t kCodeRva = 0x1000;
constexpr std::uint32_t kResourceRva = 0x2000;

// Overwrites bytes that must already exist; the string does not grow.
void Put16(std::string& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}
void Align4(std::string& b) { b.resize((b.size() + 3) / 4 * 4, '\0'); }
// UTF-16 with a terminating zero, for ASCII only, as each character just gets a zero high byte.
std::string Wide(const std::string& ascii) {
  std::string out;
  for (const char c : ascii) out += {c, '\0'};
  return out + std::string(2, '\0');
}

// One node of version information: length, value length, type, key, value, children.
std::string VersionNode(const std::string& key, const std::string& value, std::uint32_t valueLength,
                        bool text, const std::vector<std::string>& children) {
  std::string node(6, '\0');
  Put16(node, 2, valueLength);
  Put16(node, 4, text ? 1 : 0);
  node += Wide(key);
  // Padding is counted from the node's own start. That stays right in the finished tree because
  // each child begins at a multiple of 4 in its parent.
  Align4(node);
  node += value;
  for (const std::string& child : children) {
    Align4(node);
    node += child;
  }
  // The total length is known only now; it takes in the children and the padding before them, but
  // none after the last.
  Put16(node, 0, static_cast<std::uint32_t>(node.size()));
  return node;
}

std::string VersionInfo(const std::string& productName) {
  std::string fixed(52, '\0');
  Put32(fixed, 0, 0xFEEF04BD);  // VS_FIXEDFILEINFO signature
  Put32(fixed, 4, 0x10000);
  Put32(fixed, 8, 0x10000);    // file version 1.0
  Put32(fixed, 16, 0x10000);   // product version 1.0
  Put32(fixed, 32, 0x40004);   // VOS_NT_WINDOWS32
  Put32(fixed, 36, 1);         // VFT_APP
  const std::string name = Wide(productName);
  // A text value's length counts characters with the terminating zero, not bytes: "SDF decryptor"
  // gives 14, though it takes 28 bytes.
  const std::string product =
      VersionNode("ProductName", name, static_cast<std::uint32_t>(name.size() / 2), true, {});
  // The key is the language 0x0409 and the code page 0x04E4 (1252) in hexadecimal.
  const std::string table = VersionNode("040904E4", "", 0, true, {product});
  const std::string strings = VersionNode("StringFileInfo", "", 0, true, {table});
  return VersionNode("VS_VERSION_INFO", fixed, 52, false, {strings});
}

// A resource tree: type 16 (version), name 1, language 0x409, then the data.
std::string ResourceSection(const std::string& data) {
  // Three directories with one entry each take 24 bytes apiece, at 0x00, 0x18 and 0x30; the data
  // entry at 0x48 takes 16, so the data starts at 0x58.
  std::string r(0x58, '\0');
  auto directory = [&r](std::size_t at, std::uint32_t id, std::uint32_t target) {
    Put16(r, at + 14, 1);  // one entry with an id
    Put32(r, at + 16, id);
    Put32(r, at + 20, target);
  };
  // The high bit marks a target that is another directory; without it the target is a data entry.
  // Both count from the start of the section.
  directory(0x00, 16, 0x80000000u | 0x18);
  directory(0x18, 1, 0x80000000u | 0x30);
  directory(0x30, 0x409, 0x48);
  // Unlike those offsets, this is an address relative to the image, so the section's own address
  // is added.
  Put32(r, 0x48, kResourceRva + 0x58);
  Put32(r, 0x4C, static_cast<std::uint32_t>(data.size()));
  return r + data;
}

// Rounds up to whole file blocks: 3 bytes become 512, and 512 stay 512.
std::string Padded(std::string bytes) {
  bytes.resize((bytes.size() + kFileAlign - 1) / kFileAlign * kFileAlign, '\0');
  return bytes;
}

}  // namespace

std::string DecryptorImage(const DecryptorImageOptions& options) {
  const bool resources = !options.ProductName.empty();
  const std::string code = Padded("\x31\xC0\xC3");  // xor eax, eax; ret
  const std::string resource = resources ? Padded(ResourceSection(VersionInfo(options.ProductName))) : "";
  const std::uint32_t sections = resources ? 2 : 1;

  std::string image(kFileAlign, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  Put32(image, 0x3C, 0x40);
  image.replace(0x40, 4, std::string("PE\0\0", 4));
  // With the 4-byte signature at 0x40, opt comes to 0x58. DecryptorSecurityEntryAt in the header
  // builds on the same layout, so the two must change together.
  const std::size_t coff = 0x44, opt = coff + 20;
  Put16(image, coff, options.Machine);
  Put16(image, coff + 2, sections);
  Put16(image, coff + 16, 240);     // size of the optional header
  Put16(image, coff + 18, 0x0023);  // executable, relocations stripped, large addresses
  Put16(image, opt, 0x20B);         // PE32+
  Put32(image, opt + 4, static_cast<std::uint32_t>(code.size()));
  Put32(image, opt + 8, static_cast<std::uint32_t>(resource.size()));
  Put32(image, opt + 16, kCodeRva);  // entry point
  Put32(image, opt + 20, kCodeRva);
  Put32(image, opt + 24, 0x40000000);  // image base 0x140000000, low then high word
  Put32(image, opt + 28, 0x1);
  Put32(image, opt + 32, 0x1000);  // section alignment
  Put32(image, opt + 36, kFileAlign);
  Put16(image, opt + 40, 6);  // operating system 6.0
  Put16(image, opt + 48, 6);  // subsystem 6.0
  Put32(image, opt + 56, kResourceRva + 0x1000);  // size of image
  Put32(image, opt + 60, kFileAlign);             // size of headers
  Put16(image, opt + 68, 2);                      // Windows GUI
  Put16(image, opt + 70, 0x0100);                 // NX compatible
  Put32(image, opt + 72, 0x100000);               // stack reserve, commit; heap reserve, commit
  Put32(image, opt + 80, 0x1000);
  Put32(image, opt + 88, 0x100000);
  Put32(image, opt + 96, 0x1000);
  Put32(image, opt + 108, 16);  // data directories
  if (resources) {
    // Directory entries are 8 bytes each from opt + 112; the resource entry is number 2.
    Put32(image, opt + 112 + 16, kResourceRva);
    Put32(image, opt + 112 + 20, static_cast<std::uint32_t>(resource.size()));
  }
  auto section = [&image](std::size_t at, const char* name, std::uint32_t rva, std::uint32_t size,
                          std::uint32_t offset, std::uint32_t flags) {
    image.replace(at, 8, std::string(name, 8));
    Put32(image, at + 8, size);
    Put32(image, at + 12, rva);
    Put32(image, at + 16, size);
    Put32(image, at + 20, offset);
    Put32(image, at + 36, flags);
  };
  // The section table follows the optional header at 0x148. Two headers of 40 bytes end at 0x198,
  // within the 0x200 bytes reserved.
  const std::size_t table = opt + 240;
  section(table, ".text\0\0\0", kCodeRva, static_cast<std::uint32_t>(code.size()), kFileAlign,
          0x60000020);  // code, readable, executable
  if (resources) {
    section(table + 40, ".rsrc\0\0\0", kResourceRva, static_cast<std::uint32_t>(resource.size()),
            kFileAlign + static_cast<std::uint32_t>(code.size()), 0x40000040);
  }
  return image + code + resource;
}

// This directory entry holds a position in the file, where the others hold addresses in the image.
void SetSecurityEntry(std::string& file, std::uint32_t offset, std::uint32_t size) {
  Put32(file, DecryptorSecurityEntryAt, offset);
  Put32(file, DecryptorSecurityEntryAt + 4, size);
}

std::string AppendCertificateTable(std::string file) {
  // A file of 1027 bytes grows to 1032.
  file.resize((file.size() + 7) / 8 * 8, '\0');
  std::string table(8, '\0');
  table += std::string(40, '\x5A');
  Put32(table, 0, static_cast<std::uint32_t>(table.size()));
  Put16(table, 4, 0x0200);  // revision 2
  Put16(table, 6, 0x0002);  // PKCS#7 signed data
  // Must come before the table is appended, while the file's size is still the table's offset.
  SetSecurityEntry(file, static_cast<std::uint32_t>(file.size()),
                   static_cast<std::uint32_t>(table.size()));
  return file + table;
}

}  // namespace sdf::test
