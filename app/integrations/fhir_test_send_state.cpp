/*
 * Runs a test send from ticked categories to a finished result or error text. A dry run goes from
 * requestSend through testSend to sendTo. A live send goes through askBeforeLiveSend, which looks
 * up the patient and emits a question, and then confirmSend, which hands the stored target to
 * sendTo. sending_ and asking_ close canSend while a send or the lookup before a question runs.
 * The static coroutines hold a Self guard and test it after a wait before they touch the state
 * again, because it may be gone by then.
 */
#include "app/integrations/fhir_test_send_state.h"

#include "app/config/api_integration_configuration.h"
#include "app/connectors/fhir/fhir_bundle_builder.h"
#include "app/connectors/fhir/fhir_export_status.h"
#include "app/connectors/fhir/fhir_secrets.h"
#include "app/connectors/fhir/t2med_context.h"
#include "app/connectors/shared/json_member_text.h"
#include "app/integrations/api_integration_services.h"
#include "app/integrations/fhir_context_labels.h"
#include "app/integrations/fhir_test_send_texts.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/ui/clipboard_text.h"
#include "app/ui/toast_sink.h"

#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace tirva {

namespace {

constexpr std::chrono::seconds kRefreshInterval{30};
const QString kApiKeyMissing = QStringLiteral("FHIR API key missing.");

// The transcript and the billing categories have no place in a test bundle.
bool offeredForTest(const CategoryConfiguration& category) {
  // Keys are compared exactly, including upper and lower case. Disabled categories are left out
  // whatever their key.
  static const QStringList excluded{QStringLiteral("transcript"),
                                    QStringLiteral("temporaryTranscript"),
                                    QStringLiteral("ebmleistung"),
                                    QStringLiteral("privatleistung"),
                                    QStringLiteral("billing_messages"),
                                    QStringLiteral("ebm_billing_messages"),
                                    QStringLiteral("privat_billing_messages")};
  return category.enabled && !excluded.contains(category.categoryKey);
}

CategoryList testCategories(const CategoryList& all) {
  CategoryList offered;
  for (const CategoryConfiguration& category : all)
    if (offeredForTest(category)) offered.append(category);
  // Stable, so categories with equal displayOrder keep their loaded order: A=2, B=1, C=1 becomes
  // B, C, A. The rows on screen and the keys of a send follow this order.
  std::stable_sort(offered.begin(), offered.end(),
                   [](const auto& a, const auto& b) { return a.displayOrder < b.displayOrder; });
  return offered;
}

}  // namespace

// Returns before the categories are there: until the load ends, loading_ is true and the list is
// empty. deps is kept by reference, so it must outlive this object.
FhirTestSendState::FhirTestSendState(const ApiIntegrationDependencies& deps, QObject* parent)
    : ScreenState(deps.navigator, deps.languageState),
      deps_(deps),
      refresh_(deps.clock.createTimer()) {
  setParent(parent);
  // Only a redraw: the context's age, and its expiry disabling the send, stay current.
  connect(refresh_.get(), &ClockTimer::timeout, this, &FhirTestSendState::changed);
  refresh_->start(kRefreshInterval, false);
  // The lambda captures nothing and takes the guard as a parameter. Parameters are copied into the
  // coroutine, while captures would be destroyed with the temporary lambda at the first
  // suspension.
  [](Self self) -> QCoro::Task<> {
    const CategoryList all = co_await self->deps_.loadCategories();
    if (!self) co_return;
    self->categories_ = testCategories(all);
    // Everything offered starts ticked, so the user unticks what the test should leave out.
    for (const CategoryConfiguration& category : self->categories_)
      self->ticked_.insert(category.categoryKey);
    self->loading_ = false;
    emit self->changed();
  }(this);
}

FhirTestSendState::~FhirTestSendState() = default;

void FhirTestSendState::disposeState() {
  refresh_->stop();
}

void FhirTestSendState::toast(const QString& kind, const QString& text, int durationMs) const {
  // A toast shows over whatever screen is on top: while another screen covers the page, the
  // outcome stays in the page's own result and error boxes.
  if (isTopRoute()) deps_.toasts.showToast(kind, text, durationMs);
}

