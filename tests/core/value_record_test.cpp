/*
 * Tests helpers that give plain structs a hash, a text and, where wanted, an equality from one
 * list of their fields. Each sample record returns that list from fields(), and its qHash,
 * toString or operator== hands the record on to recordHash, recordText or recordEqual. The tests
 * then check that the three agree: equal records hash alike, a change to one field shows up, and a
 * redacted field is hidden in the text yet still counts elsewhere.
 */
#include "app/core/value_record.h"

#include <gtest/gtest.h>

#include <functional>

namespace tirva {

// The records live beside the product's, outside an unnamed namespace, where qHash finds them.
enum class RecordTestTone { quiet, loud };

inline QString recordTestToneText(RecordTestTone tone) {
  return enumText(u"Tone", tone == RecordTestTone::quiet ? u"quiet" : u"loud");
}

// Nested in RecordTestSample, whose comparison, hash and text in turn need this record's own,
// printed as "Inner(level: 4)".
struct RecordTestInner {
  int level = 0;
  auto fields() const { return std::tuple(field(u"level", level)); }
  friend size_t qHash(const RecordTestInner& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"Inner", *this); }
  bool operator==(const RecordTestInner&) const = default;
};

// Mixes the kinds of field a record may hold. The defaulted operator== compares the members
// directly while hash and text go through fields(), so a new member must be added there too or two
// unequal records could hash and print alike.
struct RecordTestSample {
  QString key;
  int count = 0;
  bool on = false;
  RecordTestTone tone = RecordTestTone::quiet;
  std::optional<QString> note = {};
  QString secret;
  QMap<QString, int> weights;
  std::chrono::milliseconds after{0};
  RecordTestInner inner = {};
  // The order here is the order in the text. A third argument replaces the printer for that field
  // only: tone prints by name and secret as [redacted], while the hash still uses the real value.
  auto fields() const {
    return std::tuple(field(u"key", key), field(u"count", count), field(u"on", on),
                      field(u"tone", tone, recordTestToneText), field(u"note", note),
                      field(u"secret", secret, printRedacted), field(u"weights", weights),
                      field(u"after", after), field(u"inner", inner));
  }
  friend size_t qHash(const RecordTestSample& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"Sample", *this); }
  bool operator==(const RecordTestSample&) const = default;
};

// Two fields of one type let a test swap their values, so that only position tells the records
// apart.
struct RecordTestPair {
  int first = 0;
  int second = 0;
  auto fields() const { return std::tuple(field(u"first", first), field(u"second", second)); }
  friend size_t qHash(const RecordTestPair& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  bool operator==(const RecordTestPair&) const = default;
};

struct RecordTestSettings {
  QString name;
  Json settings = Json::object();
  auto fields() const { return std::tuple(field(u"name", name), field(u"settings", settings)); }
  friend size_t qHash(const RecordTestSettings& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  // Equality goes through recordEqual here, and it must agree with recordHash: records that
  // compare equal have to hash equal, or hashed containers would miss them.
  bool operator==(const RecordTestSettings& other) const { return recordEqual(*this, other); }
};

namespace {

TEST(ValueRecordTest, PrintsEveryFieldInOrderWithItsPrinter) {
  // on and note are left at their defaults and must still print, as false and null. The weights
  // are given b first but print a first, because QMap sorts by key; after prints its bare count,
  // 250.
  const RecordTestSample sample{.key = "F9",
                                .count = 3,
                                .tone = RecordTestTone::loud,
                                .secret = "Erika Muster",
                                .weights = {{"b", 2}, {"a", 1}},
                                .after = std::chrono::milliseconds(250),
                                .inner = {.level = 4}};
  EXPECT_EQ(sample.toString(),
            QStringLiteral("Sample(key: F9, count: 3, on: false, tone: Tone.loud, note: null, "
                           "secret: [redacted], weights: {a: 1, b: 2}, after: 250, "
                           "inner: Inner(level: 4))"));
}

// Each case changes one field: the record compares unequal, hashes apart and prints apart
// (except where the field prints redacted), so no field is left out of any of the three.
TEST(ValueRecordTest, EveryFieldCountsInComparisonHashAndText) {
  // printed tells whether the change may show in the text; it is false just for secret.
  struct Case {
    const char* field;
    std::function<void(RecordTestSample&)> change;
    bool printed;
  };
  // "note set" goes from no value to an empty string, which must count as a different value.
  const Case cases[] = {
      {"key", [](RecordTestSample& s) { s.key = "F10"; }, true},
      {"count", [](RecordTestSample& s) { s.count = 4; }, true},
      {"on", [](RecordTestSample& s) { s.on = true; }, true},
      {"tone", [](RecordTestSample& s) { s.tone = RecordTestTone::loud; }, true},
      {"note set", [](RecordTestSample& s) { s.note = ""; }, true},
      {"secret", [](RecordTestSample& s) { s.secret = "other"; }, false},
      {"weights", [](RecordTestSample& s) { s.weights.insert("c", 1); }, true},
      {"after", [](RecordTestSample& s) { s.after = std::chrono::milliseconds(1); }, true},
      {"inner", [](RecordTestSample& s) { s.inner.level = 1; }, true},
  };
  const RecordTestSample base{
      .key = "F9", .note = std::nullopt, .secret = "x", .weights = {{"a", 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    RecordTestSample changed = base;
    c.change(changed);
    EXPECT_NE(changed, base);
    // Both sides use the same seed, so a difference can come only from the changed field. Unequal
    // hashes are not guaranteed in general, but must hold for these values.
    EXPECT_NE(qHash(changed, 7), qHash(base, 7));
    // For secret both texts read [redacted], so the comparison gives false and matches printed.
    EXPECT_EQ(changed.toString() != base.toString(), c.printed);
  }
  const RecordTestSample copy = base;
  EXPECT_EQ(qHash(copy, 7), qHash(base, 7));
}

TEST(ValueRecordTest, HashTellsApartSwappedValuesAndFollowsTheSeed) {
  using Pair = RecordTestPair;
  // A hash that merely combined the fields symmetrically, as a plain XOR does, would give both
  // pairs the same result.
  EXPECT_NE(qHash(Pair{1, 2}), qHash(Pair{2, 1}));
  EXPECT_NE(qHash(Pair{1, 2}, 1), qHash(Pair{1, 2}, 2));
  // The third entry repeats the first and is dropped, which needs hash and equality to agree.
  QSet<Pair> set{{1, 2}, {2, 1}, {1, 2}};
  EXPECT_EQ(set.size(), 2);
}

TEST(ValueRecordTest, JsonComparesAndHashesByContentWhateverTheKeyOrder) {
  // ab and ba differ only in key order, both at the top and in the object inside the array; other
  // has 4 in place of 3 at the deepest level, so the comparison must go all the way down.
  const RecordTestSettings ab{"x", {{"a", 1}, {"b", {1, {{"c", 2}, {"d", 3}}}}}};
  const RecordTestSettings ba{"x", {{"b", {1, {{"d", 3}, {"c", 2}}}}, {"a", 1}}};
  const RecordTestSettings other{"x", {{"a", 1}, {"b", {1, {{"c", 2}, {"d", 4}}}}}};
  EXPECT_EQ(ab, ba);
  EXPECT_EQ(qHash(ab, 3), qHash(ba, 3));
  EXPECT_NE(ab, other);
  // Same settings under another name: the JSON field does not decide equality alone.
  EXPECT_NE(ab, (RecordTestSettings{"y", ab.settings}));
}

}  // namespace
}  // namespace tirva
