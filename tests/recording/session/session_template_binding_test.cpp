// The session's template binding built alone: no socket, the fixture's form and protection.
#include "app/recording/field_protection/field_protection_notifier.h"
#include "app/recording/session/session_template_binding.h"

#include "tests/recording/session_fixture.h"

namespace tirva::test {
namespace {

const QString kShownPatient = QStringLiteral("patient-1");
const QString kNextPatient = QStringLiteral("patient-2");

// Builds a second binding next to the fixture's own session, sharing its form and protection. The
// binding is constructed before the constructor body sets the save callback, so these tests rely
// on it using the services member itself and not an earlier copy. For the same reason services
// must be declared before binding.
class SessionTemplateBindingTest : public SessionFixture {
protected:
  SessionTemplateBindingTest() {
    services.saveTemplateBinding = [this](const QString& patientId,
                                          const std::optional<QString>& templateId) {
      // A cleared binding arrives without a template id and is noted as "none", for example
      // "patient-4711=none".
      saved.append(patientId + u'=' + templateId.value_or(QStringLiteral("none")));
    };
  }

  RecordingSessionServices services = sessionServices();
  SessionTemplateBinding binding{services};
  QStringList saved;  // "<patient>=<template or none>"
};

TEST_F(SessionTemplateBindingTest,
       ABindingWithADocumentIsRememberedForItsPatientAndForgottenOnClear) {
  const Json texts = {{"anamnese", "Husten"}, {"befund", ""}};
  // The result is false because there is no socket to send on; the binding is made all the same.
  // Its field keys come from the keys of the texts, so befund counts although its text is empty.
  EXPECT_FALSE(binding.bind(QStringLiteral("t-1"), QStringLiteral("Brief"), texts,
                            QStringLiteral("{}"), std::nullopt, kPatient, nullptr));
  ASSERT_TRUE(binding.current().has_value());
  EXPECT_EQ(binding.current()->fieldKeys, (QSet<QString>{"anamnese", "befund"}));
  EXPECT_EQ(protection.state().templateFields, (QSet<QString>{"anamnese", "befund"}));

  EXPECT_FALSE(binding.clear(kPatient, nullptr));  // no socket: nothing went out
  EXPECT_FALSE(binding.current().has_value());
  EXPECT_TRUE(protection.state().templateFields.isEmpty());
  EXPECT_EQ(saved, (QStringList{kPatient + "=t-1", kPatient + "=none"}));
}

// One case of a patient change. An empty boundTo is a binding not yet tied to a patient, an empty
// next means that no patient is shown, and stays is the expected outcome.
struct PatientFollow {
  const char* name;
  std::optional<QString> boundTo;
  std::optional<QString> next;
  bool stays;
};

class SessionTemplateFollowTest : public SessionTemplateBindingTest,
                                  public testing::WithParamInterface<PatientFollow> {};

// Only a binding of another patient goes; one not yet tied to a patient stays for the next.
TEST_P(SessionTemplateFollowTest, ABindingOfAnotherPatientGoes) {
  binding.restore({QStringLiteral("anamnese")}, std::nullopt, QStringLiteral("t-1"),
                  QStringLiteral("Brief"), GetParam().boundTo);
  binding.followPatient(GetParam().next);
  EXPECT_EQ(binding.current().has_value(), GetParam().stays);
  // The protected template fields have to go together with the binding, or the next patient would
  // inherit them.
  EXPECT_EQ(protection.state().templateFields.isEmpty(), !GetParam().stays);
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Patients, SessionTemplateFollowTest,
    testing::Values(PatientFollow{"samePatient", kShownPatient, kShownPatient, true},
                    PatientFollow{"otherPatient", kShownPatient, kNextPatient, false},
                    PatientFollow{"noPatientNow", kShownPatient, std::nullopt, false},
                    PatientFollow{"unboundBinding", std::nullopt, kNextPatient, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tirva::test
