/*
 * Checks the lookups for a medical record, practitioners, topics and patients, over the loopback
 * service and on the bare parsers. The fixture logs the client in; a test then loads answers into
 * the service, runs a lookup to its end and compares the parsed values. The parser test passes
 * body text straight to the parse functions and needs neither login nor service.
 */
#include "app/connectors/rest/duria_lookups.h"
#include "app/connectors/rest/duria_exception.h"

#include "tests/connectors/rest/duria_fixture.h"

namespace tirva::test {
namespace {

class DuriaLookupsTest : public DuriaFixture {
protected:
  // The members of the base class are built before this body runs, so service and client exist
  // when the login is sent.
  DuriaLookupsTest() { runTask(client.login(kDuriaUser, kDuriaPassword)); }
};

TEST_F(DuriaLookupsTest, TheMedicalRecordIsReadFromItsPatientObjectOrTheTopLevel) {
  service.addMedicalRecord(
      QStringLiteral("4711"),
      Json{{"patient",
            {{"first_name", " Erika "}, {"last_name", "Muster"}, {"birth_date", "1980-02-01"}}}});
  // The id holds a blank and a "?", which have a meaning in a URL, so it must reach the service
  // unaltered for the record to be found.
  service.addMedicalRecord(QStringLiteral("A 1?x"), Json{{"last_name", "Oben"}});

  const auto record = runTask(getMedicalRecord(client, QStringLiteral("4711")));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->firstName, QStringLiteral("Erika"));
  EXPECT_EQ(record->birthDate, QStringLiteral("1980-02-01"));
  const auto topLevel = runTask(getMedicalRecord(client, QStringLiteral("A 1?x")));
  ASSERT_TRUE(topLevel);
  EXPECT_EQ(topLevel->lastName, QStringLiteral("Oben"));
  EXPECT_TRUE(topLevel->firstName.isEmpty());

  try {
    runTask(getMedicalRecord(client, QStringLiteral("999")));
    FAIL() << "an unknown patient gave a record";
  } catch (const DuriaException& error) {
    EXPECT_TRUE(
        error.message().startsWith(QStringLiteral("Duria get-medical-record failed (404)")));
  }
}

TEST_F(DuriaLookupsTest, PractitionersTopicsAndPatientsComeInTheServicesOrder) {
  // Four entries give three results: the id is read under either spelling of its key, as text or
  // number, and " 7 " is trimmed, while an entry without an id is dropped. With no name parts at
  // all, the id "11" is the name.
  service.setPractitioners(Json{{"practitioners",
                                 {{{"practitioner_id", " 7 "}, {"last_name", "Weber"}},
                                  {{"practicioner_id", 9},
                                   {"title_name", "Dr."},
                                   {"first_name", "Anna"},
                                   {"last_name", "Berg"}},
                                  {{"last_name", "Ohne Id"}},
                                  {{"practicioner_id", "11"}}}}});
  // Two of four remain, as a label alone gives no id and a string is no object.
  service.setTopics(Json{{{"id", "ANA"}, {"name", "Anamnese"}},
                         {{"topic", "BEF"}},
                         {{"label", "ohne Id"}},
                         "kein Objekt"});
  service.setPatients(Json{{{"patient_id", "1"}}, 5, {{"patient_id", "2"}}});

  const auto practitioners = runTask(getPractitioners(client));
  ASSERT_EQ(practitioners.size(), 3);
  EXPECT_EQ(practitioners[0].id, QStringLiteral("7"));
  EXPECT_EQ(practitioners[0].name, QStringLiteral("Weber"));
  EXPECT_EQ(practitioners[1].name, QStringLiteral("Dr. Anna Berg"));
  EXPECT_EQ(practitioners[2].name, QStringLiteral("11"));

  const auto topics = runTask(getPossibleTopics(client));
  ASSERT_EQ(topics.size(), 2);
  EXPECT_EQ(topics[1].id, QStringLiteral("BEF"));
  EXPECT_EQ(topics[1].name, QStringLiteral("BEF"));

  const auto patients = runTask(
      searchPatients(client, {{QStringLiteral("last_name"), QStringLiteral("Müller & Sohn")}}));
  EXPECT_EQ(patients.size(), 2);
  // "&" must be escaped, or it would end the value and start another parameter; "ü" is sent as its
  // UTF-8 bytes C3 BC.
  EXPECT_EQ(service.requests().back().query, QStringLiteral("last_name=M%C3%BCller%20%26%20Sohn"));
}

TEST(DuriaLookupParsersTest, AnswersOfAnUnexpectedShapeGiveNothing) {
  EXPECT_FALSE(parseMedicalRecord(QStringLiteral("[]")));
  EXPECT_TRUE(parsePractitioners(QStringLiteral("{\"practitioners\": 3}")).isEmpty());
  EXPECT_TRUE(parseTopics(QStringLiteral("kein json")).isEmpty());
  EXPECT_TRUE(parsePatientList(QStringLiteral("{\"patients\": []}")).isEmpty());
}

}  // namespace
}  // namespace tirva::test
