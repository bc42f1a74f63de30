/*
 * Checks the ranked search of VocabularyIndex from two sides. Small hand-written tables state the
 * expected codes outright, while larger and odder data is compared with plainSearch, which applies
 * the ranking rule to one entry after another without any index. In the table tests the rows pass
 * through indexOf, which builds a fresh index from them. Results are compared as ordered lists of
 * codes, so a wrong rank fails just as a missing hit does. plainSearch does no umlaut folding, so
 * it is only compared with indexes built with folding off.
 */
#include "app/codes/vocabulary_index.h"

#include "tests/codes/synthetic_catalogue.h"
#include "tests/support/qt_printers.h"

#include <algorithm>
#include <array>

#include <gtest/gtest.h>

namespace tirva {
namespace {

struct Row {
  QString code;
  QString description;
  QStringList synonyms;
};

// One entry for each tier of the query "tin", listed worst tier first, so that the result
// order can only come from the tiers.
const QList<Row> kTiers{
    {"XTIN", "Anderes", {}},                                // code contains
    {"TIN1", "Sonstiges", {}},                              // code starts with
    {"H92.0", "Otalgie", {"Ohrenschmerzen mit Tinnitus"}},  // synonym contains
    {"H91.2", "Hörsturz", {"Tinnitus nach Hörsturz"}},      // synonym starts with
    {"H93.9", "Chronischer Tinnitus", {}},                  // description contains
    {"H93.1", "Tinnitus aurium", {"Ohrgeräusch"}},          // description starts with
};

// The same code twice: once matching only inside its description, later at its start.
const QList<Row> kDuplicates{
    {"H66.9", "Akute Otitis media", {}},
    {"J30.1", "Beschwerden bei Otitis", {}},
    {"H66.9", "Otitis media, nicht näher bezeichnet", {}},
};

// Gives the codes R00 to R12, one match more than the search returns. The description is the same
// throughout, so the rows share a tier and only entry order can decide which one falls off the
// end.
QList<Row> thirteenMatches() {
  QList<Row> rows;
  for (int i = 0; i < 13; ++i)
    rows.append({QStringLiteral("R%1").arg(i, 2, 10, QChar(u'0')), "Rhinitis", {}});
  return rows;
}

// Splits the rows into the two parallel lists that build pairs by position. A row without synonyms
// still adds its empty list, because build drops the synonyms altogether when the two counts
// differ.
VocabularyIndex indexOf(const QList<Row>& rows, bool foldUmlauts) {
  VocabularyIndex index(foldUmlauts);
  QList<BillingCodeEntry> entries;
  QList<QStringList> synonyms;
  for (const Row& row : rows) {
    entries.append({row.code, row.description});
    synonyms.append(row.synonyms);
  }
  index.build(entries, synonyms);
  return index;
}

QStringList indexCodesOf(const QList<BillingCodeEntry>& entries) {
  QStringList codes;
  for (const BillingCodeEntry& entry : entries) codes << entry.code;
  return codes;
}

TEST(VocabularyIndexTest, SearchesInTiersCapsAtTwelveAndKeepsEachCodeOnce) {
  struct Case {
    const char* name;
    QList<Row> rows;
    bool foldUmlauts;
    QString query;
    QStringList expected;
  };
  // The exact reverse of the order in kTiers, so a search that merely kept entry order would fail.
  const QStringList allTiers{"H93.1", "H93.9", "H91.2", "H92.0", "TIN1", "XTIN"};
  QStringList firstTwelve;
  // R00 to R11; the thirteenth row, R12, must be cut off.
  for (int i = 0; i < 12; ++i) firstTwelve << QStringLiteral("R%1").arg(i, 2, 10, QChar(u'0'));
  // For "otitis" the third row of kDuplicates starts with the query and puts H66.9 first. The
  // first two rows only contain it, so J30.1 follows and the first row's H66.9 is skipped as
  // already given.
  const Case cases[] = {
      {"prefix, contains, synonym prefix, synonym contains, code prefix, code contains", kTiers,
       false, "tin", allTiers},
      {"letter case and surrounding white space do not matter", kTiers, false, "  TIN ", allTiers},
      {"white space only", kTiers, false, " \t ", {}},
      {"nothing matches", kTiers, false, "Schwindel", {}},
      {"a code's start, in entry order", kTiers, false, "h93", {"H93.9", "H93.1"}},
      {"inside a code only", kTiers, false, "3.9", {"H93.9"}},
      {"an umlaut typed as such", kTiers, false, "Ohrgeräusch", {"H93.1"}},
      {"an umlaut spelled out, built-in catalogue", kTiers, false, "ohrgeraeusch", {}},
      {"an umlaut spelled out, register", kTiers, true, "ohrgeraeusch", {"H93.1"}},
      {"ß spelled out, register",
       {{"R42", "Schwindel beim Aufstehen, Blutdruckabfall", {}}},
       true,
       "blutdruckabfall",
       {"R42"}},
      {"a letter outside the common alphabet",
       {{"H81.0", "Morbus Ménière", {}}},
       false,
       "MÉNI",
       {"H81.0"}},
      {"a query longer than the text it begins", {{"R4", "Ohr", {}}}, false, "ohrx", {}},
      {"a duplicate code appears once, at its better tier",
       kDuplicates,
       false,
       "otitis",
       {"H66.9", "J30.1"}},
      {"thirteen matches give twelve, in entry order", thirteenMatches(), false, "rhin",
       firstTwelve},
  };
  for (const Case& c : cases) {
    // Folding is chosen in the constructor, so each case needs an index of its own.
    const VocabularyIndex index = indexOf(c.rows, c.foldUmlauts);
    EXPECT_EQ(indexCodesOf(index.search(c.query)), c.expected) << c.name;
  }
}

// Both H66.9 rows carry the same code, so a list of codes cannot tell which one was returned. The
// description can: it must come from the later row, which starts with the query.
TEST(VocabularyIndexTest, ADuplicateCodeShowsTheEntryOfItsBetterTier) {
  const QList<BillingCodeEntry> found = indexOf(kDuplicates, false).search("otitis");
  // Stops here on an empty result, since first() needs at least one element.
  ASSERT_FALSE(found.isEmpty());
  EXPECT_EQ(found.first().description, QStringLiteral("Otitis media, nicht näher bezeichnet"));
}

// Two entries meet a single synonym list. By position it would fit H93.1, yet it must not be used,
// while the entries themselves stay searchable by description.
TEST(VocabularyIndexTest, SynonymsOfAnotherCountAreDroppedAsAWhole) {
  VocabularyIndex index(false);
  index.build({{"H93.1", "Tinnitus aurium"}, {"H91.2", "Hörsturz"}},
              QList<QStringList>{{"Ohrgeräusch"}});
  EXPECT_TRUE(index.search("Ohrgeräusch").isEmpty());
  EXPECT_EQ(indexCodesOf(index.search("Hörsturz")), QStringList{"H91.2"});

  index.build({});  // a new build replaces the content
  EXPECT_TRUE(index.search("Hörsturz").isEmpty());
}

}  // namespace
}  // namespace tirva

