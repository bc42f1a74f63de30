// The selector kept for a discovered field, and the short texts that show fields, selectors and
// mapping keys.
#include "app/browser_record/field_descriptions.h"
#include "app/browser_record/field_picker_state.h"
#include "app/browser_record/selector_steps.h"
#include "app/connectors/browser/cdp_filler.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

// A record names just the keys its case needs. Missing keys count as having no value, down to the
// empty object, which gives an empty selector.
struct StableCase {
  const char* name;
  Json record;
  const char* expected;
};

class StableSelectorTest : public ::testing::TestWithParam<StableCase> {};

TEST_P(StableSelectorTest, KeepsTheSelectorThatSurvivesPageChanges) {
  EXPECT_EQ(buildStableFieldSelector(GetParam().record), QString::fromUtf8(GetParam().expected));
}

// The cases fix an order of preference: the model, then the placeholder, the editable attribute,
// an id inside the path, and last the selector as it is. The model "$parent.$data" is passed over
// because rows of an inline editor share it. A path through a tab pane puts ".tab-pane.active" in
// front, so that the field of the open pane is found. Page text is escaped for the quoted
// attribute value: a"b\c becomes a\"b\\c.
INSTANTIATE_TEST_SUITE_P(
    Records, StableSelectorTest,
    ::testing::Values(
        StableCase{
            "ModelInsideATabPane",
            {{"ngModel", "model.diagnosis"}, {"selector", "div.tab-pane:nth-child(2) > textarea"}},
            R"(.tab-pane.active [ng-model="model.diagnosis"])"},
        StableCase{
            "InlineEditorRowWithPlaceholder",
            {{"ngModel", "$parent.$data"}, {"placeholder", "Reason"}, {"selector", "#x > input"}},
            R"([placeholder="Reason"])"},
        StableCase{"InlineEditorRowWithoutPlaceholderKeepsItsPosition",
                   {{"ngModel", "$parent.$data"},
                    {"placeholder", ""},
                    {"selector", "#p .tab-pane > input:nth-child(1)"}},
                   ".tab-pane.active #p .tab-pane > input:nth-child(1)"},
        StableCase{"EditableAttributeMatchesThePagesAttribute",
                   {{"editable", "patient.family_name"}, {"selector", "span"}},
                   R"([editable-text="patient.family_name"])"},
        StableCase{
            "IdInsideThePath", {{"selector", "form.main > div > #reason-1 > input"}}, "#reason-1"},
        StableCase{"SelectorStartingWithAnIdStaysWhole",
                   {{"selector", "#main > div > input"}},
                   "#main > div > input"},
        StableCase{"QuotesAndBackslashesOfThePageAreEscaped",
                   {{"ngModel", R"(a"b\c)"}, {"selector", "x"}},
                   R"([ng-model="a\"b\\c"])"},
        StableCase{"NothingAtAll", Json::object(), ""}),
    [](const auto& info) { return info.param.name; });

struct DescribeCase {
  const char* name;
  Json record;
  QList<FieldChip> chips;
  // The fallback for a record without chips: in every case here either the chips or this line is
  // empty.
  const char* line;
};

class DescribeFieldTest : public ::testing::TestWithParam<DescribeCase> {};

TEST_P(DescribeFieldTest, ShowsAtMostTwoChipsOrTheSelector) {
  const FieldDescription description = describeDiscoveredField(GetParam().record);
  EXPECT_EQ(description.chips, GetParam().chips);
  EXPECT_EQ(description.line, QString::fromUtf8(GetParam().line));
}

// With label and placeholder present the current text is dropped, as two chips are the limit. The
// input type is added to INPUT but not to TEXTAREA, where it would repeat the type. Chips are cut
// after 20 characters and the selector line after 30, with "..." on top of that length.
// "#reason.x" is shortened to its id, while the "#" in a[href='#'] has no name behind it and is
// not taken for one.
INSTANTIATE_TEST_SUITE_P(
    Records, DescribeFieldTest,
    ::testing::Values(
        DescribeCase{"LabelAndPlaceholderWinOverTheText",
                     {{"label", "Reason"}, {"placeholder", "Why"}, {"currentText", "pain"}},
                     {{"label", "Reason"}, {"placeholder", "Why"}},
                     ""},
        DescribeCase{"TypeWithItsInputType",
                     {{"name", "n"}, {"type", "INPUT"}, {"inputType", "text"}},
                     {{"name", "n"}, {"type", "INPUT:text"}},
                     ""},
        DescribeCase{"TextAreaTypeAlone",
                     {{"type", "TEXTAREA"}, {"inputType", "textarea"}},
                     {{"type", "TEXTAREA"}},
                     ""},
        DescribeCase{"ChipOfTwentyCharactersStaysWhole",
                     {{"label", "12345678901234567890"}},
                     {{"label", "12345678901234567890"}},
                     ""},
        DescribeCase{"ChipOfTwentyOneIsCut",
                     {{"label", "123456789012345678901"}},
                     {{"label", "12345678901234567890..."}},
                     ""},
        DescribeCase{
            "SavedRecordShowsTheId", savedSelectorRecord("div > #reason.x > input"), {}, "#reason"},
        DescribeCase{"SavedRecordWithoutIdIsCutAtThirty",
                     savedSelectorRecord("div.form-group > div.col-6 > input.field"),
                     {},
                     "div.form-group > div.col-6 > i..."},
        DescribeCase{"HashWithoutIdReadsLikeAnyOtherSelector",
                     savedSelectorRecord("a[href='#']"),
                     {},
                     "a[href='#']"}),
    [](const auto& info) { return info.param.name; });

