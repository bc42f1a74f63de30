/*
 * Reads the Windows microphone consent values from the registry and maps them to a permission; on
 * other platforms the answer is granted without a lookup.
 */
#include "app/recording/platform_microphone_permission.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <QSettings>
#endif

namespace tirva {

namespace {

// Only a value that is present and reads "Deny" in any letter case refuses; a missing value does
// not.
bool denies(const std::optional<QString>& value) {
  return value && value->compare(QLatin1String("Deny"), Qt::CaseInsensitive) == 0;
}

#ifdef Q_OS_WIN
// The consent store of the Windows capability access manager.
std::optional<QString> consentValue(const QString& root, const QString& subKey = {}) {
  QString path = root + QStringLiteral(
                            "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
                            "CapabilityAccessManager\\ConsentStore\\microphone");
  if (!subKey.isEmpty()) path += u'\\' + subKey;
  const QSettings key(path, QSettings::NativeFormat);
  const QVariant value = key.value(QStringLiteral("Value"));
  // An invalid variant means the registry holds no such value, which is kept apart from an empty
  // text.
  return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
}

MicrophoneConsent readConsent() {
  // The order follows the fields of MicrophoneConsent: device, apps, desktopApps.
  return {consentValue(QStringLiteral("HKEY_LOCAL_MACHINE")),
          consentValue(QStringLiteral("HKEY_CURRENT_USER")),
          consentValue(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("NonPackaged"))};
}
#endif

}  // namespace

MicrophonePermission microphonePermissionFrom(const MicrophoneConsent& consent) {
  // The device switch is tested first, so with both it and a user switch on "Deny" the answer is
  // restricted.
  if (denies(consent.device)) return MicrophonePermission::restricted;
  if (denies(consent.apps) || denies(consent.desktopApps))
    return MicrophonePermission::permanentlyDenied;
  return MicrophonePermission::granted;
}

QCoro::Task<std::optional<MicrophonePermission>> PlatformMicrophonePermission::request() {
#ifdef Q_OS_WIN
  std::optional<MicrophonePermission> answer = microphonePermissionFrom(readConsent());
#else
  std::optional<MicrophonePermission> answer = MicrophonePermission::granted;
#endif
  co_return answer;
}

}  // namespace tirva