namespace tirva {
namespace {

// The tiers as the plain rule states them, entry by entry: the optimised search must agree.
QStringList plainSearch(const QList<BillingCodeEntry>& entries, const QList<QStringList>& synonyms,
                        const QString& query) {
  // Only the query is trimmed; the texts are lower-cased but keep their white space.
  const QString q = query.trimmed().toLower();
  // Every text starts with the empty string, so without this line a blank query would match all
  // entries.
  if (q.isEmpty()) return {};
  // Holds positions rather than codes. They are appended in ascending order, which keeps entry
  // order within a tier.
  std::array<QList<qsizetype>, 6> tiers;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const QString description = entries[i].description.toLower();
    const QString code = entries[i].code.toLower();
    // Reads synonyms[i] without a check, so callers must pass one list, possibly empty, for each
    // entry.
    const auto anySynonym = [&](auto test) {
      return std::any_of(synonyms[i].begin(), synonyms[i].end(),
                         [&](const QString& s) { return test(s.toLower()); });
    };
    // Ordered from best to worst tier. Whatever starts with the query also contains it, so the
    // stricter test has to stand before the looser one.
    const bool tests[] = {description.startsWith(q),
                          description.contains(q),
                          anySynonym([&](const QString& s) { return s.startsWith(q); }),
                          anySynonym([&](const QString& s) { return s.contains(q); }),
                          code.startsWith(q),
                          code.contains(q)};
    for (int tier = 0; tier < 6; ++tier) {
      if (tests[tier]) {
        tiers[tier].append(i);
        // An entry counts only in its best tier; without the break it would be listed again in the
        // worse ones.
        break;
      }
    }
  }
  QStringList codes;
  for (const auto& tier : tiers) {
    for (const qsizetype i : tier) {
      // Tiers are walked from the best down, so a repeated code keeps the place of its best match
      // and takes up no second slot of the twelve.
      if (!codes.contains(entries[i].code)) codes << entries[i].code;
      if (codes.size() == 12) return codes;
    }
  }
  return codes;
}

TEST(VocabularyIndexTest, AFullSizeCatalogueGivesWhatThePlainRuleGives) {
  const auto [entries, synonyms] = test::syntheticIcdRows(20000);
  VocabularyIndex index(false);
  index.build(entries, synonyms);

  QStringList queries{"o",
                      "oh",
                      "ohr",
                      "Ohrgeräusch",
                      "ohrensausen",
                      "a00",
                      "t42.",
                      "9.9",
                      "ä",
                      "nicht näher",
                      "keit",
                      "xyz",
                      "Hörminderung der Zunge",
                      " s ",
                      "z",
                      "zu",
                      "h6",
                      "6.",
                      "ß"};
  // Pieces of every 997th title, from its middle and its end, of one to five characters.
  for (qsizetype i = 0; i < entries.size(); i += 997) {
    // With 20000 entries the step of 997 picks 21 titles, from 0 to 19940, and each adds seven
    // queries. Taken from the data itself, the pieces also begin and end in the middle of words;
    // mid(1, 3) of a code such as "H93.1" would be "93.".
    const QString& title = entries[i].description;
    queries << title.mid(title.size() / 2, 5) << title.right(3) << entries[i].code.mid(1, 3)
            << title.mid(title.size() / 3, 2) << title.right(1) << title.left(2)
            << entries[i].code.right(2);
  }
  for (const QString& query : queries) {
    QStringList found;
    for (const BillingCodeEntry& entry : index.search(query)) found << entry.code;
    EXPECT_EQ(found, plainSearch(entries, synonyms, query)) << query.toStdString();
  }
}

// Texts that end in the query, are the query, hold a NUL or the character the index pads texts
// with: the search still answers what the plain rule answers.
TEST(VocabularyIndexTest, TextEndsShortTextsAndUnusualCharactersGiveWhatThePlainRuleGives) {
  // This character is put inside a description and into queries, so padding must be told apart
  // from real text. The query "b" plus padding must find nothing, although several texts end in
  // "b".
  const QChar padding(u'\uFFFF');
  const QList<BillingCodeEntry> entries{{"A1", "ab"},
                                        {"A2", "b"},
                                        {"A3", QStringLiteral("x") + padding + "y"},
                                        {"A4", QStringLiteral("n") + QChar(u'\0') + "ul"},
                                        {"A5", ""},
                                        {"A6", "abab"}};
  // One list for each entry, as both build and plainSearch need. For the query "b" the order is A2
  // (description starts), A1 and A6 (description contains), then A4 and A5 (synonym starts).
  const QList<QStringList> synonyms{{"cab"}, {}, {}, {"ba"}, {"b"}, {}};
  VocabularyIndex index(false);
  index.build(entries, synonyms);
  const QStringList queries{"b",
                            "ab",
                            "ba",
                            "bab",
                            "abab",
                            "a",
                            "1",
                            "a2",
                            QString(padding),
                            QStringLiteral("b") + padding,
                            QStringLiteral("x") + padding,
                            QString(QChar(u'\0')),
                            QStringLiteral("n") + QChar(u'\0'),
                            QStringLiteral("n") + QChar(u'\0') + "u"};
  for (const QString& query : queries) {
    QStringList found;
    for (const BillingCodeEntry& entry : index.search(query)) found << entry.code;
    EXPECT_EQ(found, plainSearch(entries, synonyms, query)) << query.toStdString();
  }
}

}  // namespace
}  // namespace tirva
