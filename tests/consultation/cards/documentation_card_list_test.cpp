/*
 * Checks which documentation cards a patient gets and which text each of them holds.
 * buildDocumentationList sorts the categories, keeps the billing card that fits the insurance and
 * puts the billing notices right after that card. Whether a category has a card at all depends on
 * its value in the form, which cardFieldValue gives as a text or as none. parseBillingMessages
 * then turns the raw text of a notices entry into single messages. Tables of cases feed the three
 * functions, and describe flattens the built list into strings so that order, keys and notices are
 * compared in one step.
 */
#include "app/consultation/cards/billing_notices.h"
#include "app/consultation/cards/documentation_card_list.h"
#include "app/recording/form/patient_form_data.h"

#include "tests/support/log_capture.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

// Sets only key, name and order; the other settings of a category keep their defaults.
CategoryConfiguration category(const char* key, qint64 order) {
  CategoryConfiguration configuration;
  configuration.categoryKey = QString::fromLatin1(key);
  configuration.displayName = QString::fromLatin1(key).toUpper();
  configuration.displayOrder = order;
  return configuration;
}

// Each element as "key" for a card, "key+notices:text" for notices.
QStringList describe(const QList<DocumentationListEntry>& entries) {
  QStringList parts;
  for (const DocumentationListEntry& entry : entries) {
    parts << (entry.kind == DocumentationListEntry::Kind::card
                  ? entry.key
                  : entry.key + QStringLiteral("+notices:") + entry.text);
  }
  return parts;
}

// Listed out of order on purpose, 4, 1, 6, 5, 2, 3, so a list that was not sorted fails. Both
// billing cards are included, and the patient type has to remove one of them.
const CategoryList kCategories{
    category("icd", 4),         category("history", 1),  category("privatleistung", 6),
    category("ebmleistung", 5), category("findings", 2), category("befund_extra", 3)};

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique within the table.
struct CardSetCase {
  const char* name;
  PatientType type;
  Json customFields;
  QStringList expected;
};

class CardSetTest : public ::testing::TestWithParam<CardSetCase> {};

TEST_P(CardSetTest, ListsTheCategoriesInOrderWithTheBillingOfTheInsurance) {
  const CardSetCase& c = GetParam();
  PatientFormData form;
  form.customFields = c.customFields;
  EXPECT_EQ(describe(buildDocumentationList(kCategories, form, c.type)), c.expected);
}

