#include "app/auth/mfa_route_arguments.h"

#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace tirva {
namespace {

TEST(MfaRouteArgumentsTest, ReadsTheSecondFactorArguments) {
  const auto bare = parseMfaRouteArguments(QStringLiteral("f1"));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->factorId, QStringLiteral("f1"));
  EXPECT_FALSE(bare->factorName);

  const QVariantMap map{{"factorId", "f2"},
                        {"factorName", "Phone"},
                        {"allFactors", QVariantList{QVariantMap{{"id", "f2"}, {"name", "Phone"}},
                                                    QVariantMap{{"id", "f3"}, {"name", "Tab"}}}}};
  const auto full = parseMfaRouteArguments(map);
  ASSERT_TRUE(full && full->allFactors);
  EXPECT_EQ(full->factorName, QStringLiteral("Phone"));
  EXPECT_EQ(full->allFactors->size(), 2);
  EXPECT_EQ(full->allFactors->at(1).id, QStringLiteral("f3"));

  EXPECT_FALSE(parseMfaRouteArguments(QVariantMap{{"factorName", "x"}}));
  EXPECT_FALSE(parseMfaRouteArguments(QVariant()));
}

}  // namespace
}  // namespace tirva
