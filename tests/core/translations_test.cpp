/*
 * Covers the path from the translation table to the text on screen. The table's rows are checked
 * for completeness and matching parameters, AppStrings looks a key up with fallbacks, and
 * parameter filling puts values into the result. LanguageState decides which language applies: it
 * starts with the one it is given, reads the stored preference on its own soon after creation, and
 * signals changes. Its tests use a real preferences file, a store whose reads can be held back,
 * and one that fails.
 */
#include "app/core/app_strings.h"
#include "app/core/language_state.h"
#include "app/core/translation_table.h"
#include "app/platform/storage/preferences_store.h"

#include "tests/backup/recording_preferences.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace tirva {
namespace {

using test::runTask;

// Collects the names between braces as a set, so order and repetition do not matter: "{b} {a} {b}"
// gives a and b.
QSet<QString> parameterNames(const char16_t* text) {
  static const QRegularExpression parameter(QStringLiteral(R"(\{([A-Za-z_][A-Za-z0-9_]*)\})"));
  QSet<QString> names;
  for (const auto& match : parameter.globalMatch(QString::fromUtf16(text))) {
    names.insert(match.captured(1));
  }
  return names;
}

TEST(TranslationTableTest, HoldsEveryKeyWithGermanAndEnglishWhereGiven) {
  // The exact totals here and after the loop change with the table: adding or removing a row, an
  // English text or a German parameter means updating them.
  ASSERT_EQ(kTranslationRowCount, 1098u);
  std::size_t withEnglish = 0;
  std::size_t withParameters = 0;
  for (std::size_t i = 0; i < kTranslationRowCount; ++i) {
    const TranslationRow& row = kTranslationRows[i];
    // These stop the test instead of going on, because the pointers are handed to parameterNames
    // below. German and French are required; English may be null.
    ASSERT_NE(row.de, nullptr) << QString::fromUtf16(row.key).toStdString();
    ASSERT_NE(row.fr, nullptr) << QString::fromUtf16(row.key).toStdString();
    if (row.en) ++withEnglish;
    const QSet<QString> german = parameterNames(row.de);
    if (!german.isEmpty()) ++withParameters;
    // A translation may move its placeholders but not rename them, since a name the caller does
    // not supply would stay on screen in braces.
    EXPECT_EQ(parameterNames(row.fr), german) << QString::fromUtf16(row.key).toStdString();
    if (row.en) {
      EXPECT_EQ(parameterNames(row.en), german);
    }
  }
  EXPECT_EQ(withEnglish, 740u);
  EXPECT_EQ(withParameters, 91u);
}

// "auth.login" asked for in English has only a German text and gives "Anmelden"; a key found
// nowhere comes back itself.
TEST(AppStringsTest, FallsBackFromTheLanguageToGermanToTheKey) {
  struct Case {
    const char* language;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"en", "common.cancel", "Cancel"},
      {"fr", "common.cancel", "Annuler"},
      {"de", "common.cancel", "Abbrechen"},
      {"en", "auth.login", "Anmelden"},  // no English text
      {"fr", "no.such.key", "no.such.key"},
      {"es", "common.save", "Speichern"},  // foreign code shows German
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppStrings(c.language).tr(c.key), QString::fromUtf8(c.expected))
        << c.language << " " << c.key;
  }
  // Without an object to take the language from, the strings are German.
  EXPECT_EQ(AppStrings::of(nullptr).language(), QStringLiteral("de"));
}

TEST(TranslateWithParamsTest, ReplacesNamedParametersInOnePass) {
  const AppStrings german("de");
  EXPECT_EQ(translateWithParams(german, "send.warningMismatch", {{"pvs", "A"}, {"current", "B"}}),
            QStringLiteral("Warnung: PVS-Patient « A » ≠ Aktueller Patient « B »"));
  // A parameter without a value keeps its placeholder, braces included, instead of becoming empty.
  EXPECT_EQ(translateWithParams(german, "send.warningMismatch", {{"pvs", "A"}}),
            QStringLiteral("Warnung: PVS-Patient « A » ≠ Aktueller Patient « {current} »"));
  // A value that itself looks like a placeholder is shown as it is.
  EXPECT_EQ(
      translateWithParams(german, "send.warningMismatch", {{"pvs", "{current}"}, {"current", "B"}}),
      QStringLiteral("Warnung: PVS-Patient « {current} » ≠ Aktueller Patient « B »"));
  // {a} has no value and stays; in {{b}} only the inner {b} is replaced, which leaves {x}; the
  // last brace opens nothing and is copied; the value for "unused" is ignored.
  EXPECT_EQ(fillParameters("{a}{{b}}{", {{"b", "x"}, {"unused", "y"}}), QStringLiteral("{a}{x}{"));
}