TEST(ShortSelectorNameTest, NamesIdClassesAndAttributesOrCutsTheEnds) {
  // The id comes first, then at most three classes and two attributes: from a.b.c.d.e[x][y][z] the
  // .e and the [z] are dropped. Without such parts the selector stays whole up to 60 characters.
  // The last case has 6 + 55 = 61, so its first 30 and last 20 characters remain around "...".
  const std::pair<QString, QString> cases[] = {
      {"#main > div.row.col-6.form-group > input[name=x]",
       "#main .row .col-6 .form-group [name=x]"},
      {"a.b.c.d.e[x][y][z]", ".b .c .d [x] [y]"},
      {"div > span", "div > span"},
      {QString(60, u'a'), QString(60, u'a')},
      {QStringLiteral("div > ") + QString(55, u'b'),
       QStringLiteral("div > ") + QString(24, u'b') + "..." + QString(20, u'b')}};
  for (const auto& [selector, expected] : cases)
    EXPECT_EQ(shortSelectorName(selector), expected) << selector.toStdString();
}

TEST(SelectorPartsTest, SplitsAtChildStepsAndBlanksAndNamesEachKind) {
  // A child step and a plain blank split alike, so the parts no longer tell which of the two stood
  // between them.
  EXPECT_EQ(splitSelectorSteps("#main > div.row input"),
            QStringList({"#main", "div.row", "input"}));
  EXPECT_EQ(splitSelectorSteps("  a>b   >  c  "), QStringList({"a", "b", "c"}));
  // Blanks alone give no step at all, not one empty step.
  EXPECT_TRUE(splitSelectorSteps(" ").isEmpty());
  // The first sign decides before the rest is looked at: ".a:hover" is a class although it has a
  // pseudo part, while "a:hover", which starts with an element name, counts as pseudo.
  const std::pair<const char*, const char*> kinds[] = {{"#main", "id"},
                                                       {".a:hover", "class"},
                                                       {"input[name=x]", "attribute"},
                                                       {"a:hover", "pseudo"},
                                                       {"div", "element"}};
  for (const auto& [step, kind] : kinds) EXPECT_EQ(selectorStepKind(step), kind) << step;
}

TEST(MappingEntryTest, TitleChipsAndDetailsFollowTheMostReadableText) {
  MappingEntryTexts texts{.selector = "div > input", .label = "Name", .nearbyLabel = "Name"};
  EXPECT_EQ(texts.title(), "Name");
  // Equal label and nearby label: neither chip on the card, both rows in the inspector.
  EXPECT_TRUE(texts.cardChips().isEmpty());
  // The extra parentheses are needed because the preprocessor splits macro arguments at commas
  // inside braces.
  EXPECT_EQ(texts.detailRows(), (QList<FieldChip>{{"nearbyLabel", "Name"}, {"label", "Name"}}));

  // One text, two limits: 51 characters are cut to 50 in the title and to 30 on the card.
  texts = {.selector = "x", .currentText = QString(51, u'c')};
  EXPECT_EQ(texts.title(), QString(50, u'c') + "...");
  EXPECT_EQ(texts.cardChips(), (QList<FieldChip>{{"currentText", QString(30, u'c') + "..."}}));

  texts = {.selector = "x", .nearbyLabel = "Only nearby"};
  EXPECT_EQ(texts.title(), "Only nearby");
  EXPECT_TRUE(texts.cardChips().isEmpty()) << "no text of its own: no chip row";

  // Placeholder and model get a prefix in the title, unlike the labels and the current text above,
  // which stand on their own. With nothing but a selector the title is its short name, so "#a > b"
  // reads "#a".
  EXPECT_EQ((MappingEntryTexts{.selector = "#a", .placeholder = "P"}).title(), "Placeholder: P");
  EXPECT_EQ((MappingEntryTexts{.selector = "#a", .model = "m"}).title(), "Model: m");
  EXPECT_EQ((MappingEntryTexts{.selector = "#a > b"}).title(), "#a");
  // The limit lies between these two lines: 50 characters are shown in full, 51 can be folded.
  EXPECT_FALSE(MappingEntryTexts{.selector = QString(50, u's')}.toVariant()["foldable"].toBool());
  EXPECT_TRUE(MappingEntryTexts{.selector = QString(51, u's')}.toVariant()["foldable"].toBool());
}

// Each record can be found through a different key: label, placeholder, model and selector. The
// stable selector of "#c" serves the picker test, where the stored mapping is not the field's
// plain selector.
QList<Json> pickerFields() {
  return {
      {{"selector", "#a"}, {"label", "Reason"}},
      {{"selector", "#b"}, {"placeholder", "Diagnosis"}},
      {{"selector", "#c"}, {"ngModel", "model.treatments"}, {"stableSelector", "[ng-model=\"t\"]"}},
      {{"selector", "div.reason > input"}}};
}

