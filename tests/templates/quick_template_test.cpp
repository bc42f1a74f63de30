/*
 * Covers how templates are read from and written to their table. The first tests turn JSON rows
 * into templates and back without a server. The others run the repository for a signed-in user
 * against the devstack, where rows are seeded and read past the repository, so its own reads and
 * writes can be judged. The last two check the kept answer to whether word templates exist and the
 * letter template stored on a patient's row.
 */
#include "app/platform/base/manual_clock.h"
#include "app/templates/patient_template_binding.h"
#include "app/templates/quick_template.h"
#include "app/templates/quick_template_repository.h"
#include "app/templates/word_templates_state.h"

#include "tests/support/hosted_account.h"
#include "tests/support/hosted_devstack.h"
#include "tests/support/log_capture.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva::test {
namespace {

// The smallest map that counts as whole: a version that is a number, the fingerprint and the list
// of gaps.
const Json kDocMap{
    {"doc_map_version", 1}, {"source_template_fingerprint", "f1"}, {"gaps", Json::array()}};

TEST(QuickTemplateTest, ARowBecomesATemplateWithItsTextsInCanonicalForm) {
  // Each value is a case of its own: plain text, a key in snake case, a filled and an empty code
  // list, a null, and a field of the user's own inside custom_fields.
  const QuickTemplate read =
      QuickTemplate::fromJson({{"id", "t1"},
                               {"name", "NNH-OP"},
                               {"data",
                                {{"history", "Seit [[Dauer]]"},
                                 {"op_indikation", "Septumdeviation"},
                                 {"icd", R"([{"code":"J34.2","description":"Septumdeviation"}])"},
                                 {"ebmleistung", "[]"},
                                 {"findings", nullptr},
                                 {"custom_fields", {{"nachsorge", "Kontrolle"}}}}},
                               {"doc_map", kDocMap}});
  EXPECT_EQ(read.id, QStringLiteral("t1"));
  EXPECT_EQ(read.data->history, QStringLiteral("Seit [[Dauer]]"));
  EXPECT_EQ(read.data->opIndikation, QStringLiteral("Septumdeviation"));
  EXPECT_EQ(read.data->icd,
            QStringLiteral(R"([{"code":"J34.2","description":"Septumdeviation"}])"));
  EXPECT_EQ(read.data->ebmleistung, QString());  // an empty code list is no text
  EXPECT_EQ(read.data->findings, QString());
  // Custom fields are read by name through fieldValue, as they have no member of their own.
  EXPECT_EQ(read.data->fieldValue(QStringLiteral("nachsorge")), QStringLiteral("Kontrolle"));
  // The valid document map alone makes the difference.
  EXPECT_TRUE(read.isWordTemplate());

  // What a template stores has no transcript.
  const Json stored = templateDataOf(*read.data);
  EXPECT_FALSE(stored.contains("transcript"));
  // Written back under the key of the table, not under the member's name opIndikation.
  EXPECT_EQ(stored.at("op_indikation"), "Septumdeviation");
}

// The four cases are null, plain text, a version given as text, and a map with version and gaps
// but no fingerprint. Each must yield no value and must not throw.
TEST(QuickTemplateTest, OnlyAWholeDocumentMapCounts) {
  for (const Json& broken : {Json(nullptr), Json("text"), Json{{"doc_map_version", "1"}},
                             Json{{"doc_map_version", 1}, {"gaps", Json::array()}}})
    EXPECT_FALSE(docMapFromJson(broken).has_value()) << broken.dump();
  EXPECT_EQ(docMapFromJson(kDocMap), kDocMap);
}

// In order: the id is missing, the name is a number, the data is a text. Unlike a broken document
// map, each of these makes the whole row fail.
TEST(QuickTemplateTest, ARowWithoutItsRequiredValuesIsRefused) {
  for (const Json& row : {Json{{"name", "x"}, {"data", Json::object()}},
                          Json{{"id", "t"}, {"name", 3}, {"data", Json::object()}},
                          Json{{"id", "t"}, {"name", "x"}, {"data", "keine Daten"}}})
    EXPECT_THROW(QuickTemplate::fromJson(row), TirvaError) << row.dump();
}

// The user's templates in the hosted table, through its row-level security.
class QuickTemplateRepositoryTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(devstack.isRunning()); }

  // Goes through the control interface, which can also place rows of other users and broken ones
  // that the repository would not write.
  void seed(const Json& rows) {
    devstack.control("POST", "/rows", Json{{"table", "user_schnellvorlagen"}, {"rows", rows}});
  }
  Json storedRows() {
    return devstack.control("GET", QStringLiteral("/rows?table=user_schnellvorlagen"));
  }
  QStringList names(const QuickTemplateList& list) {
    QStringList found;
    for (const QuickTemplate& entry : list) found.append(entry.name);
    return found;
  }

  // Declared first, so it records from before the devstack and the account start until after they
  // are gone.
  LogCapture logs;
  HostedDevstack devstack;
  // Starts at the present time in whole seconds.
  ManualClock clock{QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())};
  HostedAccount alice{devstack, clock, QStringLiteral("alice@praxis.example")};
  QuickTemplateRepository repository{alice.client};
};