// For statutory patients the choice between the two message keys depends on presence, not content:
// an empty ebm text still counts, so "[\"B\"]" is not shown, while null counts as absent and falls
// back to it. Private patients get neither, only their own key.
INSTANTIATE_TEST_SUITE_P(
    Patients, CardSetTest,
    ::testing::Values(
        CardSetCase{"statutory_sees_ebm_only",
                    PatientType::gkv,
                    Json::object(),
                    {"history", "findings", "befund_extra", "icd", "ebmleistung"}},
        CardSetCase{"private_sees_goae_only",
                    PatientType::privat,
                    Json::object(),
                    {"history", "findings", "befund_extra", "icd", "privatleistung"}},
        CardSetCase{"ebm_messages_win_over_the_general_ones",
                    PatientType::gkv,
                    {{"ebm_billing_messages", "[\"E\"]"}, {"billing_messages", "[\"B\"]"}},
                    {"history", "findings", "befund_extra", "icd", "ebmleistung",
                     "ebmleistung+notices:[\"E\"]"}},
        CardSetCase{"an_empty_ebm_text_still_wins_and_shows_nothing",
                    PatientType::gkv,
                    {{"ebm_billing_messages", ""}, {"billing_messages", "[\"B\"]"}},
                    {"history", "findings", "befund_extra", "icd", "ebmleistung"}},
        CardSetCase{"a_null_ebm_text_falls_back",
                    PatientType::gkv,
                    {{"ebm_billing_messages", nullptr}, {"billing_messages", "[\"B\"]"}},
                    {"history", "findings", "befund_extra", "icd", "ebmleistung",
                     "ebmleistung+notices:[\"B\"]"}},
        CardSetCase{"private_never_sees_the_statutory_messages",
                    PatientType::privat,
                    {{"ebm_billing_messages", "[\"E\"]"}, {"billing_messages", "[\"B\"]"}},
                    {"history", "findings", "befund_extra", "icd", "privatleistung"}},
        CardSetCase{"private_messages_under_the_goae_card",
                    PatientType::privat,
                    {{"privat_billing_messages", "[\"P\"]"}},
                    {"history", "findings", "befund_extra", "icd", "privatleistung",
                     "privatleistung+notices:[\"P\"]"}},
        CardSetCase{"a_custom_key_with_a_null_value_gets_no_card",
                    PatientType::gkv,
                    {{"befund_extra", nullptr}},
                    {"history", "findings", "icd", "ebmleistung"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FieldValueCase {
  const char* name;
  const char* key;
  Json customFields;
  // None means that the key gets no card, an empty text that it gets an empty one. QString
  // compares null and empty as equal, so the table does not tell these two apart.
  std::optional<QString> value;
};

class CardFieldValueTest : public ::testing::TestWithParam<FieldValueCase> {};

TEST_P(CardFieldValueTest, GivesTheTextACardShowsOrNoneForNoCard) {
  const FieldValueCase& c = GetParam();
  PatientFormData form;
  form.history = QStringLiteral("Halsschmerzen");
  // Filled so that the case for the transcript shows it is left out by its key and not because it
  // is empty.
  form.transcript = QStringLiteral("Arzt: Guten Tag.");
  form.customFields = c.customFields;
  EXPECT_EQ(cardFieldValue(form, QString::fromLatin1(c.key)), c.value);
}

// A standard field is read from the form itself, so a custom value under the same key, here
// "ignored", has no effect. A custom number becomes its text, 3 to "3". An absent custom key gives
// an empty card, but a null one gives none.
INSTANTIATE_TEST_SUITE_P(
    Keys, CardFieldValueTest,
    ::testing::Values(
        FieldValueCase{
            "standard_field", "history", {{"history", "ignored"}}, QStringLiteral("Halsschmerzen")},
        FieldValueCase{"empty_standard_field", "therapy", Json::object(), QString()},
        FieldValueCase{"transcript_never", "transcript", {{"transcript", "x"}}, std::nullopt},
        FieldValueCase{
            "custom_text", "befund_extra", {{"befund_extra", "Narbe"}}, QStringLiteral("Narbe")},
        FieldValueCase{
            "custom_number_as_text", "befund_extra", {{"befund_extra", 3}}, QStringLiteral("3")},
        FieldValueCase{"custom_null", "befund_extra", {{"befund_extra", nullptr}}, std::nullopt},
        FieldValueCase{"custom_absent_is_an_empty_card", "befund_extra", Json::object(),
                       QString()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocumentationListTest, EqualDisplayOrdersKeepTheListsOrder) {
  // Therapy and findings share order 2 and must stay as listed here, which needs a stable sort;
  // std::sort would not promise it.
  const CategoryList categories{category("therapy", 2), category("history", 1),
                                category("findings", 2)};
  EXPECT_EQ(describe(buildDocumentationList(categories, PatientFormData(), PatientType::gkv)),
            QStringList({"history", "therapy", "findings"}));
}

struct MessagesCase {
  const char* text;
  QStringList messages;
};

class ParseBillingMessagesTest : public ::testing::TestWithParam<MessagesCase> {};

TEST_P(ParseBillingMessagesTest, ReadsAJsonArrayInOrderAndAnythingElseAsNone) {
  // An object or a single string is valid JSON but no array and gives no messages. Elements that
  // are not strings are kept as text: [1, true] becomes "1" and "true".
  EXPECT_EQ(parseBillingMessages(QString::fromUtf8(GetParam().text)), GetParam().messages);
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseBillingMessagesTest,
                         ::testing::Values(MessagesCase{"", {}}, MessagesCase{"[]", {}},
                                           MessagesCase{"{}", {}}, MessagesCase{"\"A\"", {}},
                                           MessagesCase{"[\"A\", \"B\"]", {"A", "B"}},
                                           MessagesCase{"[1, true]", {"1", "true"}}));

TEST(ParseBillingMessagesTest, ProseIsNoMessageAndLogsTheDecodersErrorWithoutTheText) {
  // Has to exist before the call below, since it is the one that writes the line.
  test::LogCapture logs;
  EXPECT_TRUE(parseBillingMessages(QStringLiteral("Ziffer 03000 fehlt")).isEmpty());
  // Stops the test when the count is wrong, because the checks below read the first line.
  ASSERT_EQ(logs.lines().size(), 1);
  EXPECT_TRUE(logs.lines().at(0).contains(QStringLiteral("[BILLING_MESSAGES] Failed to parse: ")))
      << logs.lines().at(0).toStdString();
  // The notice text can describe a patient's treatment, so only the decoder's error may reach the
  // log.
  EXPECT_FALSE(logs.lines().at(0).contains(QStringLiteral("Ziffer")));
}

}  // namespace
}  // namespace tirva
