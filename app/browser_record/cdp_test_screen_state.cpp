/*
 * Runs the browser tests against the record's tab through one shared client_. The constructor
 * starts loadSettings, which copies the saved settings and, after a short delay, starts
 * runConnect; that builds filler_, without which requireConnection turns the other tests away. The
 * button handlers check isLoading_ and then start a static coroutine, which brackets its work with
 * begin() and finish(). A coroutine may outlive the screen, so it tests its Self guard after an
 * await before it touches members again. Filling takes two steps: runAskTestSend stores the tab's
 * address and asks, and confirmTestSend hands that address to runTestSend, which compares it with
 * the tab before writing.
 */
#include "app/browser_record/cdp_test_screen_state.h"

#include "app/browser_record/failure_text.h"
#include "app/config/cdp_configuration.h"
#include "app/connectors/browser/cdp_filler.h"
#include "app/connectors/browser/cdp_service.h"
#include "app/detection/active_cdp_connection.h"
#include "app/detection/cdp_patient_validator.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/browser/cdp_client.h"
#include "app/platform/storage/preferences_store.h"
#include "app/ui/screen_navigation.h"
#include "app/ui/target_guard.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace tirva {

namespace {

const QString kLog = QStringLiteral("[TEST BROWSER] ");

// A missing selector and an empty one both count as not set.
bool isSelectorSet(const std::optional<QString>& selector) {
  return selector && !selector->isEmpty();
}

// `button:contains("Save")` is no standard CSS: the button is searched by its text instead.
std::optional<QString> containedButtonText(const QString& selector) {
  // For `button:contains("Save")` the prefix is 17 characters and the closing `")` is 2, so the 23
  // characters leave the 4 of Save.
  static const QString kPrefix = QStringLiteral("button:contains(\"");
  if (!selector.startsWith(kPrefix) || !selector.endsWith(QLatin1String("\")"))) return {};
  return selector.mid(kPrefix.size(), selector.size() - kPrefix.size() - 2);
}

// The text goes in as a JSON dump, which is also a quoted JavaScript string, so quotes or
// backslashes in it cannot end the literal early. The search is case-sensitive and takes the first
// button in document order that contains the text: "Save" also finds "Save and close".
QString clickButtonWithTextProgram(const QString& text) {
  return QStringLiteral(
             "(() => {\n"
             "  const text = %1;\n"
             "  const button = Array.from(document.querySelectorAll('button'))\n"
             "      .find((b) => (b.textContent || '').includes(text));\n"
             "  if (!button) return false;\n"
             "  button.click();\n"
             "  return true;\n"
             "})()")
      .arg(QString::fromStdString(Json(text).dump()));
}

// The selector is taken by value so that the coroutine owns it across its awaits; the client is
// only referenced, so the caller must keep it alive.
QCoro::Task<bool> clickSubmit(CdpClient& client, QString selector) {
  const std::optional<QString> text = containedButtonText(selector);
  if (!text) co_return co_await client.clickTarget(selector);
  const std::optional<Json> clicked = co_await client.evaluate(clickButtonWithTextProgram(*text));
  // No result, or one that is not a boolean, counts as not clicked.
  co_return clicked && clicked->is_boolean() && clicked->get<bool>();
}

QString pageTitleProgram() {
  return QStringLiteral("document.title");
}

}  // namespace

CdpTestScreenState::CdpTestScreenState(const BrowserRecordDependencies& deps,
                                       const BrowserPatientReading& reading)
    : ScreenState(deps.navigator, deps.languageState),
      deps_(deps),
      reading_(reading),
      client_(deps.makeClient()) {
  // The task is not awaited: settings can arrive after construction, and the page learns of them
  // through `changed`.
  loadSettings(this);
  // The name and e-mail tests, and a patient hotkey meanwhile, read through this tab.
  reading_.connection.set(client_);
}

CdpTestScreenState::~CdpTestScreenState() = default;

// A running test holds its own shared_ptr to the client, so dropping client_ alone would not be
// enough to end the connection; it is disconnected explicitly.
void CdpTestScreenState::disposeState() {
  client_->disconnect();
}

