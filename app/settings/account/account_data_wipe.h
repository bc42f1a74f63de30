#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include <qcoro/qcorotask.h>

namespace tirva {

class PreferencesStore;
class SecureStore;

// What a deleted account leaves on this computer and what its deletion removes, as its warning
// promises: the secrets of the practice-system integrations, the automation configuration file,
// the user's ICD register copy and every preference but those of the computer itself.
class AccountDataWipe {
public:
  // The secure-store keys of the integrations' credentials and tokens.
  static const QStringList kIntegrationSecretKeys;
  // Preferences of the computer, not of its user: they stay.
  static const QStringList kComputerPreferenceKeys;

  // `computerSecrets` is the computer's secure store itself, not the signed-in account's view of
  // it: the account's session has ended by the time its data is removed. `configFolder` answers the
  // folder of the configuration file; it may throw when there is none (the file is then left
  // alone).
  AccountDataWipe(SecureStore& computerSecrets, PreferencesStore& preferences,
                  std::function<QString()> configFolder);

  // Removes everything of the list above; the user's id names the account's secrets and its
  // register copy. Never throws: each failure is logged and the rest still goes.
  QCoro::Task<> removeLocalData(QString userId);

private:
  QCoro::Task<> removeSecrets(QString userId);
  void removeFiles(const QString& userId);
  QCoro::Task<> removePreferences();

  SecureStore& computerSecrets_;
  PreferencesStore& preferences_;
  std::function<QString()> configFolder_;
};

}  // namespace tirva
