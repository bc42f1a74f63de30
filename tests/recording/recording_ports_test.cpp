// The production pieces behind the recording session's ports that need no backend: the
// microphone permission's reading of the privacy switches and the warning toasts.
#include "app/recording/platform_microphone_permission.h"
#include "app/recording/toast_recording_notices.h"
#include "tests/recording/screen_doubles.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

// A deny in the first value gives restricted, even when the other two deny as well. A deny in one
// of the others gives permanentlyDenied. Unset values and "Prompt" do not block the microphone,
// and the lowercase "deny" counts like "Deny".
TEST(MicrophonePermissionTest, ADenyingSwitchRefusesTheMicrophone) {
  const std::optional<QString> allow = QStringLiteral("Allow");
  const std::optional<QString> deny = QStringLiteral("Deny");
  struct Case {
    MicrophoneConsent consent;
    MicrophonePermission expected;
  } cases[] = {
      {{}, MicrophonePermission::granted},
      {{allow, allow, allow}, MicrophonePermission::granted},
      {{deny, allow, allow}, MicrophonePermission::restricted},
      {{deny, deny, deny}, MicrophonePermission::restricted},
      {{allow, deny, allow}, MicrophonePermission::permanentlyDenied},
      {{std::nullopt, std::nullopt, QStringLiteral("deny")},
       MicrophonePermission::permanentlyDenied},
      {{QStringLiteral("Prompt"), std::nullopt, std::nullopt}, MicrophonePermission::granted},
  };
  for (const Case& c : cases) {
    // On a failure the three switches are printed in one line, with "-" for an unset one.
    EXPECT_EQ(microphonePermissionFrom(c.consent), c.expected)
        << c.consent.device.value_or("-").toStdString() << "/"
        << c.consent.apps.value_or("-").toStdString() << "/"
        << c.consent.desktopApps.value_or("-").toStdString();
  }
}

using test::OneRouteNavigation;
using test::RecordedToasts;

// The caller learns from the return value whether the warning was shown. Title and text go in as
// translation keys and reach the toast in German, so "microphone.header" arrives as "Mikrofon",
// with the kind "warning" and 5000 ms.
TEST(ToastRecordingNoticesTest, WarnsInAToastOnlyWhileAScreenIsShown) {
  RecordedToasts toasts;
  OneRouteNavigation navigation;
  ToastRecordingNotices notices(toasts, navigation, nullptr);
  const QString title = QStringLiteral("microphone.header");
  const QString text = QStringLiteral("error.recording.micUnavailable");

  EXPECT_FALSE(notices.showWarning(title, text));
  EXPECT_TRUE(toasts.shown.isEmpty());

  // With a route set, the double's current() returns a pointer instead of null, which is the only
  // change between the refused warning and the shown one.
  navigation.route = Route{QStringLiteral("/home"), {}, 1};
  EXPECT_TRUE(notices.showWarning(title, text));
  EXPECT_EQ(toasts.shown,
            (QList<test::ShownToast>{{"warning", "Mikrofon",
                                      "Mikrofon nicht verfügbar. Bitte prüfen Sie, ob ein Mikrofon "
                                      "angeschlossen ist.",
                                      5000}}));
}

}  // namespace
}  // namespace tirva