// False until loadSettings has stored a preset with a non-empty e-mail selector.
bool CdpTestScreenState::canReadEmail() const {
  return presetConfiguration_ && isSelectorSet(presetConfiguration_->emailSelector);
}

void CdpTestScreenState::openConfiguration() {
  navigation().push(QStringLiteral("/cdp/configuration"));
}

// Reads everything into locals and the service first and copies it to the screen afterwards. If
// reading fails, the error is logged, the members keep their values and no automatic connection
// follows.
QCoro::Task<> CdpTestScreenState::loadSettings(Self self) {
  // Taken before the first await: it refers to the dependencies themselves, not to the screen, so
  // it can be used below before the guard is tested.
  const BrowserRecordDependencies& deps = self->deps_;
  CdpService& service = deps.cdpService;
  std::optional<CdpAutomationConfig> preset;
  try {
    co_await service.loadConfiguration();
    const std::optional<QString> presetText =
        co_await deps.preferences.getString(CdpConfiguration::kPresetConfigurationKey);
    // No stored preset is a normal case and leaves `preset` empty. Text that is no JSON object is
    // thrown into the catch below, so nothing at all is copied.
    if (presetText) {
      const std::optional<Json> json = parseJson(presetText->toUtf8());
      if (!json || !json->is_object()) throw TirvaError(QStringLiteral("no JSON object"));
      preset = CdpAutomationConfig::fromJson(*json);
    }
  } catch (...) {
    logError(kLog + QStringLiteral("Error loading settings: ") +
             describeError(std::current_exception()));
    co_return;
  }
  if (!self) co_return;
  // No await between here and `changed`, so the page sees the settings change as one set.
  self->emrUrl_ = service.emrUrl;
  self->presetConfiguration_ = preset;
  // Empty slots are dropped: "#first", "", "#last" leaves two selectors. runTestSend uses this
  // list to keep test texts out of the name fields.
  self->patientNameSelectors_.clear();
  for (const QString& selector : service.patientNameSelectors.value_or(QStringList()))
    if (!selector.isEmpty()) self->patientNameSelectors_ << selector;
  if (service.scrapedFields)
    logInfo(kLog + QStringLiteral("Loaded %1 scraped fields").arg(service.scrapedFields->size()));
  if (!service.fieldMappings) {
    logInfo(kLog + QStringLiteral("No field mappings found in SharedPreferences"));
  } else {
    self->fieldMappings_.clear();
    logInfo(kLog + QStringLiteral("Loaded field mappings:"));
    for (auto it = service.fieldMappings->begin(); it != service.fieldMappings->end(); ++it) {
      // Unset mappings are stored too; only the log lines below skip them.
      self->fieldMappings_.emplace_back(it.key(), *it);
      if (!isSelectorSet(*it)) continue;
      // Only labels the log line: "#findings" is marked stable, "div > input" is not. Filling does
      // not depend on it.
      const bool stable = it->value().startsWith(QLatin1String("[ng-model=")) ||
                          it->value().startsWith(QLatin1String("[editable=")) ||
                          it->value().startsWith(u'#');
      logInfo(QStringLiteral("  %1 -> %2 %3")
                  .arg(it.key(), it->value(), stable ? QStringLiteral("(stable)") : QString()));
    }
    if (!self->patientNameSelectors_.isEmpty()) {
      logInfo(kLog + QStringLiteral("Patient name selectors: ") +
              self->patientNameSelectors_.join(QStringLiteral(", ")));
      logInfo(kLog + QStringLiteral("Patient name separator: \"%1\"")
                         .arg(service.patientNameSeparator.value_or(QStringLiteral(" "))));
    }
    const auto mapped = std::count_if(self->fieldMappings_.begin(), self->fieldMappings_.end(),
                                      [](const auto& m) { return isSelectorSet(m.second); });
    logInfo(kLog +
            QStringLiteral("Total mapped fields: %1 (+ patient name if configured)").arg(mapped));
  }
  emit self->changed();
  // A missing address ends here silently; an empty one goes on to runConnect, which reports that
  // no address is configured.
  if (!self->emrUrl_ || self->isConnected_) co_return;
  co_await self->deps_.clock.sleep(kAutoConnectDelay);
  // The doctor may have pressed connect during the delay, so both flags are read again; `self`
  // comes first because the screen may be gone.
  if (self && !self->isLoading_ && !self->isConnected_) co_await runConnect(self);
}

