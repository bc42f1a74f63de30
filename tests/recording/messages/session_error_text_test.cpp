/*
 * Checks which raw session errors are replaced by a translated text and which pass through
 * unchanged.
 */
#include "app/recording/messages/session_error_text.h"

#include "app/core/app_strings.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

TEST(SessionErrorText, KnownCodesBecomeTranslatedTexts) {
  const AppStrings german;
  // A known code is still found behind "Failed: ", but behind "x " the text stays as it is.
  // CONNECTION_LOST:14 carries its own value, and the 14 turns up in the German sentence as the
  // seconds.
  struct Case {
    const char* text;
    QString expected;
  } cases[] = {
      {"Failed: FIELD_RECORDING_TIMEOUT", german.tr(QStringLiteral("error.fieldRecordingTimeout"))},
      {"SESSION_REJECTED", german.tr(QStringLiteral("error.recording.sessionRejected"))},
      {"MIC_PERMISSION_PERMANENTLY_DENIED",
       german.tr(QStringLiteral("error.recording.micPermanentlyDenied"))},
      {"CONNECTION_LOST:14", QStringLiteral("Verbindung verloren. Aufnahme wurde nach 14 Sekunden "
                                            "beendet.")},
      {"x SESSION_REJECTED", QStringLiteral("x SESSION_REJECTED")},
      {"Transcription service error", QStringLiteral("Transcription service error")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sessionErrorText(QString::fromUtf8(c.text), german), c.expected) << c.text;
}

}  // namespace
}  // namespace tirva
