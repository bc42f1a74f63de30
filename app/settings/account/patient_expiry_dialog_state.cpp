/*
 * Keeps the edited expiry text beside the minutes it stands for and moves them between the
 * preferences and the dialog. The constructor starts the load, typing updates text and minutes
 * together, and saving writes the minutes and then reports the outcome. Both coroutines work
 * through a guard, since the dialog may be gone when their wait ends.
 */
#include "app/settings/account/patient_expiry_dialog_state.h"

#include "app/config/hotkey_preferences.h"
#include "app/settings/account/patient_expiry.h"
#include "app/settings/settings_services.h"

namespace tirva {

PatientExpiryDialogState::PatientExpiryDialogState(SettingsServices& services)
    : ScreenState(services.dependencies().navigator, services.dependencies().languageState),
      services_(services),
      minutes_(kDefaultExpiryMinutes) {
  loadMinutes(this);
}

QCoro::Task<> PatientExpiryDialogState::loadMinutes(Self self) {
  // Never fails: an unreadable value reads as the default.
  const qint64 minutes = co_await HotkeyPreferences::loadPostSendExpirationMinutes(
      self->services_.dependencies().preferences);
  if (!self) co_return;
  self->minutes_ = minutes;
  self->text_ = QString::number(minutes);
  self->loading_ = false;
  emit self->changed();
}

void PatientExpiryDialogState::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  // Unusable text gives the default here, so the explanation then describes 5 minutes while the
  // field keeps what was typed.
  minutes_ = expiryMinutesFromText(text);
  saveFailed_ = false;
  emit changed();
}

QString PatientExpiryDialogState::explanation() const {
  return patientExpiryLabel(strings(), minutes_);
}

void PatientExpiryDialogState::save() {
  // Until the load ends text_ may still be empty, and saving then would overwrite the stored value
  // with the default.
  if (loading_ || saving_) return;
  saving_ = true;
  saveFailed_ = false;
  emit changed();
  store(this, expiryMinutesFromText(text_));
}

QCoro::Task<> PatientExpiryDialogState::store(Self self, qint64 minutes) {
  const bool stored = co_await HotkeyPreferences::savePostSendExpirationMinutes(
      self->services_.dependencies().preferences, minutes);
  if (!self) co_return;
  self->saving_ = false;
  self->saveFailed_ = !stored;
  emit self->changed();
  if (stored) emit self->saved();
}

}  // namespace tirva