void CdpTestScreenState::connect() {
  if (!isLoading_) runConnect(this);
}

// Leaves before begin() when there is no address, so no finish() is due on that path.
QCoro::Task<> CdpTestScreenState::runConnect(Self self) {
  if (!self->emrUrl_ || self->emrUrl_->isEmpty()) {
    self->errorMessage_ = self->strings().tr(QStringLiteral("automation.browser.noUrlConfigured"));
    emit self->changed();
    co_return;
  }
  self->begin();
  // An own reference keeps the client alive during the await even if the screen is destroyed
  // meanwhile.
  const std::shared_ptr<CdpClient> client = self->client_;
  const bool connected = co_await client->connectToTab(*self->emrUrl_);
  if (!self) co_return;
  if (connected) {
    // The filler works on this same client, so filling goes to the tab just connected.
    self->filler_ = std::make_shared<CdpFiller>(*client, self->deps_.clock);
    self->isConnected_ = true;
    self->successMessage_ = self->strings().tr(QStringLiteral("automation.browser.connectedToEMR"));
  } else {
    self->errorMessage_ = self->strings().tr(QStringLiteral("automation.browser.failedToNavigate"));
  }
  self->finish();
}

// Judges by what runConnect recorded and does not ask the browser. It reports without begin() and
// finish(), since no test has started.
bool CdpTestScreenState::requireConnection() {
  if (isConnected_ && filler_) return true;
  errorMessage_ = strings().tr(QStringLiteral("automation.browser.pleaseConnectFirst"));
  emit changed();
  return false;
}

// Clears both messages, so that an earlier test's result does not stand beside the new one.
void CdpTestScreenState::begin() {
  isLoading_ = true;
  errorMessage_.reset();
  successMessage_.reset();
  emit changed();
}

// Each path that called begin() must end here while the screen lives, or isLoading_ stays true and
// the handlers refuse further tests. Set the message first: this signal is what announces it.
void CdpTestScreenState::finish() {
  isLoading_ = false;
  emit changed();
}

void CdpTestScreenState::testReadPatientName() {
  if (!isLoading_ && requireConnection()) runReadPatientName(this);
}

QCoro::Task<> CdpTestScreenState::runReadPatientName(Self self) {
  CdpPatientValidator& validator = self->reading_.validator;
  // Asked before begin(), so a missing configuration shows its error without the page going
  // through the loading state.
  const bool configured = co_await validator.hasNameSelectors();
  if (!self) co_return;
  if (!configured) {
    self->errorMessage_ =
        self->strings().tr(QStringLiteral("automation.browser.patientFieldNotConfigured"));
    emit self->changed();
    co_return;
  }
  self->begin();
  const std::optional<QString> name = co_await validator.extractPatientName();
  if (!self) co_return;
  // An empty name is reported as unreadable, just like a missing one.
  if (name && !name->isEmpty())
    self->successMessage_ = *name;
  else
    self->errorMessage_ =
        self->strings().tr(QStringLiteral("automation.browser.couldNotReadPatient"));
  self->finish();
}

void CdpTestScreenState::testReadEmail() {
  if (!isLoading_ && requireConnection()) runReadEmail(this);
}

QCoro::Task<> CdpTestScreenState::runReadEmail(Self self) {
  self->begin();
  const std::optional<QString> email = co_await self->reading_.validator.extractPatientEmail();
  if (!self) co_return;
  if (email && !email->isEmpty())
    self->successMessage_ = QStringLiteral("Patient email: ") + *email;
  else
    self->errorMessage_ =
        QStringLiteral("Could not read patient email. Check preset email selector configuration.");
  self->finish();
}

