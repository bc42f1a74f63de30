/*
 * Drives the card that connects the app to a Duria server, from address and login to practitioner
 * and topic mapping. Two loads fill it from the stores; field setters then change memory only,
 * while a mapping choice is stored at once. Saving stores the form, tries the login, activates the
 * road if allowed and then fetches topics and practitioners. The coroutines test their guard
 * before they touch the card again after a wait, and stored sections are changed through small
 * functions that edit only their own part.
 */
#include "app/integrations/duria_config_section_state.h"

#include "app/config/api_integration_configuration.h"
#include "app/config/hotkey_preferences.h"
#include "app/config/lan_plain_http_carry_over.h"
#include "app/connectors/rest/duria_client.h"
#include "app/connectors/rest/duria_lookups.h"
#include "app/connectors/rest/duria_text_encoding.h"
#include "app/connectors/shared/host_classes.h"
#include "app/core/app_strings.h"
#include "app/documentation/category_configuration_service.h"
#include "app/integrations/api_integration_services.h"
#include "app/integrations/duria_connect_steps.h"
#include "app/integrations/duria_mapping.h"
#include "app/integrations/duria_section_store.h"
#include "app/integrations/duria_system.h"
#include "app/integrations/duria_test_send_state.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/secure_store.h"
#include "app/ui/toast_sink.h"

#include <QUrl>
#include <QVariantMap>

#include <algorithm>