// The label joins name and key: the name "Diagnosis" with the key "icd" gives "Diagnosis  (icd)".
QVariantList FhirTestSendState::categoryRows() const {
  QVariantList rows;
  for (const CategoryConfiguration& category : categories_)
    rows.append(QVariantMap{{QStringLiteral("key"), category.categoryKey},
                            {QStringLiteral("label"), category.displayName + QStringLiteral("  (") +
                                                          category.categoryKey + QLatin1Char(')')},
                            {QStringLiteral("checked"), ticked_.contains(category.categoryKey)}});
  return rows;
}

bool FhirTestSendState::allTicked() const {
  // Compares sizes only, which relies on ticked_ holding just keys of categories_. An empty list
  // counts as fully ticked, since 0 >= 0.
  return ticked_.size() >= categories_.size();
}

void FhirTestSendState::toggleCategory(const QString& key, bool checked) {
  if (checked)
    ticked_.insert(key);
  else
    ticked_.remove(key);
  emit changed();
}

void FhirTestSendState::toggleAll() {
  // Must be read before the set is cleared; afterwards a non-empty list would never count as fully
  // ticked and could not be cleared. With 2 of 5 ticked this is false and all 5 end up ticked.
  const bool clear = allTicked();
  ticked_.clear();
  if (!clear)
    for (const CategoryConfiguration& category : categories_) ticked_.insert(category.categoryKey);
  emit changed();
}

QString FhirTestSendState::contextKind() const {
  // Asks for latest() and not latestValid(), because an expired context has to be seen here to be
  // told apart from none.
  const std::optional<T2medContext>& context = deps_.t2medContexts.latest();
  if (!context) return QStringLiteral("none");
  return context->isExpired(deps_.clock.now()) ? QStringLiteral("expired")
                                               : QStringLiteral("valid");
}

QString FhirTestSendState::contextText() const {
  const std::optional<T2medContext>& context = deps_.t2medContexts.latest();
  if (!context)
    return QStringLiteral("No T2Med session context yet - open a patient in T2Med first.");
  const QDateTime now = deps_.clock.now();
  if (context->isExpired(now))
    return QStringLiteral(
        "T2Med session context is EXPIRED - re-open the patient in T2Med before testing.");
  return QStringLiteral(
             "Target: %1 (context received %2 min ago). A live send writes to "
             "whichever patient this kontext belongs to.")
      .arg(fhirContextTarget(*context))
      .arg(fhirContextAgeMinutes(*context, now));
}

bool FhirTestSendState::canSend() const {
  // Blank text or missing ticks do not close this; sendableKeys reports them when a send is tried.
  // asking_ is false again once the question is out, which confirmSend needs, as it tests canSend
  // too.
  return !sending_ && !asking_ && deps_.t2medContexts.latestValid().has_value();
}

void FhirTestSendState::resolvePatient() {
  // A second click during a running lookup is ignored. askBeforeLiveSend bypasses this test and
  // awaits its own lookup.
  if (!resolving_) runResolvePatient(this);
}

QCoro::Task<> FhirTestSendState::runResolvePatient(Self self) {
  // A copy, so the search below stays with this context even if a newer one arrives while the API
  // key is read.
  const std::optional<T2medContext> context = self->deps_.t2medContexts.latestValid();
  if (!context) {
    self->errorText_ = kNoContext;
    emit self->changed();
    co_return;
  }
  self->resolving_ = true;
  // Cleared before the first wait, so a failed lookup cannot leave the previous patient's name or
  // id behind. askBeforeLiveSend reads an unset patientText_ as a failed lookup.
  self->patientText_.reset();
  self->patientId_.clear();
  self->errorText_.reset();
  emit self->changed();
  try {
    const std::optional<QString> key = co_await FhirSecrets::apiKey(self->deps_.secureStore);
    if (!self) co_return;
    if (!key) {
      self->errorText_ = kApiKeyMissing;
    } else {
      const std::optional<Json> patient =
          co_await FhirClient(self->deps_.clock, self->deps_.secureStore)
              .searchPatient(*key, *context);
      if (!self) co_return;
      self->patientText_ = patient ? formatFhirPatientName(*patient)
                                   : QStringLiteral("(no patient for this kontext)");
      // Stays empty when no patient was found or the patient has no id; sendTo refuses a live send
      // in that case.
      self->patientId_ = patient ? jsonMemberText(*patient, "id") : QString();
    }
  } catch (const FhirException& error) {
    if (self) self->errorText_ = error.message();
  } catch (...) {
    // The log gets the full description even if the state is gone; the error box gets only the
    // type name.
    logWarning(QStringLiteral("FhirTestSendSection: Patient resolve failed: ") +
               describeError(std::current_exception()));
    if (self)
      self->errorText_ = QStringLiteral("Patient lookup failed (%1).")
                             .arg(errorTypeName(std::current_exception()));
  }
  if (!self) co_return;
  // Reached after success and after both catches, so no outcome leaves the lookup blocked.
  self->resolving_ = false;
  emit self->changed();
}

