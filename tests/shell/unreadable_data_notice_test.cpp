/*
 * Checks how reports of unreadable stored data reach the user as toasts. A report made before
 * tellUnreadableDataAsToasts() is shown when that call runs, a repeat adds nothing, and after
 * stopTellingUnreadableData() new reports no longer reach the sink.
 */
#include "app/shell/unreadable_data_notice.h"
#include "app/core/language_state.h"
#include "app/platform/storage/preferences_store.h"
#include "app/platform/storage/unreadable_stored_data.h"
#include "app/ui/toast_sink.h"

#include "tests/support/temp_folder.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tirva {
namespace {

class ShownToasts final : public ToastSink {
public:
  void showToast(const QString& kind, const QString& title, const QString& text,
                 int durationMs) override {
    // Joins the three texts into one string so that a whole toast can be compared at once; the
    // duration is only checked to be positive.
    shown << kind + u'|' + title + u'|' + text;
    EXPECT_GT(durationMs, 0);
  }
  QStringList shown;
};

// What the application found unreadable before its window showed is told there, in the
// user's language, once.
TEST(UnreadableDataNoticeTest, WhatWasFoundBeforeTheWindowShowsAsAnErrorToastOnce) {
  // Reports are kept in static state, so the test clears them at both ends to stay independent of
  // other tests.
  UnreadableStoredData::resetForTesting();
  test::TempFolder folder;
  SettingsPreferencesStore preferences(folder.filePath("prefs.ini"));
  const std::unique_ptr<LanguageState> language =
      LanguageState::create(preferences, QStringLiteral("en"));
  ShownToasts toasts;
  UnreadableStoredData::report(QStringLiteral("Setting \"file_transfer_configuration\""),
                               QStringLiteral("The stored configuration is not valid UTF-8 JSON"));
  tellUnreadableDataAsToasts(toasts, *language);
  EXPECT_EQ(toasts.shown,
            QStringList{"error|Error loading data|Setting \"file_transfer_configuration\": The "
                        "stored configuration is not valid UTF-8 JSON"});
  UnreadableStoredData::report(QStringLiteral("Setting \"file_transfer_configuration\""),
                               QStringLiteral("The stored configuration is not valid UTF-8 JSON"));
  EXPECT_EQ(toasts.shown.size(), 1);
  stopTellingUnreadableData();
  // A different subject from before, so the unchanged count comes from the stop and not from the
  // handling of repeats.
  UnreadableStoredData::report(QStringLiteral("automation_config.json"), QStringLiteral("x"));
  EXPECT_EQ(toasts.shown.size(), 1);
  UnreadableStoredData::resetForTesting();
}

}  // namespace
}  // namespace tirva
