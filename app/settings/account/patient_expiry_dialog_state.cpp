#include "app/settings/account/patient_expiry_dialog_state.h"

#include "app/config/hotkey_preferences.h"
#include "app/settings/account/patient_expiry.h"
#include "app/settings/settings_services.h"

#include <QPointer>

namespace tirva {

PatientExpiryDialogState::PatientExpiryDialogState(SettingsServices& services)
    : ScreenState(services.dependencies().navigator, services.dependencies().languageState),
      services_(services),
      minutes_(kDefaultExpiryMinutes) {
  loadMinutes();
}

QCoro::Task<> PatientExpiryDialogState::loadMinutes() {
  QPointer<PatientExpiryDialogState> self(this);
  // Never fails: an unreadable value reads as the default.
  const qint64 minutes = co_await HotkeyPreferences::loadPostSendExpirationMinutes(
      services_.dependencies().preferences);
  if (!shown(self)) co_return;
  minutes_ = minutes;
  text_ = QString::number(minutes);
  loading_ = false;
  emit changed();
}

void PatientExpiryDialogState::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  minutes_ = expiryMinutesFromText(text);
  saveFailed_ = false;
  emit changed();
}

QString PatientExpiryDialogState::explanation() const {
  return patientExpiryLabel(strings(), minutes_);
}

void PatientExpiryDialogState::save() {
  if (loading_ || saving_) return;
  saving_ = true;
  saveFailed_ = false;
  emit changed();
  store(expiryMinutesFromText(text_));
}

QCoro::Task<> PatientExpiryDialogState::store(qint64 minutes) {
  QPointer<PatientExpiryDialogState> self(this);
  const bool stored = co_await HotkeyPreferences::savePostSendExpirationMinutes(
      services_.dependencies().preferences, minutes);
  if (!shown(self)) co_return;
  saving_ = false;
  saveFailed_ = !stored;
  emit changed();
  if (stored) emit saved();
}

}  // namespace tirva
