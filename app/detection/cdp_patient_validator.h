#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class ActiveCdpConnection;
class CdpClient;
class Clock;
class PreferencesStore;

// Reads the open patient from the browser record over the active browser connection, with the
// selectors of the browser settings ("[CDP_PATIENT_VALIDATOR]"). None of its calls throws.
class CdpPatientValidator {
public:
  // How long a tab switch is given before the e-mail field is read.
  static constexpr std::chrono::milliseconds kTabSwitchWait = std::chrono::milliseconds(500);

  CdpPatientValidator(PreferencesStore& preferences, ActiveCdpConnection& connection, Clock& clock);

  // The name fields joined by the configured separator; none when not configured, not
  // connectable or empty.
  QCoro::Task<std::optional<QString>> extractPatientName();
  // The e-mail field of the preset configuration, switching to its tab and back when the
  // preset names tabs to click.
  QCoro::Task<std::optional<QString>> extractPatientEmail();
  // Whether name selectors are configured.
  QCoro::Task<bool> hasNameSelectors();

private:
  // The active client, connected to a tab that still shows the record at `urlPart`: a reused
  // connection whose tab moved on is replaced.
  QCoro::Task<CdpClient*> connectedClient(QString urlPart);
  QCoro::Task<std::optional<QString>> readEmail(CdpClient& client, QString selector,
                                                std::optional<QString> emailTab,
                                                std::optional<QString> returnTab);

  PreferencesStore& preferences_;
  ActiveCdpConnection& connection_;
  Clock& clock_;
};

}  // namespace tirva
