/*
 * Signs one set of claims and checks that verification gives them back only before expiry, with
 * the same secret and with unchanged text.
 */
#include "devstack/hosted/jwt.h"

#include <gtest/gtest.h>

namespace devstack {
namespace {

const QByteArray kSecret = "test-secret";

TEST(JwtTest, VerifiesItsOwnTokensOnly) {
  const tirva::Json claims{{"sub", "u1"}, {"exp", 2000}};
  const QByteArray token = signJwt(claims, kSecret);
  // The expiry is exclusive: with exp 2000, the time 1999 passes and 2000 fails.
  EXPECT_EQ(verifyJwt(token, kSecret, 1999), claims);
  EXPECT_FALSE(verifyJwt(token, kSecret, 2000)) << "expired";
  EXPECT_FALSE(verifyJwt(token, "other-secret", 1000)) << "foreign signature";
  QByteArray tampered = token;
  // Replaces the second character of the claims part by one that surely differs from it.
  tampered[tampered.indexOf('.') + 2] = tampered[tampered.indexOf('.') + 2] == 'a' ? 'b' : 'a';
  EXPECT_FALSE(verifyJwt(tampered, kSecret, 1000)) << "changed claims";
  EXPECT_FALSE(verifyJwt("a.b", kSecret, 1000));
}

}  // namespace
}  // namespace devstack
