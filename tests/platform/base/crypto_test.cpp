/*
 * Checks the key derivation, AES-256-CBC and Base64 helpers against known vectors and against
 * input they must refuse. Refusal takes two forms: the cryptographic functions throw CryptoError,
 * while base64Decode answers an empty optional. Some calls are repeated after other calls or after
 * failures, because state carried from one call to the next would show only then.
 */
#include "app/platform/base/crypto.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

// fromHex skips characters that are not hex digits, so a slip in a vector gives other bytes, not
// an error.
QByteArray hex(const char* text) {
  return QByteArray::fromHex(text);
}

// The published test vectors of each standard.
TEST(CryptoTest, Pbkdf2MatchesPublishedSha256Vectors) {
  struct Case {
    QByteArray password, salt;
    int iterations;
    const char* expected;
  };
  const QList<Case> cases = {
      {"password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
      {"password", "salt", 4096,
       "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pbkdf2HmacSha256(c.password, c.salt, c.iterations, 32), hex(c.expected))
        << c.iterations;
  }
  // Zero iterations are refused, not quietly raised to one.
  EXPECT_THROW(pbkdf2HmacSha256("password", "salt", 0, 32), CryptoError);
}

// The end is exclusive: 0x00 to 0x50 gives 80 bytes, the last being 0x4f. The counter is an int so
// that an end of 0x100 can be reached and 0xff included; a char could never hold that end.
QByteArray byteRange(int first, int end) {
  QByteArray range;
  for (int value = first; value < end; ++value) range.append(static_cast<char>(value));
  return range;
}

TEST(CryptoTest, HkdfMatchesTheRfcCases) {
  struct Case {
    QByteArray key, salt, info;
    // SHA-256 yields 32 bytes a block, so 42 bytes need two blocks and 82 need three, with the
    // last one cut short.
    int length;
    QByteArray expected;
  };
  const QByteArray shortKey = hex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b");
  const QList<Case> cases = {
      {shortKey, hex("000102030405060708090a0b0c"), hex("f0f1f2f3f4f5f6f7f8f9"), 42,
       hex("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865")},
      // Long inputs, three blocks of output.
      {byteRange(0x00, 0x50), byteRange(0x60, 0xb0), byteRange(0xb0, 0x100), 82,
       hex("b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb"
           "41c65e590e09da3275600c2f09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87")},
      // No salt and no info.
      {shortKey, {}, {}, 42,
       hex("8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8")},
  };
  // Twice each, the second time after the others: the kept context carries nothing over.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) EXPECT_EQ(hkdfSha256(c.key, c.salt, c.info, c.length), c.expected);
  }
  // The requested length does not enter HKDF's blocks, so a shorter output is the beginning of a
  // longer one from the same input.
  EXPECT_EQ(hkdfSha256(shortKey, {}, {}, 16), cases[2].expected.left(16));
  EXPECT_THROW(hkdfSha256(shortKey, {}, {}, 0), CryptoError);
}

TEST(CryptoTest, AesCbcMatchesTheNistVectorAndPadsWithPkcs7) {
  const QByteArray key = hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  const QByteArray iv = hex("000102030405060708090a0b0c0d0e0f");
  // Exactly 16 bytes, the length at which PKCS#7 has to add a full block.
  const QByteArray block = hex("6bc1bee22e409f96e93d7e117393172a");
  const QByteArray encrypted = aes256CbcEncrypt(key, iv, block);
  ASSERT_EQ(encrypted.size(), 32);  // a whole block of padding follows a whole block of text
  // The vector covers the text block only; the second block is encrypted padding.
  EXPECT_EQ(encrypted.left(16), hex("f58c4c04d6e5f1ba779eabfb5f7bfbd6"));
  EXPECT_EQ(aes256CbcDecrypt(key, iv, encrypted), block);
  // Four bytes of text take twelve of padding and fill one block.
  EXPECT_EQ(aes256CbcEncrypt(key, iv, "kurz").size(), 16);
}

TEST(CryptoTest, AesCbcRefusesWrongLengthsAndBadPadding) {
  const QByteArray key(32, 'k');
  const QByteArray iv(16, 'i');
  // Six bytes pad to one block of 16, so cutting to 15 below leaves a partial block.
  const QByteArray encrypted = aes256CbcEncrypt(key, iv, "Praxis");
  QByteArray otherKey = key;
  // This byte already makes the key wrong. The loop below also sets the second byte to 'k', its
  // original value, and without this change that round would use the right key.
  otherKey[0] = 'x';
  struct Case {
    const char* what;
    QByteArray key, iv, ciphertext;
  };
  const QList<Case> cases = {
      {"short key", key.left(16), iv, encrypted},
      {"short iv", key, iv.left(8), encrypted},
      {"empty", key, iv, {}},
      {"partial block", key, iv, encrypted.left(15)},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(aes256CbcDecrypt(c.key, c.iv, c.ciphertext), CryptoError) << c.what;
  }
  // A wrong key nearly always leaves invalid padding behind.
  int refused = 0;
  // A decrypted last byte of 0x01 alone passes as valid padding, by chance about once in 256 keys.
  // The test therefore counts refusals over 26 keys and does not demand that each one fails.
  for (char first = 'a'; first <= 'z'; ++first) {
    otherKey[1] = first;
    try {
      aes256CbcDecrypt(otherKey, iv, encrypted);
    } catch (const CryptoError&) {
      ++refused;
    }
  }
  EXPECT_GE(refused, 20);
  // The refusals leave nothing behind for the next call.
  EXPECT_EQ(aes256CbcDecrypt(key, iv, encrypted), QByteArray("Praxis"));
}

TEST(CryptoTest, StandardBase64DecodingIsStrict) {
  // Sixteen bytes are five groups of three and one byte over: 20 characters, then two more and two
  // padding signs. The slashes also show the standard alphabet, since the URL variant writes
  // underscores there.
  EXPECT_EQ(base64Encode(QByteArray(16, '\xff')), QByteArray("/////////////////////w=="));
  EXPECT_EQ(base64Decode("/////////////////////w=="), QByteArray(16, '\xff'));
  EXPECT_FALSE(base64Decode("kein base64!").has_value());
  // The length of four is right, but padding may stand only at the end.
  EXPECT_FALSE(base64Decode("ab=c").has_value());
}

}  // namespace
}  // namespace tirva
