/*
 * Checks the one-time codes against published vectors, the tolerated clock drift, the Base32 form
 * of the secret and the QR code drawn from its URI.
 */
#include "devstack/hosted/totp.h"

#include <gtest/gtest.h>

namespace devstack {
namespace {

// RFC 6238, appendix B (SHA-1 secret), cut to the six digits authenticator apps show.
TEST(TotpTest, MatchesTheRfcTestVectors) {
  const QByteArray secret = "12345678901234567890";
  // 1111111109 and 1111111111 lie on both sides of a step boundary, as 1111111110 is 30 times
  // 37037037. The codes are strings because leading zeros count, as in 005924.
  const std::vector<std::pair<qint64, QString>> vectors{{59, "287082"},
                                                        {1111111109, "081804"},
                                                        {1111111111, "050471"},
                                                        {1234567890, "005924"},
                                                        {2000000000, "279037"}};
  for (const auto& [time, code] : vectors) EXPECT_EQ(totpCode(secret, time), code) << time;
}

TEST(TotpTest, AcceptsOneStepOfDriftAndNoMore) {
  const QByteArray secret = newTotpSecret();
  // A multiple of 30, so it is the first second of a step. Thirty seconds either way is exactly
  // the neighbouring step, and 90 seconds back is three steps away.
  const qint64 now = 1'800'000'000;
  EXPECT_TRUE(verifyTotp(secret, totpCode(secret, now - 30), now));
  EXPECT_TRUE(verifyTotp(secret, totpCode(secret, now + 30), now));
  EXPECT_FALSE(verifyTotp(secret, totpCode(secret, now - 90), now));
  EXPECT_FALSE(verifyTotp(secret, QString(), now));
}

TEST(TotpTest, Base32RoundTripsAndRejectsForeignCharacters) {
  const QByteArray secret = newTotpSecret();
  EXPECT_EQ(base32Decode(base32Encode(secret)), secret);
  // 20 bytes are 160 bits, which make 32 characters of 5 bits and need no padding.
  EXPECT_EQ(base32Encode("12345678901234567890"),
            QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"));
  // The digit 1 is not in the Base32 alphabet; an empty result reports the failure.
  EXPECT_TRUE(base32Decode(QStringLiteral("GEZD1")).isEmpty());
}

TEST(TotpTest, QrCodeIsAnSvgDocument) {
  const QString svg = qrCodeSvg(
      totpUri(QStringLiteral("devstack"), QStringLiteral("a@b.example"), newTotpSecret()));
  EXPECT_TRUE(svg.startsWith(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"")));
  EXPECT_TRUE(svg.contains(QStringLiteral("<path")));
}

}  // namespace
}  // namespace devstack