std::optional<QStringList> FhirTestSendState::sendableKeys() {
  // The checks stop at the first gap: context, then text, then ticks. Only the missing context
  // goes to the error box, the other two are toasts.
  if (!deps_.t2medContexts.latestValid()) {
    errorText_ = kNoContext;
    emit changed();
    return std::nullopt;
  }
  if (text_.trimmed().isEmpty()) {
    toast(QStringLiteral("error"), QStringLiteral("Enter some test text to send."), kErrorToastMs);
    return std::nullopt;
  }
  QStringList keys;
  // Walks the categories and not ticked_, because a QSet has no fixed order. A ticked key without
  // a category is thereby dropped.
  for (const CategoryConfiguration& category : categories_)
    if (ticked_.contains(category.categoryKey)) keys.append(category.categoryKey);
  if (keys.isEmpty()) {
    toast(QStringLiteral("error"), QStringLiteral("Check off at least one category to send."),
          kErrorToastMs);
    return std::nullopt;
  }
  return keys;
}

void FhirTestSendState::requestSend() {
  if (!canSend()) return;
  // Checked here so that no patient is looked up for a send that cannot happen. sendTo checks
  // again, since text and ticks can change while the question is open.
  const std::optional<QStringList> keys = sendableKeys();
  if (!keys) return;
  // The returned task is dropped in both branches: a QCoro task starts at once and runs on without
  // being awaited.
  if (dryRun_)
    testSend();
  else
    askBeforeLiveSend(this, *keys);
}

TargetGuard<T2medContext> FhirTestSendState::bindContext(T2medContext context) const {
  const T2medContextStore& contexts = deps_.t2medContexts;
  // The guard captures the store and not this, so sendTo can still test it after the state is
  // gone.
  return TargetGuard<T2medContext>(QStringLiteral("FHIR test send"), std::move(context),
                                   [&contexts] { return contexts.latestValid(); });
}

void FhirTestSendState::refuse(const TargetGuard<T2medContext>& target) {
  errorText_ = target.refusal(strings());
  sending_ = false;
  emit changed();
}

QCoro::Task<> FhirTestSendState::askBeforeLiveSend(Self self, QStringList keys) {
  // Drops the target of an earlier question, so a late answer to that one cannot start a send.
  self->confirmed_.reset();
  // The chart the question names is the one looked up, and the one a confirmed send writes to.
  const std::optional<T2medContext> looked = self->deps_.t2medContexts.latestValid();
  // Set before the wait, so canSend turns away a second request while the lookup runs.
  self->asking_ = true;
  co_await runResolvePatient(self);
  if (!self) co_return;
  self->asking_ = false;
  emit self->changed();
  // Without a patient there is nobody to name; the error box says why.
  if (!self->patientText_ || !looked) co_return;
  // Bound to the context taken before the lookup. If another one became the latest in the
  // meantime, the guard tests false and no question is asked.
  const TargetGuard<T2medContext> target = self->bindContext(*looked);
  // A question is modal over the whole window: with another screen on top nothing is asked.
  if (!target || !self->isTopRoute()) {
    self->refuse(target);
    co_return;
  }
  // Stored before the signal, because a directly connected slot may call confirmSend while the
  // emit is still running.
  self->confirmed_ = target;
  emit self->confirmRequested(
      QStringLiteral("This writes REAL entries into the chart of %1 (via %2) "
                     "for the categories %3. Send now?")
          .arg(*self->patientText_, fhirContextTarget(*target), keys.join(QStringLiteral(", "))));
}

void FhirTestSendState::confirmSend() {
  if (!canSend() || !confirmed_) return;
  // Taking the target empties confirmed_, so one question leads to at most one send, even if the
  // answer arrives twice.
  const TargetGuard<T2medContext> target = *std::exchange(confirmed_, std::nullopt);
  sendTo(this, target);
}

