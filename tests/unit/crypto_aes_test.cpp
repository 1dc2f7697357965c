// Block decryption on both paths, the CBC block-range call and the key derivation.
#include <gtest/gtest.h>

#include <string>

#include "crypto/aes.h"
#include "tests/support/crypto_streams.h"

namespace sdf {
namespace {

using namespace test;

// Reads N pairs of hex digits from the front of the text, so "8ea2" with N = 2 gives 0x8e, 0xa2.
// The text must hold at least 2 * N digits: its length is not checked, and a shorter one would be
// read past its end.
template <std::size_t N>
std::array<std::uint8_t, N> FromHex(const char* hex) {
  std::array<std::uint8_t, N> out{};
  for (std::size_t i = 0; i < N; ++i)
    out[i] = static_cast<std::uint8_t>(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
  return out;
}

class AesBlockTest : public AesPathTest {};

TEST_P(AesBlockTest, DecryptsTheStandardAes256Example) {
  const AesKey256 key =
      FromHex<32>("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  const AesBlock cipher = FromHex<16>("8ea2b7ca516745bfeafc49904b496089");
  const AesBlock plain = FromHex<16>("00112233445566778899aabbccddeeff");
  AesDecryptionSchedule schedule;
  AesExpandDecryptionKey(key, schedule);
  AesBlock out{};
  AesDecryptBlock(cipher, schedule, out, GetParam());
  EXPECT_EQ(out, plain);
}

// Every count of blocks around the interleaving widths (8 and 16), in place and apart, chaining
// included.
TEST_P(AesBlockTest, CbcMatchesBlockByBlockDecryption) {
  const std::string keyBytes = RandomBytes(32, 7);
  AesKey256 key{};
  std::copy(keyBytes.begin(), keyBytes.end(), key.begin());
  AesDecryptionSchedule schedule;
  AesExpandDecryptionKey(key, schedule);
  // 40 blocks, the largest count in the list below.
  const std::string data = RandomBytes(16 * 40, 8);
  const auto* cipher = reinterpret_cast<const std::uint8_t*>(data.data());
  const AesBlock iv = FromHex<16>("f0e1d2c3b4a5968778695a4b3c2d1e0f");

  for (std::size_t blocks : {0, 1, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40}) {
    SCOPED_TRACE(blocks);
    std::string expected;
    AesBlock previous = iv;
    for (std::size_t b = 0; b < blocks; ++b) {
      AesBlock in{}, out{};
      std::copy_n(cipher + 16 * b, 16, in.begin());
      // The reference is built on the table path whatever GetParam() says, so each path is held to
      // the same expected bytes.
      AesDecryptBlock(in, schedule, out, AesPath::Table);
      for (int i = 0; i < 16; ++i) expected.push_back(static_cast<char>(out[i] ^ previous[i]));
      // CBC xors each decrypted block with the cipher block before it, so the input is kept here,
      // not the output.
      previous = in;
    }

    std::string apart(16 * blocks, '\0');
    AesBlock chain = iv;
    AesDecryptCbc(schedule, cipher, reinterpret_cast<std::uint8_t*>(&apart[0]), blocks, chain,
                  GetParam());
    EXPECT_EQ(apart, expected);
    // The call must leave the last cipher block in chain, so that a following call can carry on
    // from there. With 0 blocks chain stays at iv.
    EXPECT_EQ(chain, previous);

    std::string inPlace = data.substr(0, 16 * blocks);
    // The first call has moved chain on, so it has to be set back before the same blocks are
    // decrypted again.
    chain = iv;
    auto* p = reinterpret_cast<std::uint8_t*>(&inPlace[0]);
    // Source and destination are the same here: a cipher block is overwritten by its plain text
    // while the next block still needs it for the xor.
    AesDecryptCbc(schedule, p, p, blocks, chain, GetParam());
    EXPECT_EQ(inPlace, expected);
  }
}

SDF_INSTANTIATE_FOR_EVERY_AES_PATH(AesBlockTest);

TEST(AesKey, TakesTheFirst32PasswordBytesAndPadsWithZero) {
  const std::string forty = RandomBytes(40, 3);
  const AesKey256 fromForty = MakeAesKey(forty);
  EXPECT_EQ(std::string(fromForty.begin(), fromForty.end()), forty.substr(0, 32));
  // Two passwords that differ only after byte 32 give the same key.
  EXPECT_EQ(MakeAesKey(forty.substr(0, 32) + "different tail"), fromForty);

  // The explicit length 5 keeps the zero byte inside the password; without it the text would end
  // after "ab".
  const AesKey256 fromFive = MakeAesKey(std::string("ab\0cd", 5));
  EXPECT_EQ(std::string(fromFive.begin(), fromFive.end()),
            std::string("ab\0cd", 5) + std::string(27, '\0'));
  EXPECT_EQ(MakeAesKey(""), AesKey256{});
}

}  // namespace
}  // namespace sdf
