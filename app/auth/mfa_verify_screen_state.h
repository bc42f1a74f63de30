#pragma once

#include "app/auth/mfa_route_arguments.h"
#include "app/auth/sign_in_screen_state.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <qcoro/qcorotask.h>

namespace tirva {

// The second-factor verification screen ("/mfa"): six digit fields, one automatic submission
// per filled code, the device switch and the way back to the login screen.
class MfaVerifyScreenState : public SignInScreenState {
  Q_OBJECT
  Q_PROPERTY(QStringList digits READ digits NOTIFY digitsChanged)
  Q_PROPERTY(bool codeComplete READ codeComplete NOTIFY digitsChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
  Q_PROPERTY(QString selectedFactorId READ selectedFactorId NOTIFY changed)
  Q_PROPERTY(QVariant selectedFactorName READ selectedFactorName NOTIFY changed)
  Q_PROPERTY(QVariantList allFactors READ allFactors CONSTANT)
  Q_PROPERTY(bool canSwitchDevice READ canSwitchDevice CONSTANT)

public:
  static constexpr int kCodeLength = 6;

  MfaVerifyScreenState(SignInServices& services, const MfaRouteArguments& arguments);

  const QStringList& digits() const { return digits_; }
  bool codeComplete() const;
  bool isLoading() const { return isLoading_; }
  const QString& errorMessage() const { return errorMessage_; }
  const QString& selectedFactorId() const { return selectedFactorId_; }
  QVariant selectedFactorName() const;
  QVariantList allFactors() const;
  bool canSwitchDevice() const { return allFactors_.size() >= 2; }

  // The new text of field `index` after the user typed or pasted into it, with the cursor where
  // the edit left it (-1: at the end): a typed digit replaces the field's digit and the focus
  // moves on, a pasted whole code replaces all six fields, a shorter pasted run of digits fills
  // the field and the ones after it, an emptied field is empty, anything else is refused and the
  // field keeps what it held.
  Q_INVOKABLE void enterText(int index, const QString& text, int cursor = -1);
  Q_INVOKABLE void verify();
  Q_INVOKABLE void clearCode();
  // The device chooser's answer: an index of allFactors.
  Q_INVOKABLE void selectFactor(int index);
  // "Cancel": back to the login screen; the session stays.
  Q_INVOKABLE void cancel();
  Q_INVOKABLE void logout();

signals:
  void changed();
  void digitsChanged();
  void focusRequested(int index);

private:
  using Self = StateGuard<MfaVerifyScreenState>;
  static QCoro::Task<> runVerification(Self self);
  void onResult(bool verified);
  void failWith(const QString& message);

  QStringList digits_;
  bool isLoading_ = false;
  bool autoSubmitting_ = false;
  QString errorMessage_;
  QString selectedFactorId_;
  std::optional<QString> selectedFactorName_;
  QList<MfaRouteArguments::Factor> allFactors_;
};

}  // namespace tirva
