#include "app/auth/mfa_verify_screen_state.h"

#include "app/auth/auth_service.h"
#include "app/auth/sign_in_services.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/ui/screen_navigation.h"

namespace tirva {

namespace {

// Text or, for none, the null variant (undefined in QML).
QVariant optionalText(const std::optional<QString>& text) {
  return text ? QVariant(*text) : QVariant();
}

bool isDigitRun(const QString& text) {
  return !text.isEmpty() &&
         std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// What a field's new text brings beside the digit it held: what was typed or pasted just before
// the cursor, the held digit around it. A replaced selection (or an empty field) brings the
// whole text.
QString enteredText(const QString& held, const QString& text, qsizetype cursor) {
  const qsizetype added = text.size() - held.size();
  if (held.isEmpty() || added <= 0) return text;
  const qsizetype from = cursor - added;
  if (from < 0 || cursor > text.size()) return text;
  if (text.left(from) + text.mid(cursor) != held) return text;
  return text.mid(from, added);
}

}  // namespace

MfaVerifyScreenState::MfaVerifyScreenState(SignInServices& services,
                                           const MfaRouteArguments& arguments)
    : SignInScreenState(services),
      digits_(kCodeLength, QString()),
      selectedFactorId_(arguments.factorId),
      selectedFactorName_(arguments.factorName),
      allFactors_(arguments.allFactors.value_or(QList<MfaRouteArguments::Factor>{})) {}

bool MfaVerifyScreenState::codeComplete() const {
  return std::none_of(digits_.begin(), digits_.end(), [](const QString& d) { return d.isEmpty(); });
}

QVariant MfaVerifyScreenState::selectedFactorName() const {
  return optionalText(selectedFactorName_);
}

QVariantList MfaVerifyScreenState::allFactors() const {
  QVariantList list;
  for (const auto& factor : allFactors_) {
    list.append(QVariantMap{{QStringLiteral("id"), factor.id},
                            {QStringLiteral("name"), optionalText(factor.name)}});
  }
  return list;
}

void MfaVerifyScreenState::enterText(int index, const QString& text, int cursor) {
  if (index < 0 || index >= kCodeLength) return;
  const QString entered =
      enteredText(digits_[index], text, cursor < 0 ? text.size() : qsizetype(cursor));
  const bool digits = isDigitRun(entered);
  // A whole code is the code, whichever field it was pasted into.
  const int first = digits && entered.size() == kCodeLength ? 0 : index;
  int last = first;
  if (digits) {
    // One typed digit replaces the field's; only a pasted run goes on into the next fields.
    for (int i = 0; i < entered.size() && first + i < kCodeLength; ++i) {
      digits_[first + i] = entered.at(i);
      last = first + i;
    }
    // The last attempt's message goes with the first digit of the next one.
    if (!errorMessage_.isEmpty()) {
      errorMessage_.clear();
      emit changed();
    }
  } else if (text.isEmpty()) {
    digits_[index].clear();
  }  // anything but digits is refused: the field keeps what it held
  emit digitsChanged();
  if (digits && last < kCodeLength - 1) emit focusRequested(last + 1);
  if (codeComplete() && !isLoading_ && !autoSubmitting_) {
    autoSubmitting_ = true;
    verify();
  }
}

void MfaVerifyScreenState::verify() {
  if (isLoading_) return;
  if (!codeComplete()) {
    errorMessage_ = strings().tr(QStringLiteral("mfa.enterCode"));
    emit changed();
    return;
  }
  runVerification(this);
}

QCoro::Task<> MfaVerifyScreenState::runVerification(Self self) {
  self->isLoading_ = true;
  self->errorMessage_.clear();
  emit self->changed();
  const QString code = self->digits_.join(QString());
  try {
    const AuthResponse answer =
        co_await self->services_.auth().verifyMfa(self->selectedFactorId_, code);
    if (!self) co_return;
    const bool verified = answer.session && answer.user;
    if (!verified) logWarning(QStringLiteral("[MfaVerifyScreen] Verification answered no session"));
    self->onResult(verified);
    if (!verified && self) self->failWith(self->strings().tr(QStringLiteral("mfa.invalidCode")));
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    // The backend's text only: the code itself is a secret.
    logWarning(QStringLiteral("[MfaVerifyScreen] Verification failed: ") + describeError(error));
    if (!self) co_return;
    // A wrong or expired code ends here too: the hosted project's text says which it was.
    self->failWith(self->strings().tr(QStringLiteral("error.unexpected")) + QStringLiteral(": ") +
                   describeError(error));
  }
}

void MfaVerifyScreenState::failWith(const QString& message) {
  errorMessage_ = message;
  isLoading_ = false;
  emit changed();
  clearCode();
}

void MfaVerifyScreenState::onResult(bool verified) {
  services_.navigator().replace(verified ? QStringLiteral("/home") : QStringLiteral("/login"));
}

void MfaVerifyScreenState::clearCode() {
  digits_.fill(QString());
  autoSubmitting_ = false;
  emit digitsChanged();
  emit focusRequested(0);
}

void MfaVerifyScreenState::selectFactor(int index) {
  if (index < 0 || index >= allFactors_.size()) return;
  const MfaRouteArguments::Factor& factor = allFactors_.at(index);
  if (factor.id == selectedFactorId_) return;
  selectedFactorId_ = factor.id;
  selectedFactorName_ = factor.name;
  errorMessage_.clear();
  emit changed();
  clearCode();
}

void MfaVerifyScreenState::cancel() {
  if (isShown()) onResult(false);
}

void MfaVerifyScreenState::logout() {
  signOutAndShowLogin(this);
}

}  // namespace tirva