// Sends without a question, bound to the context that is valid now. sendTo reads dryRun_ itself,
// so requestSend calls this only while it is set.
QCoro::Task<> FhirTestSendState::testSend() {
  const std::optional<T2medContext> context = deps_.t2medContexts.latestValid();
  if (!context) {
    sendableKeys();  // says that there is no context
    co_return;
  }
  co_await sendTo(this, bindContext(*context));
}

QCoro::Task<> FhirTestSendState::sendTo(Self self, TargetGuard<T2medContext> target) {
  const std::optional<QStringList> keys = self->sendableKeys();
  if (!keys) co_return;
  // The context changed between the question and the answer: the doctor confirmed another chart.
  if (!target) {
    self->refuse(target);
    co_return;
  }
  // The dependencies outlive the section; what is recorded in the status stays recorded.
  const ApiIntegrationDependencies& deps = self->deps_;
  // Copies of all that the send needs, taken before the first wait. Later edits to the text, the
  // ticks or the dry-run switch do not change a running send, and the locals stay usable if the
  // state goes away.
  const AppStrings strings = self->strings();
  const CategoryList categories = self->categories_;
  const QString patientId = self->patientId_;
  const QString text = self->text_.trimmed();
  const bool live = !self->dryRun_;
  self->sending_ = true;
  self->resultText_.reset();
  self->errorText_.reset();
  emit self->changed();
  // The outcome is collected in locals and reaches the state only at the end, once the guard has
  // been tested.
  std::optional<QString> result;
  std::optional<QString> error;
  try {
    const std::optional<ApiIntegrationConfiguration> config =
        co_await ApiIntegrationConfiguration::load(deps.preferences);
    // Without a stored T2Med section the send goes on with default settings.
    const T2medConfiguration section =
        config && config->t2med ? *config->t2med : T2medConfiguration{};
    const FhirBundleBuild build =
        FhirBundleBuilder::build({categories, section.ebmKuerzel, section.privatKuerzel,
                                  section.icdDescriptionMode, target->kontextId, patientId},
                                 fhirMockFormData(*keys, text), deps.clock.now());
    const QString summary = describeFhirBundle(build);
    // An empty bundle is an error in a dry run too, so this comes before the live test.
    if (build.resourceCount() == 0) {
      error = QStringLiteral("Bundle is empty - nothing to send.");
    } else if (!live) {
      // Decided before the API key is read, so a dry run works without a key.
      result = QStringLiteral("DRY RUN (no network) - ") + summary;
    } else if (const std::optional<QString> key = co_await FhirSecrets::apiKey(deps.secureStore);
               !key) {
      deps.fhirStatus.recordFailure(kApiKeyMissing);
      // The key is read last among the preparations, so the target test that follows has no
      // further wait between it and the start of the post.
      error = kApiKeyMissing;
    } else if (!target) {
      // A link for another patient arrived while the send prepared: nothing goes to that chart.
      error = target.refusal(strings);
    } else if (patientId.isEmpty()) {
      error = kNoPatient;
    } else {
      FhirClient client(deps.clock, deps.secureStore);
      const FhirPostResult posted =
          co_await client.postBundle(*key, build.bundle, *target, section.treatWarningAsError);
      // Recorded before the guard is tested, since the entries are written whether or not the page
      // still exists.
      deps.fhirStatus.recordSuccess(posted.resourceCount);
      result = QStringLiteral(
                   "SENT (status %1) - %2 - written to the chart of the patient open "
                   "in T2Med.")
                   .arg(posted.status)
                   .arg(summary);
      if (self)
        self->toast(
            QStringLiteral("info"),
            QStringLiteral("Test send OK: %1 resource(s) written.").arg(posted.resourceCount),
            kResultToastMs);
    }
  } catch (const FhirException& failed) {
    deps.fhirStatus.recordFailure(failed.message());
    error = failed.message();
  } catch (...) {
    logWarning(QStringLiteral("FhirTestSendSection: Test send failed: ") +
               describeError(std::current_exception()));
    error = QStringLiteral("Test send failed (%1).").arg(errorTypeName(std::current_exception()));
    // A dry run that fails here leaves the export status alone, as nothing was to be sent.
    if (live) deps.fhirStatus.recordFailure(*error);
  }
  if (!self) co_return;
  // Both are replaced together, so an old result does not stand beside a new error.
  self->resultText_ = result;
  self->errorText_ = error;
  self->sending_ = false;
  emit self->changed();
}

void FhirTestSendState::copyText(const QString& text) const {
  copyPlainText(text);
}

}  // namespace tirva
