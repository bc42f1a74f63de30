#include "app/integrations/duria_config_section_state.h"

#include "app/config/api_integration_configuration.h"
#include "app/config/hotkey_preferences.h"
#include "app/connectors/duria_client.h"
#include "app/connectors/duria_lookups.h"
#include "app/connectors/duria_text_encoding.h"
#include "app/connectors/host_classes.h"
#include "app/core/app_strings.h"
#include "app/documentation/category_configuration_service.h"
#include "app/integrations/api_integration_services.h"
#include "app/integrations/duria_mapping.h"
#include "app/integrations/duria_section_store.h"
#include "app/integrations/duria_system.h"
#include "app/integrations/duria_test_send_state.h"
#include "app/platform/errors.h"
#include "app/platform/secure_store.h"
#include "app/ui/toast_sink.h"

#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>

namespace tirva {

namespace {

const QString kApiMode = QStringLiteral("api");
const QString kHttps = QStringLiteral("https");
const QString kBasePath = QStringLiteral("/api/duria");

QVariantMap option(const QString& id, const QString& label) {
  return {{QStringLiteral("id"), id}, {QStringLiteral("label"), label}};
}

// The user's enabled categories without the transcript, by display order; the built-in list
// when the user has none.
QList<QPair<QString, QString>> mappingCategoriesOf(const std::optional<CategoryList>& cached) {
  CategoryList enabled;
  for (const CategoryConfiguration& category : cached.value_or(CategoryList{}))
    if (category.enabled && category.categoryKey != QLatin1String("transcript"))
      enabled.append(category);
  std::stable_sort(enabled.begin(), enabled.end(),
                   [](const auto& a, const auto& b) { return a.displayOrder < b.displayOrder; });
  QList<QPair<QString, QString>> rows;
  for (const CategoryConfiguration& category : enabled)
    rows.append({category.categoryKey, category.displayName});
  return rows.isEmpty() ? builtInDuriaMappingCategories() : rows;
}

}  // namespace

DuriaConfigSectionState::DuriaConfigSectionState(const ApiIntegrationDependencies& deps,
                                                 std::function<void()> onSaved, QObject* parent)
    : ScreenState(deps.navigator, deps.languageState), deps_(deps), onSaved_(std::move(onSaved)) {
  setParent(parent);
  renewTestSend();
  load();
  loadMapping();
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

QString DuriaConfigSectionState::recordError(const QPointer<DuriaConfigSectionState>& self,
                                             std::exception_ptr error) {
  const QString text = describeError(error);
  if (shown(self)) {
    self->lastError_ = text;
    emit self->changed();
  }
  return text;
}

void DuriaConfigSectionState::reportError(const QPointer<DuriaConfigSectionState>& self,
                                          std::exception_ptr error, const char* titleKey,
                                          int durationMs) {
  const QString text = recordError(self, std::move(error));
  if (shown(self))
    self->toast(QStringLiteral("error"),
                self->strings().tr(QString::fromLatin1(titleKey)) + QStringLiteral(": ") + text,
                durationMs);
}

bool DuriaConfigSectionState::insecureRemote() const {
  const QUrl url(baseUrl_.trimmed());
  return url.scheme() != kHttps && !url.host().isEmpty() && !isLoopbackHost(url.host());
}

QStringList DuriaConfigSectionState::textEncodingLabels() const {
  QStringList labels;
  for (const auto& entry : kDuriaTextEncodings.entries)
    labels.append(duriaTextEncodingLabel(entry.value));
  return labels;
}

QVariantList DuriaConfigSectionState::practitionerOptions() const {
  QVariantList options{option(QString(), strings().tr("api.config.duriaMappingNone"))};
  for (const auto& [id, name] : practitioners_) options.append(option(id, id + " - " + name));
  if (selectedPractitionerId_ && practitionerIndex() == options.size())
    options.append(option(*selectedPractitionerId_, *selectedPractitionerId_));
  return options;
}

int DuriaConfigSectionState::practitionerIndex() const {
  if (!selectedPractitionerId_) return 0;
  for (qsizetype i = 0; i < practitioners_.size(); ++i)
    if (practitioners_[i].first == *selectedPractitionerId_) return static_cast<int>(i) + 1;
  return static_cast<int>(practitioners_.size()) + 1;  // the bare-id entry
}

void DuriaConfigSectionState::choosePractitioner(int index) {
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
  if (index < 0 || index >= static_cast<int>(kDuriaTextEncodings.entries.size())) return;
  textEncoding_ = kDuriaTextEncodings.entries[index].value;
  emit fieldsChanged();
}

void DuriaConfigSectionState::applyBaseUrlToFields(const QString& url) {
  const QUrl uri(url.trimmed());
  const bool usable = uri.isValid() && !uri.host().isEmpty();
  host_ = usable ? uri.host() : QString();
  port_ = usable && uri.port() >= 0 ? QString::number(uri.port()) : kDuriaDefaultPort;
}

// The scheme and path of the address in use stay: an https address never turns into plain
// http, and a server that serves the interface elsewhere keeps its path.
void DuriaConfigSectionState::composeBaseUrl() {
  const QString host = host_.trimmed();
  const QUrl current(baseUrl_.trimmed());
  const QString scheme = current.scheme() == kHttps ? kHttps : QStringLiteral("http");
  const QString path = current.host().isEmpty() ? kBasePath : current.path();
  const QString port = port_.trimmed().isEmpty() ? kDuriaDefaultPort : port_.trimmed();
  baseUrl_ = host.isEmpty() ? QString() : scheme + "://" + host + ":" + port + path;
  emit fieldsChanged();
}

// The test system runs on plain http far away: the opt-in stays the user's own, warned choice.
void DuriaConfigSectionState::selectSystem(bool test) {
  if (test == useTestSystem_) return;
  useTestSystem_ = test;
  if (test) {
    if (!baseUrl_.trimmed().isEmpty() && baseUrl_.trimmed() != kDuriaTestBaseUrl)
      rememberedBaseUrl_ = baseUrl_.trimmed();
    baseUrl_ = kDuriaTestBaseUrl;
  } else {
    baseUrl_ = rememberedBaseUrl_.value_or(kDuriaDefaultBaseUrl);
    allowInsecureTransport_ = false;
  }
  applyBaseUrlToFields(baseUrl_);
  composeBaseUrl();
}

QCoro::Task<> DuriaConfigSectionState::load() {
  QPointer<DuriaConfigSectionState> self(this);
  const std::optional<ApiIntegrationConfiguration> config =
      co_await ApiIntegrationConfiguration::load(deps_.preferences);
  std::optional<QString> username, password, token;
  try {
    username = co_await deps_.secureStore.read(DuriaClient::kUsernameKey);
    password = co_await deps_.secureStore.read(DuriaClient::kPasswordKey);
    token = co_await deps_.secureStore.read(DuriaClient::kAccessTokenKey);
  } catch (...) {
    recordError(self, std::current_exception());
  }
  const UrlProtocolStatus protocol = co_await deps_.queryProtocol();
  if (!shown(self)) co_return;
  const DuriaConfiguration duria = config && config->duria ? *config->duria : DuriaConfiguration{};
  baseUrl_ = duria.baseUrl.isEmpty() ? kDuriaDefaultBaseUrl : duria.baseUrl;
  applyBaseUrlToFields(baseUrl_);
  useTestSystem_ = duria.applicationId.trimmed().toUpper() == kDuriaTestApplicationId;
  if (!useTestSystem_ && !duria.baseUrl.isEmpty()) rememberedBaseUrl_ = duria.baseUrl;
  allowInsecureTransport_ = duria.allowInsecureTransport;
  textEncoding_ = duriaTextEncodingFromJsonValue(duria.textEncoding);
  selectedPractitionerId_ =
      duria.practicionerId.isEmpty() ? std::nullopt : std::optional<QString>(duria.practicionerId);
  username_ = username.value_or(QString());
  passwordStored_ = password.has_value() && !password->isEmpty();
  loggedIn_ = token.has_value() && !token->isEmpty();
  protocolRegistered_ = protocol.registered;
  loading_ = false;
  emit fieldsChanged();
  emit changed();
}

DuriaConfiguration DuriaConfigSectionState::withForm(DuriaConfiguration section) const {
  section.baseUrl = baseUrl_.trimmed();
  section.applicationId = useTestSystem_ ? kDuriaTestApplicationId : kDuriaProductionApplicationId;
  section.allowInsecureTransport = allowInsecureTransport_;
  section.textEncoding = kDuriaTextEncodings.stored(textEncoding_);
  return section;
}

DuriaClient DuriaConfigSectionState::makeClient() const {
  return DuriaClient(DuriaClientSettings::of(withForm(DuriaConfiguration{})), deps_.secureStore,
                     deps_.clock);
}

void DuriaConfigSectionState::saveAndConnect(const QString& password) {
  if (saving_) return;
  if (baseUrl_.trimmed().isEmpty()) {
    toast(QStringLiteral("warning"), strings().tr("api.config.duriaActivateNeedsConfig"),
          kWarningToastMs);
    return;
  }
  save(password);
}

// The settings are stored first; the road becomes active (mode "api", provider Duria) only
// once a login succeeded, so a wrong address or login never takes over the practice's sends.
QCoro::Task<> DuriaConfigSectionState::save(QString password) {
  QPointer<DuriaConfigSectionState> self(this);
  saving_ = true;
  lastError_.clear();
  emit changed();
  try {
    ApiIntegrationConfiguration config =
        (co_await ApiIntegrationConfiguration::load(deps_.preferences))
            .value_or(ApiIntegrationConfiguration{ApiProvider::t2med, T2medConfiguration{}, {}});
    DuriaConfiguration section = withForm(config.duria.value_or(DuriaConfiguration{}));
    section.praxis = kDuriaPraxis;
    section.practicionerId = selectedPractitionerId_.value_or(QString());
    config.duria = section;
    co_await ApiIntegrationConfiguration::save(deps_.preferences, config);
    deps_.scheduleBackup();
    if (!shown(self)) co_return;
    renewTestSend();

    const QString typedUser = username_.trimmed();
    if (!typedUser.isEmpty())
      co_await deps_.secureStore.write(DuriaClient::kUsernameKey, typedUser);
    if (!password.isEmpty()) co_await deps_.secureStore.write(DuriaClient::kPasswordKey, password);

    const std::optional<DuriaCredentials> stored =
        co_await DuriaCredentials::stored(deps_.secureStore);
    const QString user = !typedUser.isEmpty() ? typedUser : stored ? stored->username : QString();
    const QString secret = !password.isEmpty() ? password : stored ? stored->password : QString();
    bool loggedIn = false;
    if (!user.isEmpty() && !secret.isEmpty()) {
      try {
        DuriaClient client = makeClient();
        co_await client.login(user, secret);
        loggedIn = true;
      } catch (...) {
        recordError(self, std::current_exception());
      }
    }
    if (loggedIn) {
      config.activeProvider = ApiProvider::duria;
      co_await ApiIntegrationConfiguration::save(deps_.preferences, config);
      deps_.scheduleBackup();
      if (!co_await HotkeyPreferences::saveAutomationMode(deps_.preferences, kApiMode))
        throw StorageError(QStringLiteral("automation mode not stored"));
      co_await deps_.reloadImportWatcher();
      const UrlProtocolStatus protocol = co_await deps_.registerProtocol();
      if (shown(self)) {
        protocolRegistered_ = protocol.registered;
        if (protocol.error) {
          lastError_ = *protocol.error;
          emit changed();
        }
      }
    }
    if (onSaved_ && shown(self)) onSaved_();
    if (!shown(self)) co_return;
    if (loggedIn) {
      loggedIn_ = true;
      passwordStored_ = true;
      emit loginSucceeded();
      toast(QStringLiteral("success"), strings().tr("api.config.duriaActivated"), kShortToastMs);
      co_await fetchTopics();
      if (shown(self)) co_await loadPractitioners();
    } else {
      toast(QStringLiteral("warning"), strings().tr("api.config.duriaSaved"), kShortToastMs);
    }
  } catch (...) {
    reportError(self, std::current_exception(), "common.error", kSaveErrorToastMs);
  }
  if (!shown(self)) co_return;
  saving_ = false;
  emit changed();
}

QCoro::Task<> DuriaConfigSectionState::fetchTopics() {
  QPointer<DuriaConfigSectionState> self(this);
  loadingTopics_ = true;
  emit changed();
  try {
    DuriaClient client = makeClient();
    const QList<DuriaTopic> fetched = co_await getPossibleTopics(client);
    const std::function<void(DuriaConfiguration&)> takeTopics =
        [this, &fetched](DuriaConfiguration& section) {
          section = withForm(section);
          section.availableTopics.clear();
          for (const DuriaTopic& topic : fetched)
            section.availableTopics.insert(topic.id, topic.name);
          section.categoryTopicMap =
              seededDuriaTopicMapping(section.categoryTopicMap, section.availableTopics);
        };
    co_await storeDuriaSection(deps_, takeTopics);
    if (onSaved_ && shown(self)) onSaved_();
    if (shown(self)) {
      co_await loadMapping();
      if (shown(self)) {
        renewTestSend();
        toast(QStringLiteral("success"),
              translateWithParams(strings(), QStringLiteral("api.config.duriaTopicsLoaded"),
                                  {{QStringLiteral("count"), QString::number(fetched.size())}}),
              kShortToastMs);
      }
    }
  } catch (...) {
    reportError(self, std::current_exception(), "api.config.duriaConnectionFailed",
                kFetchErrorToastMs);
  }
  if (!shown(self)) co_return;
  loadingTopics_ = false;
  emit changed();
}

QCoro::Task<> DuriaConfigSectionState::loadPractitioners() {
  QPointer<DuriaConfigSectionState> self(this);
  loadingPractitioners_ = true;
  emit changed();
  try {
    DuriaClient client = makeClient();
    const QList<DuriaPractitioner> fetched = co_await getPractitioners(client);
    const std::function<void(DuriaConfiguration&)> takePractitioners =
        [&fetched](DuriaConfiguration& section) {
          section.availablePractitioners.clear();
          for (const DuriaPractitioner& practitioner : fetched)
            section.availablePractitioners.insert(practitioner.id, practitioner.name);
        };
    co_await storeDuriaSection(deps_, takePractitioners);
    if (shown(self)) {
      practitioners_.clear();
      for (const DuriaPractitioner& practitioner : fetched)
        practitioners_.append({practitioner.id, practitioner.name});
      lastError_.clear();
      if (selectedPractitionerId_ && practitionerIndex() > practitioners_.size())
        selectedPractitionerId_.reset();
      emit changed();
      toast(QStringLiteral("success"),
            translateWithParams(strings(), QStringLiteral("api.config.duriaPractitionersLoaded"),
                                {{QStringLiteral("count"), QString::number(fetched.size())}}),
            kShortToastMs);
    }
  } catch (...) {
    reportError(self, std::current_exception(), "api.config.duriaConnectionFailed",
                kFetchErrorToastMs);
  }
  if (!shown(self)) co_return;
  loadingPractitioners_ = false;
  emit changed();
}

QCoro::Task<> DuriaConfigSectionState::loadMapping() {
  QPointer<DuriaConfigSectionState> self(this);
  const std::optional<ApiIntegrationConfiguration> config =
      co_await ApiIntegrationConfiguration::load(deps_.preferences);
  if (!shown(self)) co_return;
  const DuriaConfiguration duria = config && config->duria ? *config->duria : DuriaConfiguration{};
  categories_ = mappingCategoriesOf(CategoryConfigurationService::cachedCategories());
  topics_ = duria.availableTopics;
  mapping_ = duria.categoryTopicMap;
  emit mappingChanged();
}

QStringList DuriaConfigSectionState::topicOptions() const {
  QStringList options{strings().tr("api.config.duriaMappingNone")};
  for (auto it = topics_.cbegin(); it != topics_.cend(); ++it)
    options.append(it.key() + QStringLiteral(" \u2014 ") + it.value());
  return options;
}

QVariantList DuriaConfigSectionState::mappingRows() const {
  QVariantList rows;
  const QStringList ids = topics_.keys();
  for (const auto& [key, label] : categories_) {
    const QString topic = mapping_.value(key);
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
  if (topicIndex < 0 || topicIndex > ids.size()) return;
  if (topicIndex == 0)
    mapping_.remove(categoryKey);
  else
    mapping_.insert(categoryKey, ids[topicIndex - 1]);
  emit mappingChanged();
  saveMapping();
}

QCoro::Task<> DuriaConfigSectionState::saveMapping() {
  QPointer<DuriaConfigSectionState> self(this);
  savingMapping_ = true;
  emit mappingChanged();
  try {
    const std::function<void(DuriaConfiguration&)> takeMapping =
        [this](DuriaConfiguration& section) { section.categoryTopicMap = mapping_; };
    co_await storeDuriaSection(deps_, takeMapping);
    if (shown(self)) renewTestSend();
  } catch (...) {
    reportError(self, std::current_exception(), "common.error", kSaveErrorToastMs);
  }
  if (!shown(self)) co_return;
  savingMapping_ = false;
  emit mappingChanged();
}

}  // namespace tirva
