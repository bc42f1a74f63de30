/*
 * Checks the text side of the ICD register: writing a list of codes into a prompt as a brace
 * block, reading such a block back into pairs of code and text, and finding a typed code among the
 * rows. The parts fit together, since IcdRegisterRows is built from the same kind of pairs that
 * parseCodeCatalogBlock returns. Rows are looked up by a key of base, certainty and side joined
 * with bars, for example "H66.9|G|+R".
 */
#include "app/codes/code_catalog_prompt.h"
#include "app/codes/icd_register_rows.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

const Json kTwoCodes = Json::parse(R"([
    {"code": "H66.9", "description": "Mittelohrentzündung"},
    {"code": "J30.1", "description": "Heuschnupfen \"saisonal\""}])");
const QString kTwoCodesBlock = QString::fromUtf8(
    "{{\n  \"H66.9\": \"Mittelohrentzündung\",\n  \"J30.1\": \"Heuschnupfen "
    "\\\"saisonal\\\"\"\n}}");

TEST(CodeCatalogPromptTest, TheBlockTakesThePlaceOfTheMarkerOrFollowsThePrompt) {
  struct Case {
    const char* name;
    std::optional<QString> prompt;
    Json catalog;
    QString expected;
  };
  // Without a marker the block follows the prompt after one line feed: a prompt ending in a
  // carriage return and three line feeds loses the line feeds, and one is put back. An empty array
  // still writes a block with no pairs, but a catalogue that is not an array leaves the prompt as
  // it is. A numeric code is taken as text, and a null description becomes empty.
  const Case cases[] = {
      {"marker in the middle", "Codes:\n$code_catalog\nNur diese.", kTwoCodes,
       "Codes:\n" + kTwoCodesBlock + "\nNur diese."},
      {"only the first marker", "$code_catalog $code_catalog", kTwoCodes,
       kTwoCodesBlock + " $code_catalog"},
      {"no marker: trailing line breaks go, a carriage return stays", "Regeln\r\n\n\n", kTwoCodes,
       "Regeln\r\n" + kTwoCodesBlock},
      {"empty prompt", "", kTwoCodes, kTwoCodesBlock},
      {"no prompt", std::nullopt, kTwoCodes, kTwoCodesBlock},
      {"catalogue not an array", "Regeln", Json::object(), "Regeln"},
      {"unusable elements are skipped", "",
       Json::parse(R"([{"description": "ohne Code"}, {"code": "", "description": "leer"},
                       "H66.9", {"code": 3230}, {"code": "R42", "description": null}])"),
       "{{\n  \"3230\": \"\",\n  \"R42\": \"\"\n}}"},
      {"nothing usable", "", Json::array(), "{{\n\n}}"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(buildCodeCatalogPrompt(c.prompt, c.catalog), c.expected) << c.name;
}

TEST(CodeCatalogPromptTest, BlocksParseKeyedByCode) {
  struct Case {
    const char* name;
    QString text;
    CodeTextPairs expected;
  };
  const CodeTextPairs byCode{{"H66.9", "Mittelohrentzündung"}, {"J30.1", "Heuschnupfen"}};
  // The side with more code-like texts is taken as the code. In the wording-first case the values
  // win by 2 to 0 and the pairs are swapped; in the tie both sides have one, H66.9 and J30.1G, so
  // nothing is swapped. A null value becomes the text "null" here, unlike a null description when
  // a block is built.
  const Case cases[] = {
      {"double braces inside a prompt",
       "Vorher {x}\n{{\n  \"H66.9\": \"Mittelohrentzündung\",\n  \"J30.1\": \"Heuschnupfen\"\n}}"
       "\nNachher",
       byCode},
      {"single braces", R"(Liste: {"H66.9": "Mittelohrentzündung", "J30.1": "Heuschnupfen"})",
       byCode},
      {"a trailing comma", "{{\"H66.9\": \"Mittelohrentzündung\", \"J30.1\": \"Heuschnupfen\",\n}}",
       byCode},
      {"wording first", R"({{"Mittelohrentzündung": "H66.9", "Heuschnupfen": "J30.1"}})", byCode},
      {"a tie keeps the written order",
       R"({{"H66.9": "J30.1G", "Tinnitus": "Ohrgeräusch"}})",
       {{"H66.9", "J30.1G"}, {"Tinnitus", "Ohrgeräusch"}}},
      {"a later equal code replaces the text in place",
       R"({{"H66.9": "alt", "R42": "Schwindel", "H66.9": "neu"}})",
       {{"H66.9", "neu"}, {"R42", "Schwindel"}}},
      {"values in their text form",
       R"({{"R42": 1, "H66.9": null}})",
       {{"R42", "1"}, {"H66.9", "null"}}},
      {"no block", "Keine Liste", {}},
      {"not JSON", "{{H66.9: Mittelohr}}", {}},
      {"an empty block", "{{\n\n}}", {}},
      {"empty text", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseCodeCatalogBlock(c.text), c.expected) << c.name;
}

TEST(CodeCatalogPromptTest, WhatLooksLikeACode) {
  // The accepted texts start with an upper-case letter or a digit; "Ohr" fails although it starts
  // that way, as it has no digit. Lower case later in the text, as in "J30.1Gg", is accepted.
  const QList<QPair<QString, bool>> cases{
      {"H66.9", true},   {"J30.1G", true},
      {"03230", true},   {"Tinnitus", false},
      {"H66 9", false},  {"-", false},
      {"", false},       {"H66.9G+R-LINKS-X", false},  // 16 characters
      {"h66.9", false},  {"Ohr", false},
      {"J30.1Gg", true},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(looksLikeCode(text), expected) << text.toStdString();
}

TEST(IcdCodePartsTest, SplitsBaseCertaintyAndSide) {
  struct Case {
    QString code;
    IcdCodeParts parts;
    QString key;
  };
  // The certainty letter splits off after a digit or a dot, and the side keeps its plus sign.
  // key() drops the trailing dot of the base, so "H66.G" has the base "H66." but the key "H66|G|".
  const Case cases[] = {
      {"H66.9G+R", {"H66.9", "G", "+R"}, "H66.9|G|+R"},
      {"H66.9+V", {"H66.9", "V", ""}, "H66.9|V|"},
      {"H66.G", {"H66.", "G", ""}, "H66|G|"},
      {"H66.9", {"H66.9", "", ""}, "H66.9||"},
      {"G", {"G", "", ""}, "G||"},
      {"H90.3+B", {"H90.3", "", "+B"}, "H90.3||+B"},
      {"H90.3g", {"H90.3g", "", ""}, "H90.3g||"},  // lower case is no certainty
      {"HZ", {"HZ", "", ""}, "HZ||"},              // a letter before it: part of the code
  };
  for (const Case& c : cases) {
    const IcdCodeParts parts = IcdCodeParts::parse(c.code);
    EXPECT_EQ(parts, c.parts) << c.code.toStdString();
    EXPECT_EQ(parts.key(), c.key) << c.code.toStdString();
  }
}

TEST(IcdRegisterRowsTest, LooksUpTheRegistersFormOfATypedCode) {
  const IcdRegisterRows rows(CodeTextPairs{{"H66.9", "Mittelohrentzündung"},
                                           {"H90.3+B", "Innenohrschwerhörigkeit beidseits"},
                                           {"J30.1Z", "Zustand nach Heuschnupfen"},
                                           {"R42", "Schwindel"},
                                           {"R42", "Schwindel, neu"}});
  // Both R42 rows stay in the list, while the key map holds the later one.
  EXPECT_EQ(rows.rows().size(), 5);
  EXPECT_EQ(rows.byKey().value("R42||").text, QStringLiteral("Schwindel, neu"));

  struct Case {
    QString typed;
    std::optional<BillingCodeEntry> expected;
  };
  // For "H66.9G+R" no row has the key H66.9|G|+R, so the assured G falls back to the plain H66.9
  // row; the answer keeps the G but not the side, which that row lacks. "H90.3G+B" finds the row
  // with side B and so keeps it. "H90.3+L" finds nothing, as H90.3 is registered for side B alone.
  const Case cases[] = {
      {" H66.9 ", BillingCodeEntry{"H66.9", "Mittelohrentzündung"}},
      {"H66.9G", BillingCodeEntry{"H66.9G", "Mittelohrentzündung"}},    // assured falls back
      {"H66.9G+R", BillingCodeEntry{"H66.9G", "Mittelohrentzündung"}},  // and drops the side
      {"H66.9V", std::nullopt},                                         // suspected does not
      {"H90.3+B", BillingCodeEntry{"H90.3+B", "Innenohrschwerhörigkeit beidseits"}},
      {"H90.3G+B", BillingCodeEntry{"H90.3G+B", "Innenohrschwerhörigkeit beidseits"}},
      {"H90.3+L", std::nullopt},
      {"J30.1Z+R", BillingCodeEntry{"J30.1Z", "Zustand nach Heuschnupfen"}},
      {"J30.1", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(rows.lookup(c.typed), c.expected) << c.typed.toStdString();
}

TEST(IcdRegisterRowsTest, RowsAreValues) {
  const RegisterRow row{"H66.9", "Otitis media"};
  EXPECT_EQ(row.toString(), QStringLiteral("RegisterRow(H66.9: Otitis media)"));
  EXPECT_EQ(row, (RegisterRow{"H66.9", "Otitis media"}));
  EXPECT_NE(row, (RegisterRow{"H66.9", "Otitis"}));
  // Equal rows need equal hashes, or a QHash or QSet could not find them again.
  EXPECT_EQ(qHash(row), qHash(RegisterRow{"H66.9", "Otitis media"}));
}

}  // namespace
}  // namespace tirva
