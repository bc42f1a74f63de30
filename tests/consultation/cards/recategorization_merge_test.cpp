/*
 * Feeds small JSON answers to mergeRecategorization and checks what may reach a form that already
 * holds text. Each case goes through one helper, which sets the answer against the same freshly
 * built form and a set of locked field keys. An empty result means the whole answer was refused;
 * otherwise new texts land in updates or, for locked fields, in heldForDoctor. The cases share no
 * changing state, so their order does not matter.
 */
#include "app/consultation/cards/recategorization_merge.h"

#include "app/recording/form/patient_form_data.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

const QString kPatient = QStringLiteral("17");

// A form the doctor worked on: texts, a transcript, the last report e-mail and billing notes.
PatientFormData workedForm() {
  PatientFormData form;
  form.transcript = QStringLiteral("Arzt: Guten Tag.");
  form.history = QStringLiteral("Vom Arzt geschrieben.");
  // The same old text here, in opIndikation and in nachsorge lets a case tell a replacement
  // ("Neu.") from an answer that repeats what is there ("Alt.").
  form.findings = QStringLiteral("Alt.");
  form.opIndikation = QStringLiteral("Alt.");
  form.customFields = Json{{"report_email_meta", {{"email", "x@example.org"}}},
                           {"billing_messages", "EBM 03000 fehlt"},
                           {"nachsorge", "Alt."}};
  return form;
}

std::optional<RecategorizationMerge> merge(const Json& answer, const QSet<QString>& locked = {}) {
  return mergeRecategorization(answer, kPatient, workedForm(),
                               [&](const QString& key) { return locked.contains(key); });
}

TEST(RecategorizationMergeTest, AnAnswerNamingAnotherPatientIsDropped) {
  EXPECT_FALSE(merge({{"patientID", "18"}, {"history", "Neu."}}).has_value());
  EXPECT_FALSE(merge({{"patientID", 18}, {"history", "Neu."}}).has_value());
  // No id, an empty one or the patient's own (as text or number) pass.
  EXPECT_TRUE(merge({{"history", "Neu."}}).has_value());
  EXPECT_TRUE(merge({{"patientID", ""}, {"history", "Neu."}}).has_value());
  EXPECT_TRUE(merge({{"patientID", nullptr}, {"history", "Neu."}}).has_value());
  EXPECT_TRUE(merge({{"patientID", 17}, {"history", "Neu."}}).has_value());
}

TEST(RecategorizationMergeTest, OnlyTheAnsweredDocumentationFieldsChangeNeverTheTranscript) {
  const std::optional<RecategorizationMerge> result = merge({{"patientID", "17"},
                                                             {"findings", "Rachen gerötet."},
                                                             {"op_indikation", "Keine."},
                                                             {"diagnosis", nullptr},
                                                             {"transcript", "Anderes Transkript"}});
  ASSERT_TRUE(result);
  // The null diagnosis yields no entry at all, and the transcript is left out although its text
  // differs from the form's.
  EXPECT_EQ(result->updates, (Json{{"findings", "Rachen gerötet."}, {"op_indikation", "Keine."}}));
  EXPECT_TRUE(result->heldForDoctor.isEmpty());
}

TEST(RecategorizationMergeTest, ALockedFieldKeepsTheDoctorsTextAndTheAnswerWaitsBesideIt) {
  // The answer spells the field op_indikation while its lock is named opIndikation, so the merge
  // has to match the two spellings before it asks for the lock.
  const std::optional<RecategorizationMerge> result =
      merge({{"history", "Neu erzeugt."}, {"findings", "Neu."}, {"op_indikation", "Alt."}},
            {"history", "opIndikation"});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->updates, (Json{{"findings", "Neu."}}));
  // An unchanged text of a locked field has nothing to wait with.
  EXPECT_EQ(result->heldForDoctor, (QMap<QString, QString>{{"history", "Neu erzeugt."}}));
}

TEST(RecategorizationMergeTest, CustomEntriesTheAnswerLacksStay) {
  const std::optional<RecategorizationMerge> result =
      merge({{"custom_fields", {{"nachsorge", "In 3 Wochen."}, {"befundbrief", "Neu."}}}});
  ASSERT_TRUE(result);
  // The update carries the whole custom map, not just the answered entries: nachsorge is
  // overwritten, befundbrief added and the other two copied from the form.
  EXPECT_EQ(result->updates.at("custom_fields"),
            (Json{{"report_email_meta", {{"email", "x@example.org"}}},
                  {"billing_messages", "EBM 03000 fehlt"},
                  {"nachsorge", "In 3 Wochen."},
                  {"befundbrief", "Neu."}}));
}

TEST(RecategorizationMergeTest, ALockedCustomFieldIsHeldAndAnEmptyCustomMapChangesNothing) {
  const std::optional<RecategorizationMerge> locked =
      merge({{"custom_fields", {{"nachsorge", "In 3 Wochen."}}}}, {"nachsorge"});
  ASSERT_TRUE(locked);
  // With its single entry held back, the answer leaves no custom_fields key, not even an unchanged
  // copy of the map.
  EXPECT_FALSE(locked->updates.contains("custom_fields"));
  EXPECT_EQ(locked->heldForDoctor, (QMap<QString, QString>{{"nachsorge", "In 3 Wochen."}}));

  const std::optional<RecategorizationMerge> empty = merge({{"custom_fields", Json::object()}});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->updates.empty());
}

}  // namespace
}  // namespace tirva