// Only the language part of the locale counts, so fr_CH gives "fr"; es_ES is none of the three and
// gives "de".
TEST(DetectSystemLocaleTest, AnswersOneOfTheThreeLanguagesElseGerman) {
  EXPECT_EQ(detectSystemLocale(QLocale("fr_CH")), QStringLiteral("fr"));
  EXPECT_EQ(detectSystemLocale(QLocale("en_GB")), QStringLiteral("en"));
  EXPECT_EQ(detectSystemLocale(QLocale("de_AT")), QStringLiteral("de"));
  EXPECT_EQ(detectSystemLocale(QLocale("es_ES")), QStringLiteral("de"));
  EXPECT_EQ(detectSystemLocale(QLocale("iw")), QStringLiteral("de"));  // the old code of Hebrew
}

class LanguageStateTest : public ::testing::Test {
protected:
  test::TempFolder folder;
  SettingsPreferencesStore preferences{folder.filePath("prefs.ini")};
};

TEST_F(LanguageStateTest, StartsInTheSystemLanguageUntilTheStoredOneIsRead) {
  runTask(preferences.setString("language", "en"));
  auto state = LanguageState::create(preferences, "de");
  // The stored preference applies shortly after creation.
  EXPECT_TRUE(test::waitUntil([&] { return state->language() == "en"; }));
}

// The store answers late (a slow disk): until it has, screens show the initial language. "fr"
// is neither the stored language nor what the test machine's locale would give.
TEST(LanguageStateSlowStoreTest, ShowsTheInitialLanguageWhileTheStoreHasNotAnswered) {
  test::RecordingPreferences preferences;
  runTask(preferences.setString("language", "en"));
  // Has to come before create, which starts its read at once; held later, the read might already
  // have been answered.
  preferences.heldReads.hold();
  auto state = LanguageState::create(preferences, "fr");
  int changes = 0;
  QObject::connect(state.get(), &LanguageState::languageChanged, [&] { ++changes; });
  EXPECT_EQ(state->language(), QStringLiteral("fr"));
  // One waiting read proves that "fr" above was seen while the answer was still outstanding.
  EXPECT_EQ(preferences.heldReads.waiting(), 1);

  preferences.heldReads.release();
  EXPECT_TRUE(test::waitUntil([&] { return state->language() == "en"; }));
  // Going from "fr" to "en" signals once, and only after the store has answered.
  EXPECT_EQ(changes, 1);
}

TEST_F(LanguageStateTest, WithoutAStoredLanguageKeepsTheInitialOne) {
  auto state = LanguageState::create(preferences, "fr");
  runTask(state->loadLanguagePreference());
  EXPECT_EQ(state->language(), QStringLiteral("fr"));
}

TEST_F(LanguageStateTest, SetLanguageStoresAndAppliesAndSignalsOnce) {
  auto state = LanguageState::create(preferences, "de");
  // Nothing is stored yet, so this load leaves "de" in place; finishing it before connecting keeps
  // the count below to what setLanguage causes.
  runTask(state->loadLanguagePreference());
  int changes = 0;
  QObject::connect(state.get(), &LanguageState::languageChanged, [&] { ++changes; });
  runTask(state->setLanguage("fr"));
  runTask(state->setLanguage("fr"));  // the current language changes nothing
  EXPECT_EQ(state->language(), QStringLiteral("fr"));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(runTask(preferences.getString("language")), QStringLiteral("fr"));
}

TEST(LanguageStateFailureTest, AFailingStoreIsLoggedAndTheLanguageAppliesAnyway) {
  FailingPreferencesStore preferences;
  test::LogCapture log;
  auto state = LanguageState::create(preferences, "de");
  // The read started by create fails with nobody awaiting it, so the log is the only place where
  // the failure shows.
  EXPECT_TRUE(test::waitUntil([&] { return log.contains("Error loading language preference: "); }));
  // The failed save is logged and not thrown, as an exception leaving runTask would fail the test;
  // the choice then holds in memory.
  runTask(state->setLanguage("en"));
  EXPECT_EQ(state->language(), QStringLiteral("en"));
  EXPECT_TRUE(log.contains("Error saving language preference: preferences unavailable"));
}

}  // namespace
}  // namespace tirva