TEST_F(QuickTemplateRepositoryTest, TheListIsTheUsersOwnNewestFirstWithoutUnreadableRows) {
  HostedAccount bob{devstack, clock, QStringLiteral("bob@praxis.example")};
  // Two dated rows in the wrong order, one without a date, one whose data is no object, and one of
  // another user.
  seed({{{"id", "old"},
         {"user_id", alice.id},
         {"name", "Alt"},
         {"data", Json::object()},
         {"created_at", "2026-01-01T08:00:00Z"}},
        {{"id", "new"},
         {"user_id", alice.id},
         {"name", "Neu"},
         {"data", Json::object()},
         {"created_at", "2026-03-01T08:00:00Z"}},
        {{"id", "undated"},
         {"user_id", alice.id},
         {"name", "Ohne Datum"},
         {"data", Json::object()},
         {"created_at", nullptr}},
        {{"id", "broken"},
         {"user_id", alice.id},
         {"name", "Kaputt"},
         {"data", "kein Objekt"},
         {"created_at", "2026-02-01T08:00:00Z"}},
        {{"id", "foreign"}, {"user_id", bob.id}, {"name", "Fremd"}, {"data", Json::object()}}});
  const QuickTemplateList list = runTask(repository.loadUserQuickTemplates());
  // Neu is from March and Alt from January; the undated row comes last. The broken row is skipped
  // by itself and does not cost the user the rest of the list.
  EXPECT_EQ(names(list), (QStringList{"Neu", "Alt", "Ohne Datum"}));
  EXPECT_TRUE(logs.contains(QStringLiteral("[QuickTemplates] unreadable row skipped")));

  devstack.failRequests("GET", "/rest/v1/user_schnellvorlagen", 500);
  // A failed load gives an empty list and does not throw, so a caller cannot tell it from a user
  // without templates.
  EXPECT_TRUE(runTask(repository.loadUserQuickTemplates()).isEmpty());
}

TEST_F(QuickTemplateRepositoryTest, SavingWritesTheTextsAndEditingDropsTheDocumentMap) {
  PatientFormData form;
  form.transcript = QStringLiteral("Arzt: Guten Tag.");
  form.history = QStringLiteral("Seit [[Dauer]]");
  runTask(repository.insertQuickTemplate(QStringLiteral("Allgemein"),
                                         std::make_shared<const PatientFormData>(form)));
  Json rows = storedRows();
  ASSERT_EQ(rows.size(), 1u);
  // The caller passes no user; the row still ends up with the signed-in one.
  EXPECT_EQ(rows[0].at("user_id"), alice.id.toStdString());
  EXPECT_EQ(rows[0].at("data").at("history"), "Seit [[Dauer]]");
  EXPECT_FALSE(rows[0].at("data").contains("transcript"));

  const QString id = QString::fromStdString(rows[0].at("id").get<std::string>());
  // The stored template has texts only and no document map, so it does not count.
  EXPECT_FALSE(runTask(repository.hasWordTemplates()));
  runTask(repository.deleteQuickTemplate(id));
  EXPECT_TRUE(storedRows().empty());

  // Seeded directly, because insertQuickTemplate takes a name and the texts but no document map.
  seed({{{"id", "letter"},
         {"user_id", alice.id},
         {"name", "Brief"},
         {"data", Json::object()},
         {"doc_map", kDocMap}}});
  EXPECT_TRUE(runTask(repository.hasWordTemplates()));
  runTask(repository.updateQuickTemplate(QStringLiteral("letter"), QStringLiteral("Brief 2"),
                                         std::make_shared<const PatientFormData>(form)));
  rows = storedRows();
  EXPECT_EQ(rows[0].at("name"), "Brief 2");
  // The update clears the map, so the row stops being a word template, as the next check confirms.
  EXPECT_TRUE(rows[0].at("doc_map").is_null());
  EXPECT_FALSE(runTask(repository.hasWordTemplates()));
}

