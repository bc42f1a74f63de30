/*
 * Checks the JSON layer: documents that keep their key order, parsing that answers an empty
 * optional instead of throwing, a limit on nesting, and conversion to and from Qt types. A refused
 * text can be explained by a reason, which gives a position or a kind of problem but does not
 * quote the text.
 */
#include "app/platform/base/json.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

TEST(JsonTest, KeepsKeyOrderAndWritesCompactUtf8) {
  Json document = Json::object();
  // The keys are added out of alphabetical order, zeta before alpha, so a container that sorts
  // them would fail the comparison.
  document["version"] = "2.0";
  document["zeta"] = QStringLiteral("Größe");
  document["alpha"] = Json::array({1, true, nullptr});
  EXPECT_EQ(toJsonBytes(document),
            QByteArray(R"({"version":"2.0","zeta":"Größe","alpha":[1,true,null]})"));
}

TEST(JsonTest, MalformedTextParsesToNothing) {
  EXPECT_FALSE(parseJson("{\"a\":").has_value());
  EXPECT_FALSE(parseJson("").has_value());
  ASSERT_TRUE(parseJson("{\"a\":1}").has_value());
  EXPECT_EQ((*parseJson("{\"a\":1}"))["a"].get<int>(), 1);
}

TEST(JsonTest, RefusesDocumentsNestedDeeperThanTheLimit) {
  // Valid JSON at each depth from one up, so only the limit can be the reason for a refusal.
  const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
  EXPECT_TRUE(parseJson(nested(kMaxJsonDepth)).has_value());
  EXPECT_FALSE(parseJson(nested(kMaxJsonDepth + 1)).has_value());
  // Deep enough that a check made after a recursive parse could come too late, with the stack
  // already used up.
  EXPECT_FALSE(parseJson(nested(50'000)).has_value());
  // Brackets inside texts, escaped quotes among them, are no nesting.
  const QByteArray text = "{\"a\":\"\\\"" + QByteArray(100, '[') + "\"}";
  ASSERT_TRUE(parseJson(text).has_value());
  // The escaped quote is one character and the brackets are 100. If that quote were taken for the
  // end of the text, the brackets would count as nesting and exceed the limit of 64.
  EXPECT_EQ((*parseJson(text))["a"].get<std::string>().size(), 101u);
}

TEST(JsonTest, ARefusalSaysWhyWithoutQuotingTheText) {
  // Positions count from one, and a text that ends too early is reported one past its last byte:
  // the first text has 19 bytes, which gives 20, and the empty one gives 1.
  const std::pair<QByteArray, QString> cases[] = {
      {"{\"name\":\"Mustermann", "syntax error at byte 20"},
      {"Erika", "syntax error at byte 1"},
      {"", "syntax error at byte 1"},
      {QByteArray(65, '[') + QByteArray(65, ']'), "nested deeper than 64 levels"},
      // A number no double holds is refused, not thrown out of the parser.
      {"{\"dob\":1e999}", "a number out of range"},
  };
  for (const auto& [text, reason] : cases) {
    QString whyRefused;
    EXPECT_FALSE(parseJson(text, whyRefused).has_value()) << text.left(20).toStdString();
    EXPECT_EQ(whyRefused, reason) << text.left(20).toStdString();
  }
  QString whyRefused;
  EXPECT_TRUE(parseJson("[1]", whyRefused).has_value());
  EXPECT_TRUE(whyRefused.isEmpty());
}

TEST(JsonTest, VariantBridgeRoundTripsNestedValues) {
  const Json original = Json::parse(R"({"b":[1,2.5,"x",{"c":false}],"a":null})");
  const QVariant variant = toVariant(original);
  // Objects become variant maps and arrays variant lists, at each level.
  EXPECT_EQ(variant.toMap().value("b").toList().at(2).toString(), QStringLiteral("x"));
  const Json back = fromVariant(variant);
  // Qt maps sort their keys; the content is the same.
  EXPECT_EQ(back["b"], original["b"]);
  EXPECT_TRUE(back["a"].is_null());
}

TEST(JsonTest, QStringConvertsBothWays) {
  // The first letter takes two bytes in UTF-8, so a conversion that took bytes for characters
  // would change the text.
  Json value = QStringLiteral("Ärztin");
  EXPECT_EQ(value.get<QString>(), QStringLiteral("Ärztin"));
}

}  // namespace
}  // namespace tirva
