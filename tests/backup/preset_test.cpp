/*
 * Follows automation presets from the stored rows to the applied configuration. PresetTest seeds a
 * user and preset rows in the devstack and calls services.presets directly; PresetPickerTest puts
 * a picker on top, whose question callback records what it was asked and answers from two flags. A
 * picker test sets the flags, loads the presets, applies one and then reads the stored preferences
 * back. Timeouts run on the fixture's clock, which a test moves by hand once the code under test
 * has armed its timer.
 */
#include "app/backup/config_types.h"
#include "app/backup/pvs_template_picker_state.h"
#include "app/config/api_integration_configuration.h"
#include "app/config/hotkey_preferences.h"

#include "tests/backup/backup_fixture.h"

namespace tirva {
namespace {

using namespace std::chrono_literals;
using test::runTask;

class PresetTest : public test::BackupFixture {
protected:
  void SetUp() override {
    BackupFixture::SetUp();
    // The user's system is stored as "MediStar" while the preset rows say "medistar", so the tests
    // also cover the lower-casing that has to happen before the two are matched.
    seed(QStringLiteral("users"), Json::array({Json{{"user_id", alice.id}, {"pvs", "MediStar"}}}));
  }
  // A null name becomes a JSON null and "" stays an empty string, so both kinds of nameless row
  // can be seeded. The pointer is checked first because no string can be built from a null one.
  Json presetRow(const char* name, int sortOrder, const char* pvs = "medistar",
                 const char* type = "file_transfer", bool active = true) {
    return Json{{"pvs", pvs},
                {"display_name", name ? Json(name) : Json(nullptr)},
                {"config_type", type},
                {"automation_mode", "gdt"},
                {"config_json", {{"fileTransferConfig", {{"exportFolder", "D:/Medistar/GDT"}}}}},
                {"is_active", active},
                {"sort_order", sortOrder}};
  }
  qint64 seedPreset(const Json& row) {
    return seed(QStringLiteral("pvs_automation_presets"), Json::array({row}))
        .at(0)
        .at("id")
        .get<qint64>();
  }
  // Counts the requests that were made to fail as well as those that were answered.
  int userReads() { return devstack.countRequests("GET", QStringLiteral("/rest/v1/users")); }
};

TEST_F(PresetTest, TheUsersPracticeSystemIsReadOnceAndAgainAfterAFailure) {
  // The closing 1 limits the failure to a single request, so the next read gets the seeded row.
  devstack.failRequests("GET", QStringLiteral("/rest/v1/users"), 500, Json::object(), 1);
  EXPECT_EQ(runTask(services.presets.fetchUserPvs()), std::nullopt);
  // A failure is not remembered, so the first of these calls reads again; the other two reuse its
  // answer. One failed read plus one good one gives the 2 below.
  for (int call = 0; call < 3; ++call)
    EXPECT_EQ(runTask(services.presets.fetchUserPvs()), QStringLiteral("medistar")) << call;
  EXPECT_EQ(userReads(), 2);

  runTask(alice.client.auth().signOut(5s));
  // The remembered system must not outlive the session. The unchanged count shows that without a
  // signed-in user no request is sent either.
  EXPECT_EQ(runTask(services.presets.fetchUserPvs()), std::nullopt);
  EXPECT_EQ(userReads(), 2);
}

TEST_F(PresetTest, ActivePresetsAreListedBySortOrderThenName) {
  // The rows are seeded out of order. The inactive and the two nameless ones have sort order 0, so
  // any of them that slipped through would head the list. "Zzz first" (1) precedes both rows with
  // 2, which shows that the name only breaks ties.
  seed(QStringLiteral("pvs_automation_presets"),
       Json::array({presetRow("Medistar B", 2), presetRow("Zzz first", 1),
                    presetRow("Medistar A", 2),
                    presetRow("Inactive", 0, "medistar", "file_transfer", false), presetRow("", 0),
                    presetRow(nullptr, 0)}));
  QStringList names;
  for (const PvsPreset& preset : runTask(services.presets.listPresets()))
    names << preset.displayName;
  EXPECT_EQ(names, (QStringList{"Zzz first", "Medistar A", "Medistar B"}));
}

TEST_F(PresetTest, ThePresetOfTheUsersPracticeSystemIsFetchedByType) {
  seedPreset(presetRow("Medistar GDT", 1));
  seedPreset(presetRow("Other", 1, "turbomed"));
  // Two active presets of one type for the same system are ambiguous: the fetch below answers
  // nothing instead of picking the one with the lower sort order.
  seedPreset(presetRow("Twice", 1, "medistar", "api_integration"));
  seedPreset(presetRow("Twice again", 2, "medistar", "api_integration"));
  const std::optional<Json> preset =
      runTask(services.presets.fetchPresetConfig(config_type::kFileTransfer));
  ASSERT_TRUE(preset);
  EXPECT_EQ(preset->at("fileTransferConfig").at("exportFolder"), "D:/Medistar/GDT");
  // No row of this type exists, which gives the same empty answer as the ambiguous type on the
  // next line.
  EXPECT_FALSE(runTask(services.presets.fetchPresetConfig(config_type::kCdp)));
  EXPECT_FALSE(runTask(services.presets.fetchPresetConfig(config_type::kApiIntegration)));
}

TEST_F(PresetTest, AFetchThatDoesNotAnswerEndsAfterTenSeconds) {
  seedPreset(presetRow("Medistar GDT", 1));
  // Reads the practice system beforehand, so that the fetch under test has just the delayed preset
  // request left to wait for.
  runTask(services.presets.fetchUserPvs());
  delayNextRequest("GET", QStringLiteral("/rest/v1/pvs_automation_presets"), 30000);
  // The outer optional tells whether the coroutine has finished, the inner one whether it found a
  // preset. A timeout must leave the outer one set and the inner one empty.
  std::optional<std::optional<Json>> answer;
  // The lambda needs a name: its coroutine reaches the captures through the closure object, which
  // therefore has to live until the fetch ends.
  auto fetch = [&]() -> QCoro::Task<> {
    answer = co_await services.presets.fetchPresetConfig(config_type::kFileTransfer);
  };
  QCoro::Task<> running = fetch();
  // The deadline timer must be armed before the clock moves. Advanced too early, the clock would
  // pass nothing that is due, and the fetch would keep waiting for its 30 second answer.
  ASSERT_TRUE(test::waitUntil([&] { return clock.activeTimerCount() == 1; }));
  clock.advance(10s);
  ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
  EXPECT_FALSE(*answer);
}

class PresetPickerTest : public PresetTest {
protected:
  // The callback captures this and uses fields declared further down, so it must not run before
  // the fixture is fully constructed.
  PvsTemplatePickerState picker{services.presets, services.restore, services.exporter,
                                [this](PresetQuestion question) -> QCoro::Task<PresetAnswer> {
                                  confirmed << question.preset.displayName;
                                  shownChanges = std::move(question.changes);
                                  shownPlainHttp = question.plainHttpAddress;
                                  co_return PresetAnswer{confirmAnswer, allowPlainHttp};
                                }};
  QStringList confirmed;
  std::vector<DestinationChange> shownChanges;
  std::optional<QString> shownPlainHttp;
  bool confirmAnswer = true;
  bool allowPlainHttp = false;
};

TEST_F(PresetPickerTest, AnAppliedPresetShowsWhatItRepointsThenReplacesTheConfiguration) {
  FileTransferConfiguration local;
  local.exportFolder = QStringLiteral("C:/Praxis/out");
  runTask(FileTransferConfiguration::save(preferences, local));
  seedPreset(presetRow("Medistar GDT", 1));
  runTask(picker.loadPresets());
  ASSERT_EQ(picker.presets().size(), 1u);
  std::optional<QVariant> closedWith;
  QObject::connect(&picker, &BackupDialogState::closed, [&](const QVariant& v) { closedWith = v; });

  // A refusal still records the question and the changes, but must leave the local folder stored
  // and busy() cleared, since the same picker is used for the second attempt.
  confirmAnswer = false;
  runTask(picker.applyPvsPreset(picker.presets()[0]));
  EXPECT_EQ(confirmed, QStringList{"Medistar GDT"});
  // A change names the setting's path, then the local value, then the one the preset brings. The
  // import folder is absent because neither side sets it to something different.
  EXPECT_EQ(shownChanges,
            (std::vector<DestinationChange>{{QStringLiteral("fileTransferConfig.exportFolder"),
                                             QStringLiteral("C:/Praxis/out"),
                                             QStringLiteral("D:/Medistar/GDT")}}));
  EXPECT_FALSE(picker.busy());
  EXPECT_EQ(runTask(FileTransferConfiguration::load(preferences))->exportFolder,
            local.exportFolder);

  confirmAnswer = true;
  runTask(picker.applyPvsPreset(picker.presets()[0]));
  EXPECT_EQ(runTask(FileTransferConfiguration::load(preferences))->exportFolder,
            QStringLiteral("D:/Medistar/GDT"));
  EXPECT_EQ(runTask(HotkeyPreferences::loadAutomationMode(preferences)), QStringLiteral("gdt"));
  ASSERT_TRUE(closedWith);
  // The picker closes with a map describing the applied preset, from which the caller can take the
  // id.
  EXPECT_EQ(closedWith->toMap().value(QStringLiteral("id")).toLongLong(), picker.presets()[0].id);
}

// A template's casefile address in plain HTTP to another computer is asked about with the
// card's warning; the template's plain HTTP is stored only when the user allows it there.
TEST_F(PresetPickerTest, PlainHttpToAnotherComputerIsAppliedOnlyWhenAllowed) {
  // The row is for "duria" although the user's system is "medistar": the picker's list is not
  // narrowed to the user's own system.
  Json row = presetRow("Duria Praxis", 1, "duria", "api_integration");
  row["automation_mode"] = "api";
  row["config_json"] = Json::parse(
      R"({"apiIntegrationConfig":{"activeProvider":"duria","duria":{"baseUrl":"http://praxis-server:52773/api/duria","allowInsecureTransport":true}}})");
  seedPreset(row);
  for (const bool allowed : {false, true}) {
    SCOPED_TRACE(allowed);
    // Each pass has to start without a stored address, because one already allowed on this
    // computer would not be asked about again.
    runTask(preferences.remove(ApiIntegrationConfiguration::kPreferenceKey));
    allowPlainHttp = allowed;
    // A picker closes with the applied template: one per application.
    PvsTemplatePickerState applying{services.presets, services.restore, services.exporter,
                                    [this](PresetQuestion question) -> QCoro::Task<PresetAnswer> {
                                      shownPlainHttp = question.plainHttpAddress;
                                      co_return PresetAnswer{true, allowPlainHttp};
                                    }};
    runTask(applying.loadPresets());
    ASSERT_EQ(applying.presets().size(), 1u);
    runTask(applying.applyPvsPreset(applying.presets()[0]));
    EXPECT_FALSE(applying.isOpen());
    EXPECT_EQ(shownPlainHttp, QStringLiteral("http://praxis-server:52773/api/duria"));
    const auto stored = runTask(ApiIntegrationConfiguration::load(preferences));
    ASSERT_TRUE(stored && stored->duria);
    // The template itself carries the opt-in as true in both passes, so a stored false proves that
    // the answer decides and not the template.
    EXPECT_EQ(stored->duria->allowInsecureTransport, allowed);
  }
}

// The picker asks its view and is closed before the answer: its question goes with it, and
// nothing is restored.
TEST_F(PresetTest, APickerClosedWhileItAsksDropsItsQuestionAndRestoresNothing) {
  seedPreset(presetRow("Medistar GDT", 1));
  // Built without a question callback, the picker publishes its question through confirmation()
  // and waits for the view to answer.
  PvsTemplatePickerState picker{services.presets, services.restore, services.exporter};
  runTask(picker.loadPresets());
  ASSERT_EQ(picker.presets().size(), 1u);
  // The task is kept instead of being run to its end, since it cannot finish while the question is
  // open.
  QCoro::Task<> applying = picker.applyPvsPreset(picker.presets()[0]);
  ASSERT_TRUE(test::waitUntil([&] { return !picker.confirmation().isEmpty(); }));

  // Abandoning must also wake the waiting coroutine, or the runTask that follows would never
  // return.
  picker.abandon();
  runTask(std::move(applying));
  EXPECT_FALSE(picker.isOpen());
  EXPECT_TRUE(picker.confirmation().isEmpty());
  EXPECT_FALSE(runTask(FileTransferConfiguration::load(preferences)));
}

TEST_F(PresetPickerTest, AVanishedPresetIsReportedInThePicker) {
  // No row is seeded in this test, so id 4242 cannot be found. The payload is loaded before the
  // question is asked, which is why nothing gets confirmed and the picker stays open with its
  // error.
  PvsPreset gone{4242,         QStringLiteral("medistar"), QStringLiteral("Gone"),
                 std::nullopt, config_type::kFileTransfer, QStringLiteral("gdt")};
  runTask(picker.applyPvsPreset(gone));
  EXPECT_TRUE(confirmed.isEmpty());
  EXPECT_TRUE(picker.isOpen());
  EXPECT_EQ(picker.errorText(), QStringLiteral("pvsTemplate.applyFailed"));
  EXPECT_TRUE(log.contains("[PVS_TEMPLATE] Apply failed: Template payload not found"));
  EXPECT_FALSE(runTask(FileTransferConfiguration::load(preferences)));
}

}  // namespace
}  // namespace tirva
