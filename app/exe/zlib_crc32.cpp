// zlib's CRC-32 for the decryptor, in place of the library's own. Inflation refers to crc32
// only for gzip streams, and the decryptor inflates zlib streams (checked by Adler-32); yet the
// reference alone links zlib's crc32 with its tables, 12 KiB of a program that must stay
// within 256 KiB. This one, defined in the program, satisfies the reference instead: the same
// function, one bit at a time.
#include <zlib.h>

extern "C" uLong ZEXPORT crc32(uLong crc, const Bytef* buf, uInt len) {
  if (!buf) return 0;
  crc = ~crc & 0xFFFFFFFFul;
  while (len--) {
    crc ^= *buf++;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320ul & (0ul - (crc & 1)));
  }
  return ~crc & 0xFFFFFFFFul;
}
