/*
 * Runs model output of many shapes through cleaning to JSON text, parsing into code entries and
 * normalizing to one canonical array. A single table holds the expected result of all three for
 * each input, which shows where they differ. Text that cannot be read as a code list is kept as it
 * is and yields no entries, while an empty list normalizes to empty text.
 */
#include "app/recording/form/code_list_text.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

struct CodeListCase {
  const char* name;
  QString input;
  QString cleaned;     // cleanModelJson
  QString normalized;  // normalizeCodeField
  // Expected parseCodeEntries result, in the order of the input. It is empty both for an empty
  // list and for unreadable text.
  QList<BillingCodeEntry> entries;
};

BillingCodeEntry entry(const char* code, const char* description = "") {
  return {QString::fromUtf8(code), QString::fromUtf8(description)};
}

QString text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// Already in canonical form, so cleaning and normalizing must return it unchanged; several
// differently written inputs normalize to it.
const QString kHypertonie = text(R"([{"code":"I10","description":"Hypertonie"}])");

TEST(CodeListText, CleansParsesAndNormalizesModelOutput) {
  // Cleaning keeps the spacing of JSON that is already readable, while normalizing rewrites it
  // compactly. In the equals pairs I10 stays ahead of E11.9, so entries follow the text and not
  // sorted keys. A null description becomes the text "null", but a missing one becomes empty.
  const std::vector<CodeListCase> cases = {
      {"object text",
       text(R"({"J06.9": "Akute Infektion"})"),
       text(R"({"J06.9": "Akute Infektion"})"),
       text(R"([{"code":"J06.9","description":"Akute Infektion"}])"),
       {entry("J06.9", "Akute Infektion")}},
      {"canonical array", kHypertonie, kHypertonie, kHypertonie, {entry("I10", "Hypertonie")}},
      {"array of a text and an object with only a code",
       text(R"(["J06.9", {"code": "I10"}])"),
       text(R"(["J06.9", {"code": "I10"}])"),
       text(R"([{"code":"J06.9","description":""},{"code":"I10","description":""}])"),
       {entry("J06.9"), entry("I10")}},
      {"fenced block tagged json",
       text("```json\n[{\"code\": \"I10\", \"description\": \"Hypertonie\"}]\n```"),
       text(R"([{"code": "I10", "description": "Hypertonie"}])"),
       kHypertonie,
       {entry("I10", "Hypertonie")}},
      {"single quotes",
       text("{'I10': 'Hypertonie'}"),
       text(R"({"I10": "Hypertonie"})"),
       kHypertonie,
       {entry("I10", "Hypertonie")}},
      {"quoted JSON text",
       text(R"("{\"I10\": \"Hypertonie\"}")"),
       text(R"({"I10": "Hypertonie"})"),
       kHypertonie,
       {entry("I10", "Hypertonie")}},
      {"equals pairs",
       text(R"({"I10" = "Hypertonie", "E11.9" = "Diabetes"})"),
       text(R"({"I10":"Hypertonie","E11.9":"Diabetes"})"),
       text(
           R"([{"code":"I10","description":"Hypertonie"},{"code":"E11.9","description":"Diabetes"}])"),
       {entry("I10", "Hypertonie"), entry("E11.9", "Diabetes")}},
      {"triple braces",
       text(R"({{{"I10": "Hypertonie"}}})"),
       text(R"({"I10": "Hypertonie"})"),
       kHypertonie,
       {entry("I10", "Hypertonie")}},
      {"leading JSON tag",
       text(R"(JSON {"I10": "Hypertonie"})"),
       text(R"({"I10": "Hypertonie"})"),
       kHypertonie,
       {entry("I10", "Hypertonie")}},
      {"null description",
       text(R"({"I10": null})"),
       text(R"({"I10": null})"),
       text(R"([{"code":"I10","description":"null"}])"),
       {entry("I10", "null")}},
      {"empty array", text("[]"), text("[]"), QString(), {}},
      {"empty object", text(" {} "), text("{}"), QString(), {}},
      {"free text",
       text("Keine Diagnose gestellt."),
       text("Keine Diagnose gestellt."),
       text("Keine Diagnose gestellt."),
       {}},
      {"a lone single quote", text("'"), text("'"), text("'"), {}},
      {"a number", text("42"), text("42"), text("42"), {}},
      {"broken JSON",
       text(R"([{"code": "I10")"),
       text(R"([{"code": "I10")"),
       text(R"([{"code": "I10")"),
       {}},
      {"empty", QString(), QString(), QString(), {}},
  };
  for (const CodeListCase& c : cases) {
    SCOPED_TRACE(c.name);
    // QString treats null and empty text as equal, so an expected QString() accepts either.
    EXPECT_EQ(cleanModelJson(c.input), c.cleaned);
    EXPECT_EQ(normalizeCodeField(c.input), c.normalized);
    EXPECT_EQ(parseCodeEntries(c.input), c.entries);
  }
}

TEST(CodeListText, EncodesEmptyListAsEmptyTextAndRoundTrips) {
  EXPECT_EQ(encodeCodeEntries({}), QString());
  // The inner quotes must be escaped on encoding to survive the way back, and Z00 covers an entry
  // without a description.
  const QList<BillingCodeEntry> entries = {entry("I10", "Hypertonie \"essentiell\""), entry("Z00")};
  EXPECT_EQ(parseCodeEntries(encodeCodeEntries(entries)), entries);
}

TEST(BillingCodeEntry, ReadableFormEqualityAndHash) {
  const BillingCodeEntry a = entry("J06.9", "Akute Infektion");
  EXPECT_EQ(a.toString(), text("BillingCodeEntry(code: J06.9, description: Akute Infektion)"));
  EXPECT_EQ(a, entry("J06.9", "Akute Infektion"));
  // Equal entries must hash alike, or lookups in a QHash or QSet would miss them.
  EXPECT_EQ(qHash(a), qHash(entry("J06.9", "Akute Infektion")));
  // The description counts too: the same code alone does not make two entries equal.
  EXPECT_NE(a, entry("J06.9"));
}

}  // namespace
}  // namespace tirva
