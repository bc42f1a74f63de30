/*
 * Checks the text that ValueText builds from a class name and its chained fields, and the short
 * form enumText gives an enum value.
 */
#include "app/core/value_text.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

struct Nested {
  int value = 0;
  QString toString() const { return ValueText("Nested").field(u"value", value).str(); }
};

TEST(ValueTextTest, PrintsClassNameAndFieldsInOrder) {
  const std::optional<QString> missing;
  // The map is filled with b before a. QMap keeps its keys sorted, so the expected text reads {a:
  // 1, b: 2}.
  QMap<QString, int> map{{"b", 2}, {"a", 1}};
  EXPECT_EQ(ValueText("Record")
                .field(u"name", QStringLiteral("x"))
                .field(u"flag", true)
                .field(u"count", 3)
                .field(u"missing", missing)
                .field(u"nested", Nested{5})
                .field(u"map", map)
                .str(),
            QStringLiteral("Record(name: x, flag: true, count: 3, missing: null, "
                           "nested: Nested(value: 5), map: {a: 1, b: 2})"));
  EXPECT_EQ(enumText(u"ServerMode", u"dev"), QStringLiteral("ServerMode.dev"));
}

}  // namespace
}  // namespace tirva