void CdpTestScreenState::testSubmit() {
  if (!isLoading_ && requireConnection()) runSubmit(this);
}

// Tries the selectors in order and stops at the first click, because the clicks are real and a
// second one would press another button. On a page whose only button is a plain one reading
// "Save", the first two match nothing and the third finds it by its text.
QCoro::Task<> CdpTestScreenState::runSubmit(Self self) {
  self->begin();
  const std::shared_ptr<CdpClient> client = self->client_;
  for (const QString& selector : kSubmitSelectors) {
    bool clicked = false;
    try {
      clicked = co_await clickSubmit(*client, selector);
    } catch (...) {
      // A selector that throws is only logged, and the next one is tried.
      logWarning(kLog + QStringLiteral("Clicking %1 failed: ").arg(selector) +
                 describeError(std::current_exception()));
    }
    if (!self) co_return;
    if (clicked) {
      self->successMessage_ =
          self->strings().tr(QStringLiteral("automation.browser.successfullyClicked")) + ": " +
          selector;
      self->finish();
      co_return;
    }
  }
  self->errorMessage_ =
      self->strings().tr(QStringLiteral("automation.browser.noSubmitButtonFound"));
  self->finish();
}

void CdpTestScreenState::testSend() {
  if (!isLoading_ && requireConnection()) runAskTestSend(this);
}

// The address is required, because the confirmation is tied to it; the title only helps the doctor
// to recognise the tab and stays empty if it cannot be read.
QCoro::Task<> CdpTestScreenState::runAskTestSend(Self self) {
  self->begin();
  const std::shared_ptr<CdpClient> client = self->client_;
  const std::optional<QString> address = co_await client->currentUrl();
  QString title;
  try {
    const std::optional<Json> value = co_await client->evaluate(pageTitleProgram());
    if (value && value->is_string()) title = value->get<QString>();
  } catch (...) {
    logWarning(kLog + QStringLiteral("Could not read the tab's title: ") +
               describeError(std::current_exception()));
  }
  if (!self) co_return;
  // The loading state must end before the question is asked, since confirmTestSend ignores an
  // answer while isLoading_ is true.
  self->finish();
  if (!address) {
    self->errorMessage_ =
        self->strings().tr(QStringLiteral("automation.browser.errorSendingFields")) +
        QStringLiteral(": Exception: The tab's address cannot be read");
    emit self->changed();
    co_return;
  }
  // Stored before the signal, so that an answer given directly from its handler already finds the
  // address.
  self->askedAddress_ = address;
  emit self->testSendConfirmationRequested(title, *address);
}

// Forgets the question, so a later confirmTestSend does nothing.
void CdpTestScreenState::declineTestSend() {
  askedAddress_.reset();
}

void CdpTestScreenState::confirmTestSend() {
  // Only an answer to the question just asked writes anything, and only into the tab it named.
  if (!askedAddress_ || isLoading_ || !requireConnection()) return;
  // The exchange uses the answer up: confirming twice starts one run.
  runTestSend(this, *std::exchange(askedAddress_, std::nullopt));
}

// On a refusal this has already set the message and called finish(), so after false the caller
// only has to return.
QCoro::Task<bool> CdpTestScreenState::stillShown(Self self, QString address) {
  const std::shared_ptr<CdpClient> client = self->client_;
  const std::optional<QString> tabAddress = co_await client->currentUrl();
  if (!self) co_return false;
  const TargetGuard<QString> target(QStringLiteral("Browser test fill"), std::move(address),
                                    [&tabAddress] { return tabAddress; });
  if (target) co_return true;
  self->errorMessage_ = target.refusal(self->strings());
  self->finish();
  co_return false;
}

