#pragma once

#include "app/auth/sign_in_screen_state.h"
#include "app/platform/hosted/hosted_auth_records.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace tirva {

// The second-factor management screen ("/mfa-setup"): the factor list, TOTP enrolment with QR
// code and secret, its confirmation and the removal of factors. The secret and the enrolment
// answer never go into a log line.
class MfaManageScreenState : public SignInScreenState {
  Q_OBJECT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  Q_PROPERTY(QVariantList factors READ factors NOTIFY changed)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
  Q_PROPERTY(bool showAddForm READ showAddForm NOTIFY changed)
  Q_PROPERTY(bool enrolling READ enrolling NOTIFY changed)
  Q_PROPERTY(bool setupComplete READ setupComplete NOTIFY changed)
  Q_PROPERTY(bool hasEnrollment READ hasEnrollment NOTIFY changed)
  Q_PROPERTY(bool enrollmentReadable READ enrollmentReadable NOTIFY changed)
  Q_PROPERTY(QString qrImage READ qrImage NOTIFY changed)
  Q_PROPERTY(QString secret READ secret NOTIFY changed)
  Q_PROPERTY(QString friendlyName MEMBER friendlyName_ NOTIFY changed)
  Q_PROPERTY(QString code MEMBER code_ NOTIFY changed)

public:
  static constexpr int kQrSize = 200;

  explicit MfaManageScreenState(SignInServices& services);

  bool isLoading() const { return isLoading_; }
  QVariantList factors() const;
  const QString& errorMessage() const { return errorMessage_; }
  bool showAddForm() const { return showAddForm_; }
  bool enrolling() const { return enrolling_; }
  bool setupComplete() const { return setupComplete_; }
  bool hasEnrollment() const { return enrollment_.has_value(); }
  bool enrollmentReadable() const { return !qrImage_.isEmpty(); }
  const QString& qrImage() const { return qrImage_; }
  QString secret() const { return enrollment_ ? enrollment_->secret : QString(); }

  Q_INVOKABLE void loadFactors();
  Q_INVOKABLE void openAddForm();
  Q_INVOKABLE void closeAddForm();
  Q_INVOKABLE void startEnrollment();
  Q_INVOKABLE void verifyEnrollment();
  Q_INVOKABLE void cancelSetup();
  Q_INVOKABLE void finishSetup();
  Q_INVOKABLE void copySecret();
  // Runs after the user confirmed the removal in the dialog; while another call runs, it waits
  // for that call to end.
  Q_INVOKABLE void removeFactor(const QString& factorId);
  Q_INVOKABLE void logout();

signals:
  void changed();

private:
  using Self = StateGuard<MfaManageScreenState>;
  static QCoro::Task<> runLoadFactors(Self self);
  static QCoro::Task<> runStartEnrollment(Self self, QString friendlyName);
  static QCoro::Task<> runVerifyEnrollment(Self self, QString factorId, QString code);
  static QCoro::Task<> runFinishSetup(Self self);
  static QCoro::Task<> runRemoveFactor(Self self, QString factorId);
  void setEnrollment(TotpEnrollment enrollment);
  void fail(const char* prefixKey, const std::exception_ptr& error);
  // The end of a call that starts no other: not busy, then the next waiting removal.
  void becomeIdle();

  bool isLoading_ = false;
  std::vector<HostedFactor> factors_;
  QString errorMessage_;
  bool showAddForm_ = false;
  bool enrolling_ = false;
  bool setupComplete_ = false;
  std::optional<TotpEnrollment> enrollment_;
  QString qrImage_;  // the QR code as a PNG data URL; empty when it cannot be drawn
  QString friendlyName_;
  QString code_;
  QStringList pendingRemovals_;  // factor ids, in the order confirmed
};

// The QR code of an enrolment ("data:image/svg+xml;utf-8," and SVG markup) drawn at `size`
// pixels, as a PNG data URL; throws when the markup cannot be drawn.
QString qrCodeImageUrl(const QString& qrCode, int size);

}  // namespace tirva
