/*
 * Turns an error text into a translated one by trying three kinds of match in turn: a code
 * contained anywhere, the "CONNECTION_LOST:" prefix, then a code that is the whole text.
 */
#include "app/recording/messages/session_error_text.h"

#include "app/core/app_strings.h"

#include <array>
#include <utility>

namespace tirva {

namespace {

using Rule = std::pair<const char*, const char*>;  // code -> translation key

// Codes found anywhere in the text, tested in this order.
constexpr std::array<Rule, 5> kContained{{
    {"FIELD_RECORDING_AUTH_FAILED", "error.fieldRecordingAuthFailed"},
    {"FIELD_RECORDING_NO_CONNECTION", "error.fieldRecordingNoConnection"},
    {"FIELD_RECORDING_CONNECTION_FAILED", "error.fieldRecordingFailed"},
    {"FIELD_RECORDING_TIMEOUT", "error.fieldRecordingTimeout"},
    {"FIELD_RECORDING_START_FAILED", "error.fieldRecordingStartFailed"},
}};

// Codes that must be the whole text.
constexpr std::array<Rule, 4> kExact{{
    {"SESSION_REJECTED", "error.recording.sessionRejected"},
    {"MIC_PERMISSION_DENIED", "error.recording.micDenied"},
    {"MIC_PERMISSION_PERMANENTLY_DENIED", "error.recording.micPermanentlyDenied"},
    {"MIC_DEVICE_UNAVAILABLE", "error.recording.micUnavailable"},
}};

}  // namespace

QString sessionErrorText(const QString& text, const AppStrings& strings) {
  // Containment lets a code match behind a prefix, as in "Exception: FIELD_RECORDING_TIMEOUT".
  for (const auto& [code, key] : kContained) {
    if (text.contains(QLatin1String(code))) return strings.tr(QString::fromLatin1(key));
  }
  const QString lost = QStringLiteral("CONNECTION_LOST:");
  if (text.startsWith(lost)) {
    // For "CONNECTION_LOST:30" the text after the colon, "30", fills the seconds parameter without
    // being checked as a number.
    return translateWithParams(strings, QStringLiteral("recording.connectionLost"),
                               {{QStringLiteral("seconds"), text.mid(lost.size())}});
  }
  for (const auto& [code, key] : kExact) {
    if (text == QLatin1String(code)) return strings.tr(QString::fromLatin1(key));
  }
  // A code without a rule, such as "AUTH_EXPIRED", also comes back as it is.
  return text;
}

}  // namespace tirva