// Order matters: check the tab, run the pre-send actions, plan, check the tab again, fill, then
// fill the additional tabs.
QCoro::Task<> CdpTestScreenState::runTestSend(Self self, QString address) {
  self->begin();
  // The filler writes into the tab of this client: both stay for the whole run.
  const std::shared_ptr<CdpClient> client = self->client_;
  const std::shared_ptr<CdpFiller> filler = self->filler_;
  // A copy, because it is still read after awaits during which the screen may have gone.
  const std::optional<CdpAutomationConfig> preset = self->presetConfiguration_;
  const CDPWriteMode mode = preset ? preset->writeMode : CDPWriteMode::append;
  // A documentation key mapped onto a name field is left out like the name key itself.
  FieldMappingList mappings;
  // With "#name" as a name selector, a mapping history to "#name" is dropped and findings to
  // "#findings" stays. Mappings without a selector pass through to the plan and the summary.
  for (const auto& mapping : self->fieldMappings_)
    if (!mapping.second || !self->patientNameSelectors_.contains(*mapping.second))
      mappings.push_back(mapping);
  try {
    // The pre-send actions already act on the page, so the address is checked before them too.
    if (!co_await stillShown(self, address)) co_return;
    if (preset && !preset->preSendActions.isEmpty()) {
      logInfo(
          kLog +
          QStringLiteral("Executing %1 pre-send actions...").arg(preset->preSendActions.size()));
      // A false result does not stop the run; the fields are still filled.
      if (!co_await filler->runPreSendActions(preset->preSendActions))
        logWarning(kLog + QStringLiteral("Pre-send actions failed"));
    }
    logInfo(kLog + QStringLiteral("Processing field mappings for sending:"));
    logInfo(kLog + QStringLiteral("Total mappings: %1").arg(mappings.size()));
    logInfo(kLog + QStringLiteral("Skipping patient name fields for safety - not sending test "
                                  "data to patient name fields"));
    const TestSendPlan plan = planTestSend(mappings);
    for (const auto& [key, target] : plan.targets.items())
      logInfo(kLog + QStringLiteral("Will send %1 -> %2")
                         .arg(QString::fromStdString(key), target.at("selector").get<QString>()));
    if (plan.data.empty()) {
      if (!self) co_return;
      self->errorMessage_ =
          self->strings().tr(QStringLiteral("automation.browser.noFieldsConfigured"));
      self->finish();
      co_return;
    }
    // Collects the keys named by the additional tab steps and keeps the planned targets among
    // them: with targets history and findings and a step for findings and icd, tabFields holds
    // findings alone.
    QSet<QString> tabKeys;
    if (preset && preset->additionalTabSteps)
      for (const CdpAdditionalTabStep& step : *preset->additionalTabSteps)
        for (const QString& key : step.fieldKeys) tabKeys.insert(key);
    Json tabFields = Json::object();
    for (const auto& [key, target] : plan.targets.items())
      if (tabKeys.contains(QString::fromStdString(key))) tabFields[key] = target;
    // The pre-send actions awaited: the screen may be gone, the tab on another record.
    if (!self || !co_await stillShown(self, address)) co_return;
    CdpFieldResults results =
        co_await filler->setFieldsWithVerification(plan.targets, mode, kRetries);
    // tabFields can only be non-empty if a preset with tab steps exists, which is why `preset` may
    // be dereferenced here.
    if (!tabFields.empty() && preset->additionalTabSteps && preset->fillDuplicateFields) {
      logInfo(kLog + QStringLiteral("Filling additional tabs..."));
      const CdpFieldResults tabResults =
          co_await filler->fillAdditionalTabs(tabFields, *preset->additionalTabSteps, mode);
      // A key filled in both places ends up with the result from the additional tab.
      for (auto it = tabResults.begin(); it != tabResults.end(); ++it)
        results.insert(it.key(), *it);
    }
    if (!self) co_return;
    self->successMessage_ = fieldOperationSummary(results, plan, mappings);
  } catch (...) {
    if (!self) co_return;
    self->errorMessage_ =
        self->strings().tr(QStringLiteral("automation.browser.errorSendingFields")) + ": " +
        browserFailureText(std::current_exception());
  }
  // Shared end of success and failure; the early returns above have called finish() themselves or
  // found the screen gone.
  self->finish();
}

}  // namespace tirva
