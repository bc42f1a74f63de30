// The consultation screen and the user's quick templates: the gender toggle and the template
// bound to a patient.
#include "tests/consultation/consultation_fixture.h"

namespace tirva {
namespace {

using test::kSchmidt;
using test::waitUntil;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class QuickTemplateBindingTest : public test::ConsultationFixture {};

TEST_F(QuickTemplateBindingTest, ThePatientsBoundTemplateIsRestoredIntoTheSession) {
  // Seeded first, because the patient's row refers to the template by the id returned here.
  const QString templateId =
      seedTemplate({{"name", "Arztbrief HNO"},
                    {"data", {{"history", "[[Anamnese]]"}, {"transcript", "Arzt: ..."}}},
                    {"doc_map", {{"sections", Json::array({"Anamnese"})}}}});
  const QString id =
      seedPatient({{"patientnumber", encrypted(kSchmidt)}, {"word_template_id", templateId}});
  ConversationPageState* page = openFromList(id, encrypted(kSchmidt));
  // The template is loaded after the page opens, so the binding appears later. The assertion also
  // protects the dereference on the next line.
  ASSERT_TRUE(waitUntil([&] { return recording.recording().templateBinding().has_value(); }));
  const TemplateBinding& binding = *recording.recording().templateBinding();
  EXPECT_EQ(binding.templateId, templateId);
  EXPECT_EQ(binding.templateName, QStringLiteral("Arztbrief HNO"));
  // The template's data holds a transcript as well, but only history counts as one of its fields.
  EXPECT_EQ(binding.fieldKeys, QSet<QString>({"history"}));
  EXPECT_EQ(binding.patientId, id);
  // A user with quick templates gets the gender toggle before any gender is known.
  ASSERT_TRUE(waitUntil([&] { return page->genderControlVisible(); }));
  // Shows that the toggle is visible because of the template and not because a gender was already
  // set.
  EXPECT_FALSE(page->ui().state().patientGender.has_value());
}

TEST_F(QuickTemplateBindingTest, WithoutTemplatesTheGenderToggleWaitsForAGender) {
  const QString id = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  ConversationPageState* page = openFromList(id, encrypted(kSchmidt));
  ASSERT_TRUE(waitSettled(page));
  // Waits until the template list has been loaded, even if it is empty. Before that the toggle
  // could be hidden simply because nothing is known yet, and the next check would prove nothing.
  ASSERT_TRUE(
      waitUntil([&] { return consultation.services().quickTemplates.current().has_value(); }));
  EXPECT_FALSE(page->genderControlVisible());
  EXPECT_FALSE(recording.recording().templateBinding().has_value());
  // Once a gender is chosen, the toggle shows even for a user without templates.
  page->chooseGender(QStringLiteral("f"));
  EXPECT_TRUE(page->genderControlVisible());
}

}  // namespace
}  // namespace tirva