TEST(PickerFilterTest, MatchesLabelPlaceholderModelOrSelectorIgnoringCase) {
  // Returns the hits in the order the filter gives them, so the comparisons below also check that
  // the order of the fields is kept.
  const auto selectors = [](const QString& query) {
    QStringList found;
    for (const Json& field : filterPickerFields(pickerFields(), query))
      found << recordText(field, "selector");
    return found;
  };
  EXPECT_EQ(selectors(""), QStringList({"#a", "#b", "#c", "div.reason > input"}));
  // The first hit comes from the label "Reason", the second from the selector "div.reason >
  // input".
  EXPECT_EQ(selectors("REASON"), QStringList({"#a", "div.reason > input"}));
  EXPECT_EQ(selectors("treat"), QStringList({"#c"}));
  EXPECT_EQ(selectors(" reason"), QStringList()) << "the blank is part of the query";
  EXPECT_EQ(selectors("nothing"), QStringList());
}

TEST(FieldPickerTest, HandsBackTheChosenRecordNoneOrTheBareSelector) {
  // An empty optional stands for a confirmation with nothing chosen, which differs from no
  // confirmation at all: that would add no entry.
  QList<std::optional<Json>> picks;
  FieldPickerState picker("History", pickerFields(), std::nullopt);
  QObject::connect(&picker, &FieldPickerState::picked, [&](auto record) { picks << record; });
  EXPECT_TRUE(picker.selectedSelector().isNull());
  picker.confirm();
  picker.setSearchQuery("diag");
  // The count follows the search: "diag" is found only in the placeholder of "#b".
  EXPECT_EQ(picker.count(), 1);
  picker.select("#a");  // hidden by the search, still handed back
  picker.confirm();
  // An assertion that ends the test, because both entries are accessed by index right after it.
  ASSERT_EQ(picks.size(), 2);
  EXPECT_FALSE(picks[0]);
  EXPECT_EQ(recordText(*picks[1], "label"), "Reason");

  FieldPickerState stable("History", pickerFields(), QStringLiteral("[ng-model=\"t\"]"));
  EXPECT_EQ(stable.selectedSelector().toString(), "#c") << "a stable mapping highlights its field";
  // The stored selector matches none of the fields. Confirming must not lose the mapping, so a
  // record with nothing but that selector is handed back.
  FieldPickerState gone("History", pickerFields(), QStringLiteral("#gone"));
  QObject::connect(&gone, &FieldPickerState::picked, [&](auto record) { picks << record; });
  gone.confirm();
  EXPECT_EQ(*picks.last(), (Json{{"selector", "#gone"}}));
}

TEST(PatientNamePreviewTest, JoinsTheReadableTextsOfTheSetSlots) {
  // The three fields cover a readable text, the text "undefined", which counts as none, and a
  // placeholder that stands in for a missing text.
  const QList<Json> fields = {{{"selector", "#last"}, {"currentText", "Muster"}},
                              {{"selector", "#first"}, {"currentText", "undefined"}},
                              {{"selector", "#title"}, {"placeholder", "Titel"}}};
  EXPECT_EQ(patientNamePreview({"#last", "#first"}, " ", fields), "Muster");
  // An unset slot is skipped together with its separator, so the result is "Titel, Muster" and not
  // "Titel, , Muster".
  EXPECT_EQ(patientNamePreview({"#title", std::nullopt, "#last"}, ", ", fields), "Titel, Muster");
  // Three kinds of nothing to show are kept apart: a set slot whose field is not in the list gives
  // "[Field]", a listed field without readable text gives the notice, and no set slot at all gives
  // an empty text.
  EXPECT_EQ(patientNamePreview({"#unknown"}, " ", fields), "[Field]");
  EXPECT_EQ(patientNamePreview({"#first"}, " ", fields), "No preview available");
  EXPECT_EQ(patientNamePreview({QString(), std::nullopt}, " ", fields), "");
}

TEST(MappingKeyNameTest, TranscriptsCategoriesBuiltInNamesOrTheKey) {
  CategoryConfiguration category;
  category.categoryKey = "history";
  category.displayName = "Anamnese der Praxis";
  const CategoryList categories{category};
  EXPECT_EQ(mappingKeyDisplayName("temporaryTranscript", categories), "Temporary Transcript");
  // A configured category wins over the built-in name for the same key. The built-in name returns
  // when there is no category list, and also when the list lacks the key, as with "roentgen".
  EXPECT_EQ(mappingKeyDisplayName("history", categories), "Anamnese der Praxis");
  EXPECT_EQ(mappingKeyDisplayName("history", std::nullopt), "History (Anamnese)");
  EXPECT_EQ(mappingKeyDisplayName("roentgen", categories), "X-Ray (Röntgen)");
  EXPECT_EQ(mappingKeyDisplayName("own_key", categories), "own_key");
}

}  // namespace
}  // namespace tirva