TEST_F(QuickTemplateRepositoryTest, AWriteThatReachesNoRowFails) {
  HostedAccount bob{devstack, clock, QStringLiteral("bob@praxis.example")};
  seed({{{"id", "bobs"}, {"user_id", bob.id}, {"name", "Bobs"}, {"data", Json::object()}}});
  // Row-level security hides the row of the other user, so the write matches nothing. The
  // repository must report that as an error, or the user would believe it was saved.
  EXPECT_THROW(runTask(repository.updateQuickTemplate(QStringLiteral("bobs"), QStringLiteral("x"),
                                                      PatientFormData::empty())),
               DatabaseError);
  EXPECT_THROW(runTask(repository.deleteQuickTemplate(QStringLiteral("bobs"))), DatabaseError);
  // The refused delete left the row in place.
  EXPECT_EQ(storedRows().size(), 1u);
}

TEST_F(QuickTemplateRepositoryTest, TheWordTemplateAnswerIsKeptUntilMarkedStaleFailureIncluded) {
  WordTemplatesState state(repository);
  // Fails one request only. A second request would succeed and answer false, so the second throw
  // proves that the failure was kept.
  devstack.failRequests("GET", "/rest/v1/user_schnellvorlagen", 500, Json::object(), 1);
  EXPECT_THROW(runTask(state.value()), DatabaseError);
  EXPECT_THROW(runTask(state.value()), DatabaseError);  // kept, not asked again

  seed({{{"id", "w"},
         {"user_id", alice.id},
         {"name", "Brief"},
         {"data", Json::object()},
         {"doc_map", kDocMap}}});
  // Without this the kept failure would be thrown again, although the server answers by now.
  state.invalidate();
  EXPECT_TRUE(runTask(state.value()));
  // The first failing request and the one after invalidate(); the second call to value() sent
  // none.
  EXPECT_EQ(devstack.countRequests("GET", QStringLiteral("/rest/v1/user_schnellvorlagen")), 2);
  runTask(repository.deleteQuickTemplate(QStringLiteral("w")));
  // Still true with the row gone, because the answer comes from memory until the next
  // invalidate().
  EXPECT_TRUE(runTask(state.value()));  // a deletion does not mark it stale
}

TEST_F(QuickTemplateRepositoryTest, TheLetterTemplateIsRememberedOnThePatientsRow) {
  // Inserted with the user's own client, so that the row belongs to her and later writes may reach
  // it.
  const Json patient = runTask(alice.client.from(QStringLiteral("patients"))
                                   .insert(Json{{"patientnumber", "v1:c2FsdA:Y2lwaGVy"}})
                                   .select(QStringLiteral("id"))
                                   .single(5s));
  // The table has a number as id, while the binding functions take it as text.
  const QString id = QString::number(patient.at("id").get<qint64>());
  // Reads the table anew on each call; the first row is the only patient in this test.
  const auto storedTemplate = [&]() {
    return devstack.control("GET", QStringLiteral("/rows?table=patients"))[0].at(
        "word_template_id");
  };
  runTask(savePatientTemplateBinding(alice.client, id, QStringLiteral("w1")));
  EXPECT_EQ(storedTemplate(), "w1");
  // No template is a value as well: it clears the column to null.
  runTask(savePatientTemplateBinding(alice.client, id, std::nullopt));
  EXPECT_TRUE(storedTemplate().is_null());
  // The line tells whether a template is bound, not which one.
  EXPECT_TRUE(logs.contains(
      QStringLiteral("[WORD_TEMPLATE] Saved binding present=false for patient ") + id));

  // Never throws: an id that is no number, or a row that is not the user's, is a log line.
  runTask(savePatientTemplateBinding(alice.client, QStringLiteral("patient-4711"),
                                     QStringLiteral("w1")));
  EXPECT_TRUE(
      logs.contains(QStringLiteral("[WORD_TEMPLATE] Error saving binding for patient-4711")));
  // A proper number this time, but no row has it, so the write reaches nothing and is logged like
  // the id before.
  runTask(savePatientTemplateBinding(alice.client, QStringLiteral("999999"), QStringLiteral("w1")));
  EXPECT_TRUE(logs.contains(QStringLiteral("[WORD_TEMPLATE] Error saving binding for 999999")));
}

}  // namespace
}  // namespace tirva::test