namespace tirva {

namespace {

const QString kHttps = QStringLiteral("https");
const QString kBasePath = QStringLiteral("/api/duria");

// One entry of a selection list; choosePractitioner reads the "id" back from it.
QVariantMap option(const QString& id, const QString& label) {
  return {{QStringLiteral("id"), id}, {QStringLiteral("label"), label}};
}

// The user's enabled categories without the transcript, by display order; the built-in list
// when the user has none.
QList<QPair<QString, QString>> mappingCategoriesOf(const CategoryList& categories) {
  CategoryList enabled;
  for (const CategoryConfiguration& category : categories)
    if (category.enabled && category.categoryKey != QLatin1String("transcript"))
      enabled.append(category);
  // The stable sort keeps the given order for categories with the same displayOrder.
  std::stable_sort(enabled.begin(), enabled.end(),
                   [](const auto& a, const auto& b) { return a.displayOrder < b.displayOrder; });
  QList<QPair<QString, QString>> rows;
  for (const CategoryConfiguration& category : enabled)
    rows.append({category.categoryKey, category.displayName});
  // The list is also empty when every category is disabled or only the transcript is enabled; the
  // built-in one serves then too.
  return rows.isEmpty() ? builtInDuriaMappingCategories() : rows;
}

}  // namespace

DuriaConfigSectionState::DuriaConfigSectionState(const ApiIntegrationDependencies& deps,
                                                 std::function<void()> onSaved, QObject* parent)
    : ScreenState(deps.navigator, deps.languageState), deps_(deps), onSaved_(std::move(onSaved)) {
  // The base constructor is given no parent, so ownership is set here.
  setParent(parent);
  renewTestSend();
  // Both loads run side by side and read the configuration on their own, so neither depends on the
  // other finishing first.
  load(this);
  loadMapping(this);
}

void DuriaConfigSectionState::disposeState() {
  if (testSend_) testSend_->dispose();
}

QObject* DuriaConfigSectionState::testSend() const {
  return testSend_;
}

// Every save and every fetched topic list starts the test send afresh, on the stored settings.
void DuriaConfigSectionState::renewTestSend() {
  if (testSend_) {
    // Null only on the first call. The old state is disposed at once, but deleted from the event
    // loop, so code still running in it can return first.
    testSend_->dispose();
    testSend_->deleteLater();
  }
  testSend_ = new DuriaTestSendState(deps_, this);
  emit testSendChanged();
}

void DuriaConfigSectionState::toast(const QString& kind, const QString& text,
                                    int durationMs) const {
  deps_.toasts.showToast(kind, text, durationMs);
}

QString DuriaConfigSectionState::recordError(Self self, std::exception_ptr error) {
  const QString text = describeError(error);
  // The text is returned even when the card has gone; only storing and signalling it need the
  // card.
  if (self) {
    self->lastError_ = text;
    emit self->changed();
  }
  return text;
}

void DuriaConfigSectionState::reportError(Self self, std::exception_ptr error, const char* titleKey,
                                          int durationMs) {
  // Recorded before the toast, so the error stays readable on the card after the toast has
  // disappeared.
  const QString text = recordError(self, std::move(error));
  if (self)
    self->toast(QStringLiteral("error"),
                self->strings().tr(QString::fromLatin1(titleKey)) + QStringLiteral(": ") + text,
                durationMs);
}

bool DuriaConfigSectionState::insecureRemote() const {
  const QUrl url(baseUrl_.trimmed());
  // An address without a host, such as a blank one, does not count as insecure, and neither does
  // plain http to this computer.
  return url.scheme() != kHttps && !url.host().isEmpty() && !isLoopbackHost(url.host());
}

QStringList DuriaConfigSectionState::textEncodingLabels() const {
  QStringList labels;
  // Keeps the order of the entries, because setTextEncoding takes the position in this list.
  for (const auto& entry : kDuriaTextEncodings.entries)
    labels.append(duriaTextEncodingLabel(entry.value));
  return labels;
}

QVariantList DuriaConfigSectionState::practitionerOptions() const {
  // Entry 0 means no practitioner and has an empty id, which choosePractitioner turns back into no
  // selection.
  QVariantList options{option(QString(), strings().tr("api.config.duriaMappingNone"))};
  for (const auto& [id, name] : practitioners_) options.append(option(id, id + " - " + name));
  // A selected id missing from the fetched list gets an entry of its own at the end. With three
  // practitioners there are four options so far and practitionerIndex gives 4, so the two are
  // equal and the id is appended.
  if (selectedPractitionerId_ && practitionerIndex() == options.size())
    options.append(option(*selectedPractitionerId_, *selectedPractitionerId_));
  return options;
}

int DuriaConfigSectionState::practitionerIndex() const {
  if (!selectedPractitionerId_) return 0;
  // Positions are shifted by one for the "none" entry: the second practitioner has index 2.
  for (qsizetype i = 0; i < practitioners_.size(); ++i)
    if (practitioners_[i].first == *selectedPractitionerId_) return static_cast<int>(i) + 1;
  return static_cast<int>(practitioners_.size()) + 1;  // the bare-id entry
}

void DuriaConfigSectionState::choosePractitioner(int index) {
  // Uses the same list the page shows, so the index means the same entry, including the bare id at
  // the end. The choice stays in memory until the next save.
  const QVariantList options = practitionerOptions();
  if (index < 0 || index >= options.size()) return;
  const QString id = options[index].toMap().value(QStringLiteral("id")).toString();
  selectedPractitionerId_ = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
  emit changed();
}

void DuriaConfigSectionState::setHost(const QString& host) {
  if (host == host_) return;
  host_ = host;
  composeBaseUrl();
}

void DuriaConfigSectionState::setPort(const QString& port) {
  QString digits;
  // Keeps digits only: "80 80a" becomes "8080".
  for (QChar c : port)
    if (c.isDigit()) digits.append(c);
  if (digits == port_) return;
  port_ = digits;
  composeBaseUrl();
}

void DuriaConfigSectionState::setUsername(const QString& username) {
  if (username == username_) return;
  username_ = username;
  emit fieldsChanged();
}

void DuriaConfigSectionState::setAllowInsecureTransport(bool allow) {
  if (allow == allowInsecureTransport_) return;
  allowInsecureTransport_ = allow;
  emit fieldsChanged();
}

void DuriaConfigSectionState::setTextEncoding(int index) {
  // An index outside the list leaves the encoding unchanged.
  if (index < 0 || index >= static_cast<int>(kDuriaTextEncodings.entries.size())) return;
  textEncoding_ = kDuriaTextEncodings.entries[index].value;
  emit fieldsChanged();
}

void DuriaConfigSectionState::applyBaseUrlToFields(const QString& url) {
  // Splits an address into host and port without sending a signal; the callers do that once the
  // whole state is set.
  const QUrl uri(url.trimmed());
  const bool usable = uri.isValid() && !uri.host().isEmpty();
  host_ = usable ? uri.host() : QString();
  // QUrl answers -1 when the address names no port; that and an unusable address both give the
  // default port.
  port_ = usable && uri.port() >= 0 ? QString::number(uri.port()) : kDuriaDefaultPort;
}

// The scheme and path of the address in use stay: an https address never turns into plain
// http, and a server that serves the interface elsewhere keeps its path.
void DuriaConfigSectionState::composeBaseUrl() {
  const QString host = host_.trimmed();
  // Read before baseUrl_ is replaced below, since the scheme and path come from the old address.
  const QUrl current(baseUrl_.trimmed());
  const QString scheme = current.scheme() == kHttps ? kHttps : QStringLiteral("http");
  // Without a host in the current address there is no path to keep, so the built-in one is used.
  const QString path = current.host().isEmpty() ? kBasePath : current.path();
  const QString port = port_.trimmed().isEmpty() ? kDuriaDefaultPort : port_.trimmed();
  // An empty host gives an empty address, which saveAndConnect refuses.
  baseUrl_ = host.isEmpty() ? QString() : scheme + "://" + host + ":" + port + path;
  emit fieldsChanged();
}

// The test system runs on plain http far away: the opt-in stays the user's own, warned choice.
void DuriaConfigSectionState::selectSystem(bool test) {
  if (test == useTestSystem_) return;
  useTestSystem_ = test;
  if (test) {
    // The user's own address is kept for the way back; a blank one or the test address itself
    // would overwrite it with nothing useful.
    if (!baseUrl_.trimmed().isEmpty() && baseUrl_.trimmed() != kDuriaTestBaseUrl)
      rememberedBaseUrl_ = baseUrl_.trimmed();
    baseUrl_ = kDuriaTestBaseUrl;
  } else {
    // Returns to the remembered address, or to the default when none was remembered.
    baseUrl_ = rememberedBaseUrl_.value_or(kDuriaDefaultBaseUrl);
    // Withdrawn on leaving the test system, so a permission given for it does not carry over to
    // the practice's own server.
    allowInsecureTransport_ = false;
  }
  // The fields must be filled first, because composeBaseUrl builds the address from them and then
  // sends the signal.
  applyBaseUrlToFields(baseUrl_);
  composeBaseUrl();
}

namespace {

// A failed removal only shows the notice again at the next opening.
QCoro::Task<> forgetCarryOverNotice(PreferencesStore& preferences) {
  // Caught here because dismissPlainHttpNotice starts this without awaiting it, and because a
  // failure must not stop a save that does await it.
  try {
    co_await dismissLanPlainHttpNotice(preferences);
  } catch (...) {
    logWarning(QStringLiteral("[DURIA] Carry-over notice not removed: ") +
               describeError(std::current_exception()));
  }
}

}  // namespace

void DuriaConfigSectionState::dismissPlainHttpNotice() {
  if (plainHttpCarriedOver_.isEmpty()) return;
  // The notice disappears from the card at once; removing the stored one goes on in the
  // background.
  plainHttpCarriedOver_.clear();
  emit changed();
  forgetCarryOverNotice(deps_.preferences);
}

QCoro::Task<> DuriaConfigSectionState::load(Self self) {
  const ApiIntegrationDependencies& deps = self->deps_;
  checkUrlProtocol(self, deps);
  const std::optional<ApiIntegrationConfiguration> config =
      co_await ApiIntegrationConfiguration::load(deps.preferences);
  // Stays empty when no Duria section is stored.
  QString storedBaseUrl;
  if (config && config->duria) storedBaseUrl = config->duria->baseUrl;
  const std::optional<QString> carriedOver =
      co_await lanPlainHttpNotice(deps.preferences, storedBaseUrl);
  std::optional<QString> username, password, token;
  // A failed read is shown as an error, yet the rest of the form still loads. Values read before
  // the failure are kept, and the missing ones count as not stored.
  try {
    username = co_await deps.secureStore.read(DuriaClient::kUsernameKey);
    password = co_await deps.secureStore.read(DuriaClient::kPasswordKey);
    token = co_await deps.secureStore.read(DuriaClient::kAccessTokenKey);
  } catch (...) {
    recordError(self, std::current_exception());
  }
  if (!self) co_return;
  const DuriaConfiguration duria = config && config->duria ? *config->duria : DuriaConfiguration{};
  // Nothing stored or an empty address gives the default address.
  self->baseUrl_ = duria.baseUrl.isEmpty() ? kDuriaDefaultBaseUrl : duria.baseUrl;
  self->applyBaseUrlToFields(self->baseUrl_);
  // The stored application id decides which system is selected, not the address; letter case and
  // surrounding spaces do not matter.
  self->useTestSystem_ = duria.applicationId.trimmed().toUpper() == kDuriaTestApplicationId;
  // Lets a later change to the test system and back return to the stored address.
  if (!self->useTestSystem_ && !duria.baseUrl.isEmpty()) self->rememberedBaseUrl_ = duria.baseUrl;
  self->allowInsecureTransport_ = duria.allowInsecureTransport;
  self->plainHttpCarriedOver_ = carriedOver.value_or(QString());
  self->textEncoding_ = duriaTextEncodingFromJsonValue(duria.textEncoding);
  self->selectedPractitionerId_ =
      duria.practicionerId.isEmpty() ? std::nullopt : std::optional<QString>(duria.practicionerId);
  self->username_ = username.value_or(QString());
  // The card keeps only the fact that a password exists, not the password.
  self->passwordStored_ = password.has_value() && !password->isEmpty();
  // Judged by a stored token alone; no server is asked while loading.
  self->loggedIn_ = token.has_value() && !token->isEmpty();
  self->loading_ = false;
  emit self->fieldsChanged();
  emit self->changed();
}

DuriaConfiguration DuriaConfigSectionState::withForm(DuriaConfiguration section) const {
  // Overwrites the form's own values and leaves the topics, the mapping and the practitioners of
  // the given section alone. The practitioner id is not set here either; save passes it
  // separately.
  section.baseUrl = baseUrl_.trimmed();
  section.applicationId = useTestSystem_ ? kDuriaTestApplicationId : kDuriaProductionApplicationId;
  section.allowInsecureTransport = allowInsecureTransport_;
  section.textEncoding = kDuriaTextEncodings.stored(textEncoding_);
  return section;
}

DuriaClient DuriaConfigSectionState::makeClient() const {
  // The client works with what the form shows now, including edits that have not been saved.
  return DuriaClient(DuriaClientSettings::of(withForm(DuriaConfiguration{})), deps_.secureStore,
                     deps_.clock);
}

void DuriaConfigSectionState::saveAndConnect(const QString& password) {
  // One save at a time; a click during a running one is dropped.
  if (saving_) return;
  if (baseUrl_.trimmed().isEmpty()) {
    toast(QStringLiteral("warning"), strings().tr("api.config.duriaActivateNeedsConfig"),
          kWarningToastMs);
    return;
  }
  // The password is handed on as an argument and does not become a member of the card.
  save(this, password);
}

// The settings are stored first; the road becomes active (mode "api", provider Duria) only
// once a login succeeded, so a wrong address or login never takes over the practice's sends,
// and only while no other road was chosen meanwhile (the last choice wins). Every store
// reloads the configuration right before it writes, so that a topic mapping saved while the
// login ran is kept. Once started the save runs to its end, also when the card goes: what it
// needs is copied first, and the card hears of it only while it is shown.
QCoro::Task<> DuriaConfigSectionState::save(Self self, QString password) {
  const ApiIntegrationDependencies& deps = self->deps_;
  const std::function<void()> onSaved = self->onSaved_;
  const DuriaConfiguration form = self->withForm(DuriaConfiguration{});
  const QString practitionerId = self->selectedPractitionerId_.value_or(QString());
  const QString typedUser = self->username_.trimmed();
  // Taken before the first wait. If the count is 4 here and 5 after the login, another road was
  // chosen meanwhile and the activation below is skipped.
  const quint64 modeChoices = HotkeyPreferences::automationModeChoices();
  self->saving_ = true;
  self->lastError_.clear();
  emit self->changed();
  try {
    // Stored before the login, so the settings survive even when the login fails.
    co_await storeDuriaForm(deps, form, practitionerId);
    // The transport stored now is the user's own choice.
    co_await forgetCarryOverNotice(deps.preferences);
    if (self) {
      self->plainHttpCarriedOver_.clear();
      self->renewTestSend();
    }
    const std::optional<DuriaCredentials> login =
        co_await storeDuriaLogin(deps.secureStore, typedUser, password);
    bool loggedIn = false;
    // Without a login to use, no connection is tried and the save ends with the "saved" message.
    if (login) {
      try {
        co_await logInToDuria(deps, form, *login);
        loggedIn = true;
      } catch (...) {
        // Handled apart from the outer block: a failed login leaves its error on the card, but the
        // save itself goes on and counts as done.
        recordError(self, std::current_exception());
      }
    }
    // Needs both a successful login and an unchanged count of mode choices.
    const bool activate = loggedIn && HotkeyPreferences::automationModeChoices() == modeChoices;
    if (activate) {
      const UrlProtocolStatus protocol = co_await activateDuria(deps);
      if (self) self->showProtocolStatus(protocol);
    }
    // The callback leads into the page that owns this card, so it is called only while the card
    // lives, although the copy would still exist.
    if (onSaved && self) onSaved();
    if (!self) co_return;
    // Follows onSaved, so the page is already rereading the active provider while the topics and
    // practitioners are fetched.
    if (loggedIn)
      co_await completeLogin(self, activate);
    else
      self->toast(QStringLiteral("warning"), self->strings().tr("api.config.duriaSaved"),
                  kShortToastMs);
  } catch (...) {
    reportError(self, std::current_exception(), "common.error", kSaveErrorToastMs);
  }
  if (!self) co_return;
  self->saving_ = false;
  emit self->changed();
}

void DuriaConfigSectionState::takeCheckedProtocol(const UrlProtocolStatus& protocol) {
  // Takes the result of the background check, which passes on no error text to the card.
  protocolRegistered_ = protocol.registered;
  protocolChecked_ = true;
  emit changed();
}

void DuriaConfigSectionState::showProtocolStatus(const UrlProtocolStatus& protocol) {
  protocolRegistered_ = protocol.registered;
  // Marking the status as checked keeps a slower background check from replacing this newer
  // result.
  protocolChecked_ = true;
  // No signal is needed without an error, since save sends one when it ends.
  if (!protocol.error) return;
  lastError_ = *protocol.error;
  emit changed();
}

QCoro::Task<> DuriaConfigSectionState::completeLogin(Self self, bool activated) {
  // Set directly instead of reading the secure store again, because the login has just succeeded
  // with the stored credentials.
  self->loggedIn_ = true;
  self->passwordStored_ = true;
  emit self->loginSucceeded();
  if (activated)
    self->toast(QStringLiteral("success"), self->strings().tr("api.config.duriaActivated"),
                kShortToastMs);
  else
    self->toast(QStringLiteral("warning"),
                self->strings().tr("api.config.duriaConnectedOtherRouteChosen"), kWarningToastMs);
  // The fetches run one after the other. fetchTopics handles its own errors, so the practitioners
  // are asked for even when it fails, provided the card is still there.
  co_await fetchTopics(self);
  if (self) co_await loadPractitioners(self);
}

QCoro::Task<> DuriaConfigSectionState::fetchTopics(Self self) {
  const ApiIntegrationDependencies& deps = self->deps_;
  const std::function<void()> onSaved = self->onSaved_;
  // Copied before the wait, so edits made during the fetch do not get into what is stored with the
  // topics.
  const DuriaConfiguration form = self->withForm(DuriaConfiguration{});
  self->loadingTopics_ = true;
  emit self->changed();
  try {
    DuriaClient client = self->makeClient();
    const QList<DuriaTopic> fetched = co_await getPossibleTopics(client);
    // Captures locals by reference; they live in this coroutine until the awaited store below has
    // finished.
    const std::function<void(DuriaConfiguration&)> takeTopics =
        [&form, &fetched](DuriaConfiguration& section) {
          section = withDuriaForm(form, section);
          // The list is replaced as a whole, so topics the server has dropped disappear from it.
          section.availableTopics.clear();
          for (const DuriaTopic& topic : fetched)
            section.availableTopics.insert(topic.id, topic.name);
          // Must follow the refill above, because the mapping is seeded from the new topics.
          section.categoryTopicMap =
              seededDuriaTopicMapping(section.categoryTopicMap, section.availableTopics);
        };
    co_await storeDuriaSection(deps, takeTopics);
    if (onSaved && self) onSaved();
    if (self) {
      // Reads the mapping back from the store, so the rows show the seeded topics.
      co_await loadMapping(self);
      // Tested again, since loadMapping waits and the card may have gone in that time.
      if (self) {
        self->renewTestSend();
        self->toast(
            QStringLiteral("success"),
            translateWithParams(self->strings(), QStringLiteral("api.config.duriaTopicsLoaded"),
                                {{QStringLiteral("count"), QString::number(fetched.size())}}),
            kShortToastMs);
      }
    }
  } catch (...) {
    reportError(self, std::current_exception(), "api.config.duriaConnectionFailed",
                kFetchErrorToastMs);
  }
  if (!self) co_return;
  // Cleared after success and failure alike, so the card does not stay in its loading state.
  self->loadingTopics_ = false;
  emit self->changed();
}

QCoro::Task<> DuriaConfigSectionState::loadPractitioners(Self self) {
  const ApiIntegrationDependencies& deps = self->deps_;
  self->loadingPractitioners_ = true;
  emit self->changed();
  try {
    DuriaClient client = self->makeClient();
    const QList<DuriaPractitioner> fetched = co_await getPractitioners(client);
    const std::function<void(DuriaConfiguration&)> takePractitioners =
        [&fetched](DuriaConfiguration& section) {
          // Replaces the stored names and touches nothing else in the section, so other stored
          // settings and unsaved form values stay apart.
          section.availablePractitioners.clear();
          for (const DuriaPractitioner& practitioner : fetched)
            section.availablePractitioners.insert(practitioner.id, practitioner.name);
        };
    co_await storeDuriaSection(deps, takePractitioners);
    if (self) {
      // Until this fetch the list is empty, and a stored selection appears under its bare id.
      self->practitioners_.clear();
      for (const DuriaPractitioner& practitioner : fetched)
        self->practitioners_.append({practitioner.id, practitioner.name});
      self->lastError_.clear();
      // Drops a selection the server no longer lists. With three practitioners a known id gives 1
      // to 3 and an unknown one 4, which is greater than 3.
      if (self->selectedPractitionerId_ && self->practitionerIndex() > self->practitioners_.size())
        self->selectedPractitionerId_.reset();
      emit self->changed();
      self->toast(QStringLiteral("success"),
                  translateWithParams(self->strings(),
                                      QStringLiteral("api.config.duriaPractitionersLoaded"),
                                      {{QStringLiteral("count"), QString::number(fetched.size())}}),
                  kShortToastMs);
    }
  } catch (...) {
    reportError(self, std::current_exception(), "api.config.duriaConnectionFailed",
                kFetchErrorToastMs);
  }
  if (!self) co_return;
  self->loadingPractitioners_ = false;
  emit self->changed();
}

QCoro::Task<> DuriaConfigSectionState::loadMapping(Self self) {
  const ApiIntegrationDependencies& deps = self->deps_;
  const std::optional<ApiIntegrationConfiguration> config =
      co_await ApiIntegrationConfiguration::load(deps.preferences);
  // The cached list, else a load: a card opened before anything read the categories still
  // maps the user's own.
  const CategoryList categories = co_await deps.loadCategories();
  // One test after both waits is enough, as nothing before it writes to the card.
  if (!self) co_return;
  const DuriaConfiguration duria = config && config->duria ? *config->duria : DuriaConfiguration{};
  self->categories_ = mappingCategoriesOf(categories);
  // Topics and mapping come from the same stored section and are set together before the signal,
  // so rows and options fit each other.
  self->topics_ = duria.availableTopics;
  self->mapping_ = duria.categoryTopicMap;
  emit self->mappingChanged();
}

QStringList DuriaConfigSectionState::topicOptions() const {
  QStringList options{strings().tr("api.config.duriaMappingNone")};
  // Entry 0 means no topic; the others follow the order of the map, on which mappingRows and
  // mapCategory rely for their positions.
  for (auto it = topics_.cbegin(); it != topics_.cend(); ++it)
    options.append(it.key() + QStringLiteral(" \u2014 ") + it.value());
  return options;
}

QVariantList DuriaConfigSectionState::mappingRows() const {
  QVariantList rows;
  const QStringList ids = topics_.keys();
  for (const auto& [key, label] : categories_) {
    const QString topic = mapping_.value(key);
    // indexOf gives -1 for a missing topic, so adding one yields 0, the "none" entry. With the ids
    // A, B and C, topic B gives 2, while X gives 0 and is marked "X (?)" below.
    const qsizetype index = topic.isEmpty() ? 0 : ids.indexOf(topic) + 1;
    QVariantMap row{{QStringLiteral("key"), key},
                    {QStringLiteral("label"), label},
                    {QStringLiteral("index"), static_cast<int>(index)}};
    // A mapped topic the service no longer offers stays visible, marked.
    if (!topic.isEmpty() && index == 0) row.insert(QStringLiteral("unknown"), topic + " (?)");
    rows.append(row);
  }
  return rows;
}

void DuriaConfigSectionState::mapCategory(const QString& categoryKey, int topicIndex) {
  const QStringList ids = topics_.keys();
  // With three topics the indexes 0 to 3 are accepted: 0 removes the entry and 3 picks ids[2].
  if (topicIndex < 0 || topicIndex > ids.size()) return;
  if (topicIndex == 0)
    mapping_.remove(categoryKey);
  else
    mapping_.insert(categoryKey, ids[topicIndex - 1]);
  emit mappingChanged();
  // Each choice is stored straight away, without waiting for Save & Connect.
  saveMapping(this);
}

QCoro::Task<> DuriaConfigSectionState::saveMapping(Self self) {
  // A copy, so a choice made during the write does not change the mapping being stored.
  const QMap<QString, QString> mapping = self->mapping_;
  self->savingMapping_ = true;
  emit self->mappingChanged();
  try {
    // Only the mapping of the stored section is replaced, so unsaved edits to address or login are
    // not stored along with it.
    const std::function<void(DuriaConfiguration&)> takeMapping =
        [&mapping](DuriaConfiguration& section) { section.categoryTopicMap = mapping; };
    co_await storeDuriaSection(self->deps_, takeMapping);
    if (self) self->renewTestSend();
  } catch (...) {
    // The card keeps showing the new choice after a failed write; the error tells the user that it
    // was not stored.
    reportError(self, std::current_exception(), "common.error", kSaveErrorToastMs);
  }
  if (!self) co_return;
  self->savingMapping_ = false;
  emit self->mappingChanged();
}

}  // namespace tirva
