/*
 * Loads a user's second factors, enrols a new TOTP factor, confirms it with a code and removes
 * factors. The load, enrol, verify and remove coroutines set isLoading_, await the auth service
 * and put the outcome into the fields behind the QML properties. Removals requested meanwhile wait
 * in pendingRemovals_ and start one at a time when a call ends in becomeIdle. A successful
 * verification or removal reloads the list first, so the queue moves on only after that reload.
 * Each coroutine tests self after its co_await, because the screen may be gone by then.
 */
#include "app/auth/mfa_manage_screen_state.h"

#include "app/auth/auth_service.h"
#include "app/auth/secret_clipboard.h"
#include "app/auth/sign_in_services.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/ui/screen_navigation.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrl>

namespace tirva {

namespace {

constexpr int kToastDurationMs = 4000;
const QString kSvgPrefix = QStringLiteral("data:image/svg+xml;utf-8,");

}  // namespace

QString qrCodeImageUrl(const QString& qrCode, int size) {
  if (!qrCode.startsWith(kSvgPrefix))
    throw TirvaError(QStringLiteral("QR code is no SVG data URI"));
  QString markup = qrCode.mid(kSvgPrefix.size());
  // The markup may be raw or percent-encoded. Raw SVG starts with '<' and is used as it is, since
  // decoding would alter a literal '%' in it; "%3Csvg" does not, and is decoded first.
  if (!markup.trimmed().startsWith(QLatin1Char('<')))
    markup = QUrl::fromPercentEncoding(markup.toUtf8());
  QSvgRenderer renderer(markup.toUtf8());
  if (!renderer.isValid()) throw TirvaError(QStringLiteral("QR code SVG cannot be drawn"));
  // Twice the shown size keeps the modules sharp on high-density screens.
  QImage image(size * 2, size * 2, QImage::Format_ARGB32);
  // A new QImage holds uninitialised pixels, and an SVG without a background would leave them
  // showing between the modules.
  image.fill(Qt::white);
  QPainter painter(&image);
  renderer.render(&painter);
  // The painter has to let go of the image before it is saved.
  painter.end();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

MfaManageScreenState::MfaManageScreenState(SignInServices& services) : SignInScreenState(services) {
  loadFactors();
}

QVariantList MfaManageScreenState::factors() const {
  QVariantList list;
  for (const HostedFactor& factor : factors_) {
    list.append(QVariantMap{
        {QStringLiteral("id"), factor.id},
        {QStringLiteral("name"), factor.friendlyName ? QVariant(*factor.friendlyName) : QVariant()},
        {QStringLiteral("status"), factor.status}});
  }
  return list;
}

// Only sets the text; the screen hears of it through the changed signal that the caller's
// becomeIdle emits.
void MfaManageScreenState::fail(const char* prefixKey, const std::exception_ptr& error) {
  errorMessage_ =
      strings().tr(QLatin1String(prefixKey)) + QStringLiteral(": ") + describeError(error);
}

// Drains the queue one removal per call. With B and C waiting while A is removed, the order is A,
// reload, B, reload, C, as each reload ends here again. A failed removal comes here directly, so
// it does not hold up the ones behind it.
void MfaManageScreenState::becomeIdle() {
  isLoading_ = false;
  emit changed();
  if (!pendingRemovals_.isEmpty()) runRemoveFactor(this, pendingRemovals_.takeFirst());
}

void MfaManageScreenState::loadFactors() {
  runLoadFactors(this);
}

QCoro::Task<> MfaManageScreenState::runLoadFactors(Self self) {
  self->isLoading_ = true;
  emit self->changed();
  try {
    std::vector<HostedFactor> factors = co_await self->services_.auth().listFactors();
    if (!self) co_return;
    // The list is replaced only on success; after a failed load the previous factors stay visible
    // beside the error.
    self->factors_ = std::move(factors);
  } catch (...) {
    if (!self) co_return;
    self->fail("error.load", std::current_exception());
  }
  self->becomeIdle();
}

void MfaManageScreenState::openAddForm() {
  if (isLoading_) return;
  showAddForm_ = true;
  errorMessage_.clear();
  emit changed();
}

void MfaManageScreenState::closeAddForm() {
  showAddForm_ = false;
  friendlyName_.clear();
  emit changed();
}

// The name is trimmed, and a blank one gets the default: " Phone " is sent as "Phone", three
// spaces as "My Authenticator".
void MfaManageScreenState::startEnrollment() {
  if (isLoading_) return;
  const QString name = friendlyName_.trimmed();
  runStartEnrollment(this, name.isEmpty() ? QStringLiteral("My Authenticator") : name);
}

QCoro::Task<> MfaManageScreenState::runStartEnrollment(Self self, QString friendlyName) {
  self->isLoading_ = true;
  self->errorMessage_.clear();
  // The previous enrolment goes before the request starts, so an old secret or QR code is not on
  // show while the new one is awaited or after it fails.
  self->enrollment_.reset();
  self->qrImage_.clear();
  self->showAddForm_ = false;
  emit self->changed();
  try {
    TotpEnrollment enrollment = co_await self->services_.auth().enrollTotp(friendlyName);
    if (!self) co_return;
    self->setEnrollment(std::move(enrollment));
    self->enrolling_ = true;
  } catch (...) {
    if (!self) co_return;
    self->fail("error.create", std::current_exception());
    self->showAddForm_ = false;
  }
  self->becomeIdle();
}

// Keeps the enrolment even when its secret is empty or its QR code cannot be drawn. In that case
// qrImage_ is empty, so hasEnrollment is true while enrollmentReadable is false, and the error is
// logged rather than passed on to the caller.
void MfaManageScreenState::setEnrollment(TotpEnrollment enrollment) {
  try {
    if (enrollment.secret.isEmpty()) throw TirvaError(QStringLiteral("enrolment has no secret"));
    qrImage_ = qrCodeImageUrl(enrollment.qrCode, kQrSize);
  } catch (...) {
    // The answer holds the secret: only its type is logged.
    logWarning(
        QStringLiteral("DEBUG: Error accessing expected properties from _enrollmentDetails."));
    logWarning(QStringLiteral("DEBUG: _enrollmentDetails runtimeType: TotpEnrollment"));
    logWarning(QStringLiteral("DEBUG: _enrollmentDetails value: [redacted]"));
    logWarning(QStringLiteral("DEBUG: Error details: ") + describeError(std::current_exception()));
    qrImage_.clear();
  }
  enrollment_ = std::move(enrollment);
}

void MfaManageScreenState::copySecret() {
  if (!enrollment_ || enrollment_->secret.isEmpty()) return;
  services_.clipboard().copySecret(enrollment_->secret);
  services_.showToast(QStringLiteral("success"),
                      strings().tr(QStringLiteral("mfa.secretKeyCopied")), kToastDurationMs);
}

void MfaManageScreenState::verifyEnrollment() {
  if (isLoading_) return;
  if (!enrollment_ || code_.isEmpty()) {
    errorMessage_ = strings().tr(QStringLiteral("mfa.enterCode"));
    emit changed();
    return;
  }
  // The factor id and code are passed by value, so the coroutine keeps its own copies even if
  // cancelSetup resets enrollment_ while the call runs.
  runVerifyEnrollment(this, enrollment_->factorId, code_.trimmed());
}

QCoro::Task<> MfaManageScreenState::runVerifyEnrollment(Self self, QString factorId, QString code) {
  self->isLoading_ = true;
  self->errorMessage_.clear();
  emit self->changed();
  try {
    co_await self->services_.auth().verifyEnrollment(factorId, code);
    if (!self) co_return;
    self->setupComplete_ = true;
    // becomeIdle is left out on this path: loadFactors sets isLoading_ again at once, and the end
    // of the reload starts the next waiting removal. Calling both would run a removal and the
    // reload side by side.
    self->isLoading_ = false;
    emit self->changed();
    self->services_.showToast(QStringLiteral("success"),
                              self->strings().tr(QStringLiteral("mfa.factorEnabledSuccess")),
                              kToastDurationMs);
    self->loadFactors();
    co_return;
  } catch (...) {
    if (!self) co_return;
    self->fail("error.update", std::current_exception());
  }
  self->becomeIdle();
}

// Drops the enrolment and the typed fields together, so the next setup starts empty. The factor
// list, the error message and the waiting removals are left alone.
void MfaManageScreenState::cancelSetup() {
  enrolling_ = false;
  setupComplete_ = false;
  enrollment_.reset();
  qrImage_.clear();
  friendlyName_.clear();
  code_.clear();
  showAddForm_ = false;
  emit changed();
}

void MfaManageScreenState::finishSetup() {
  runFinishSetup(this);
}

// Chooses the next screen by the optional isProfileSetUp hook. When the hook is unset or throws,
// profileSetUp stays false and the user lands on "/profile"; only a true answer leads to "/home".
QCoro::Task<> MfaManageScreenState::runFinishSetup(Self self) {
  bool profileSetUp = false;
  try {
    if (self->services_.hooks().isProfileSetUp)
      profileSetUp = co_await self->services_.hooks().isProfileSetUp();
  } catch (...) {
    logWarning(QStringLiteral("Error checking profile setup: ") +
               describeError(std::current_exception()));
  }
  if (!self) co_return;
  self->services_.navigator().replaceAll(profileSetUp ? QStringLiteral("/home")
                                                      : QStringLiteral("/profile"));
  self->cancelSetup();
}

// Runs at once when idle, otherwise queues the id. An id that is already waiting is not added
// again, so two requests for B during another call lead to one removal of B.
void MfaManageScreenState::removeFactor(const QString& factorId) {
  if (!isLoading_) {
    runRemoveFactor(this, factorId);
  } else if (!pendingRemovals_.contains(factorId)) {
    pendingRemovals_.append(factorId);
  }
}

QCoro::Task<> MfaManageScreenState::runRemoveFactor(Self self, QString factorId) {
  self->isLoading_ = true;
  emit self->changed();
  try {
    co_await self->services_.auth().unenrollFactor(factorId);
    if (!self) co_return;
    self->isLoading_ = false;
    // An earlier error is cleared only once the removal has succeeded.
    self->errorMessage_.clear();
    emit self->changed();
    self->services_.showToast(QStringLiteral("warning"),
                              self->strings().tr(QStringLiteral("mfa.factorRemoved")),
                              kToastDurationMs);
    self->loadFactors();
    co_return;
  } catch (...) {
    if (!self) co_return;
    self->fail("error.delete", std::current_exception());
  }
  self->becomeIdle();
}

void MfaManageScreenState::logout() {
  signOutAndShowLogin(this);
}

}  // namespace tirva
