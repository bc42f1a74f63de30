// The re-run of one category: only the requested field takes the answer, for the patient it
// was asked for, and the field belongs to the backend again afterwards.
#include "app/recording/field_protection/field_protection_notifier.h"
#include "app/recording/form/regenerated_field.h"

#include "tests/recording/recording_fixture.h"
#include "tests/support/qt_printers.h"

namespace tirva {
namespace {

// Each test starts with p1 bound and five fields typed and locked, so any field an answer touches
// by mistake shows.
class RegeneratedFieldTest : public test::RecordingFixture {
protected:
  // The order matters: binding a new patient clears the form and its locks, so the texts are typed
  // last.
  RegeneratedFieldTest() {
    store.addRow(QStringLiteral("p1"));
    service.setPatientId(QStringLiteral("p1"));
    typeDoctorsTexts();
  }
  // Each text contains its own key, such as "Arzt: findings", so a value written to the wrong
  // field is recognised. The last two keys are custom fields.
  void typeDoctorsTexts() {
    for (const char* key : {"history", "findings", "opIndikation", "hno_befund", "notiz"})
      service.updateField(QString::fromLatin1(key), QStringLiteral("Arzt: ") + key,
                          FieldUpdateSource::doctorTyping);
  }
  // Every documentation field but `except`, as the doctor typed it.
  void expectDoctorsTextsBut(const QString& except) {
    for (const char* key : {"history", "findings", "opIndikation", "hno_befund", "notiz"}) {
      if (except == QLatin1String(key)) continue;
      EXPECT_EQ(service.fieldValue(QString::fromLatin1(key)), QStringLiteral("Arzt: ") + key)
          << key;
    }
  }
};

// A patientID that is absent or empty does not block the answer; a different one does. A null
// value counts as missing, and a custom field is found nested or at the top level.
TEST_F(RegeneratedFieldTest, OnlyTheRequestedFieldTakesTheAnswer) {
  struct Case {
    const char* name;
    QString key;
    const char* answer;
    bool taken;
    QString text;  // of `key` afterwards
  };
  const Case cases[] = {
      {"a standard field among others", "findings",
       R"({"patientID": "p1", "history": "neu", "findings": "Trommelfell reizlos",
           "custom_fields": {"hno_befund": "neu"}})",
       true, "Trommelfell reizlos"},
      {"the operation indication by its column", "opIndikation",
       R"({"op_indikation": "Septumdeviation", "patientID": ""})", true, "Septumdeviation"},
      {"a custom field nested", "hno_befund",
       R"({"custom_fields": {"hno_befund": "Nase frei", "notiz": "neu"}, "history": "neu"})", true,
       "Nase frei"},
      {"a custom field at the top level", "hno_befund", R"({"hno_befund": "Nase frei"})", true,
       "Nase frei"},
      {"another patient", "findings", R"({"patientID": "p2", "findings": "fremd"})", false,
       "Arzt: findings"},
      {"the field missing", "findings", R"({"history": "neu", "findings": null})", false,
       "Arzt: findings"},
      {"a custom field missing", "hno_befund", R"({"custom_fields": {"notiz": "neu"}})", false,
       "Arzt: hno_befund"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier case may have replaced a text and released its lock; typing again restores both.
    typeDoctorsTexts();
    ASSERT_TRUE(protection.isLocked(c.key));
    EXPECT_EQ(service.applyRegeneratedField(c.key, Json::parse(c.answer), QStringLiteral("p1")),
              c.taken);
    EXPECT_EQ(service.fieldValue(c.key), c.text);
    // The lock goes only when the answer was taken. A refused answer must leave the doctor's text
    // protected.
    EXPECT_EQ(protection.isLocked(c.key), !c.taken);
    expectDoctorsTextsBut(c.key);
  }
}

// The answer names no patient, so the id it was requested for decides: p0 is not the bound p1, and
// nothing changes.
TEST_F(RegeneratedFieldTest, AnAnswerForAPatientNoLongerShownIsDiscarded) {
  const Json answer = Json::parse(R"({"findings": "spät"})");
  EXPECT_FALSE(
      service.applyRegeneratedField(QStringLiteral("findings"), answer, QStringLiteral("p0")));
  EXPECT_TRUE(logs.contains(QStringLiteral(
      R"([FIELD_PROTECTION] regenerate discarded - patient changed (now "p1", requested for "p0"))")));
  EXPECT_EQ(service.fieldValue(QStringLiteral("findings")), QStringLiteral("Arzt: findings"));
  // A numeric id is compared as text, so 17 becomes "17"; null gives the empty id, which the cases
  // above treat as no statement about the patient.
  EXPECT_EQ(answeredPatientId(Json::parse(R"({"patientID": 17})")), QStringLiteral("17"));
  EXPECT_EQ(answeredPatientId(Json::parse(R"({"patientID": null})")), QString());
}

}  // namespace
}  // namespace tirva
