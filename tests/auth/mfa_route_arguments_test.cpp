/*
 * Checks how parseMfaRouteArguments turns a loosely typed QVariant into route arguments: a string
 * is a factor id alone, a map can add a name and the list of all factors, and input without a
 * factor id gives no result.
 */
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

  // A factor without a friendly name stays unnamed, whichever way the name is missing.
  const auto unnamed = parseMfaRouteArguments(QVariantMap{
      {"factorId", "f4"},
      {"factorName", QVariant()},
      {"allFactors",
       QVariantList{QVariantMap{{"id", "f4"}, {"name", QVariant()}},
                    QVariantMap{{"id", "f5"}, {"name", ""}}, QVariantMap{{"id", "f6"}}}}});
  // The list holds a null name, an empty name and no name key at all; each must come out as an
  // absent name, not as an empty string.
  ASSERT_TRUE(unnamed && unnamed->allFactors);
  EXPECT_FALSE(unnamed->factorName);
  for (const auto& factor : *unnamed->allFactors)
    EXPECT_FALSE(factor.name) << factor.id.toStdString();

  // A name cannot replace the missing id, and an invalid QVariant is refused in the same way.
  EXPECT_FALSE(parseMfaRouteArguments(QVariantMap{{"factorName", "x"}}));
  EXPECT_FALSE(parseMfaRouteArguments(QVariant()));
}

}  // namespace
}  // namespace tirva
