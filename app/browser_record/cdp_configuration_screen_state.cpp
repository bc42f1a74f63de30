/*
 * Holds the editable state of the browser configuration page: it loads the saved settings,
 * connects to the browser, discovers form fields, lets the user assign them to keys and saves the
 * result. Edits stay in members until runSave hands them to CdpService; discovered fields are the
 * exception, as runDiscovery stores them at once. The long operations are coroutines that take the
 * state as Self and test it after waiting, before they use it again, since the page may be closed
 * by then. Discovery needs a successful runConnect first, because only that creates the filler.
 */
#include "app/browser_record/cdp_configuration_screen_state.h"

#include "app/browser_record/browser_presets.h"
#include "app/browser_record/browser_record_services.h"
#include "app/browser_record/failure_text.h"
#include "app/browser_record/field_descriptions.h"
#include "app/browser_record/field_picker_state.h"
#include "app/config/cdp_configuration.h"
#include "app/connectors/browser/cdp_filler.h"
#include "app/connectors/browser/cdp_service.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/browser/cdp_client.h"
#include "app/platform/storage/preferences_store.h"
#include "app/ui/clipboard_text.h"
#include "app/ui/screen_navigation.h"
#include "app/ui/toast_sink.h"

#include <algorithm>

namespace tirva {

namespace {

// Toast durations in milliseconds.
constexpr int kShortToast = 2000;
constexpr int kSaveErrorToast = 3000;
constexpr int kWarningToast = 4000;
constexpr int kComplexPageToast = 5000;

// Treats an empty selector like a missing one, so neither is counted as mapped nor put into the
// custom configuration that runSave builds.
bool isSet(const std::optional<QString>& selector) {
  return selector && !selector->isEmpty();
}

// The selector a pick stores: the field's stable one, else its positional one; none clears.
std::optional<QString> pickedSelector(const std::optional<Json>& record) {
  if (!record) return std::nullopt;
  const QString stable = recordText(*record, "stableSelector");
  if (!stable.isEmpty()) return stable;
  // The key is tested first, so that a record with neither kind of selector gives none.
  if (record->contains("selector")) return recordText(*record, "selector");
  return std::nullopt;
}

}  // namespace

CdpConfigurationScreenState::CdpConfigurationScreenState(const BrowserRecordDependencies& deps)
    : ScreenState(deps.navigator, deps.languageState), deps_(deps) {
  // A QCoro task starts at once and goes on when its Task object is dropped, so the constructor
  // returns at the first real wait and the page gets its values with the changed() at the end of
  // the load.
  loadConfiguration(this);
}

CdpConfigurationScreenState::~CdpConfigurationScreenState() = default;

// Closes the browser connection together with the page. client_ is null until runConnect has made
// its first client.
void CdpConfigurationScreenState::disposeState() {
  if (client_) client_->disconnect();
}

void CdpConfigurationScreenState::toast(const QString& kind, const QString& text, int durationMs) {
  deps_.toasts.showToast(kind, text, durationMs);
}

void CdpConfigurationScreenState::setEmrUrl(const QString& url) {
  // An unchanged URL sends no changed(), so a view that writes back the text it shows cannot set
  // off a loop of updates.
  if (url == emrUrl_) return;
  emrUrl_ = url;
  emit changed();
}

// This is the spelling the page uses, also for applyPresetSelection. The stored preference is
// compared with "libre_osteo" in loadConfiguration, so the two texts are not interchangeable.
QString CdpConfigurationScreenState::selectedPreset() const {
  return preset_ == CDPPreset::libreOsteo ? QStringLiteral("libreOsteo") : QStringLiteral("custom");
}

QString CdpConfigurationScreenState::writeMode() const {
  return writeMode_ == CDPWriteMode::overwrite ? QStringLiteral("overwrite")
                                               : QStringLiteral("append");
}

// Any text other than "overwrite" selects append.
void CdpConfigurationScreenState::setWriteMode(const QString& mode) {
  writeMode_ = mode == QLatin1String("overwrite") ? CDPWriteMode::overwrite : CDPWriteMode::append;
  emit changed();
}

void CdpConfigurationScreenState::setFillAllTabs(bool on) {
  fillAllTabs_ = on;
  emit changed();
}

void CdpConfigurationScreenState::setPatientNameSeparator(const QString& separator) {
  separator_ = separator;
  emit changed();
}

// Gives one row per mapping, in the order of mappings_. A set selector is looked up among the
// discovered fields, by stable or positional selector, so that the row can describe the field
// itself; one that is not found there is described from the selector alone.
QVariantList CdpConfigurationScreenState::mappingRows() const {
  QVariantList rows;
  for (const auto& [key, selector] : mappings_) {
    QVariantMap row{{QStringLiteral("key"), key},
                    {QStringLiteral("name"), mappingKeyDisplayName(key, categories_)},
                    {QStringLiteral("set"), selector.has_value()}};
    if (selector) {
      const auto found = std::find_if(
          scrapedFields_.begin(), scrapedFields_.end(), [&s = *selector](const Json& field) {
            return recordText(field, "stableSelector") == s || recordText(field, "selector") == s;
          });
      const Json record = found != scrapedFields_.end() ? *found : savedSelectorRecord(*selector);
      row.insert(QStringLiteral("description"), describeDiscoveredField(record).toVariant());
    }
    rows << row;
  }
  return rows;
}

// The position in this list is the index that openSlotPicker, clearNameSlot and removeNameSlot
// take, so empty slots must stay in it.
QVariantList CdpConfigurationScreenState::nameSlots() const {
  QVariantList nameSlotList;
  for (const std::optional<QString>& selector : nameSelectors_) {
    QVariantMap slot{{QStringLiteral("set"), selector.has_value()}};
    if (selector)
      slot.insert(QStringLiteral("description"),
                  describePatientNameSlot(*selector, scrapedFields_).toVariant());
    nameSlotList << slot;
  }
  return nameSlotList;
}

QString CdpConfigurationScreenState::namePreview() const {
  return patientNamePreview(nameSelectors_, separator_, scrapedFields_);
}

// The patient name counts as one field however many slots it has, hence the 1 added on both sides.
// With 11 mappings, 4 of them set, and one filled name slot, the text reads "Mapped Fields: 5 /
// 12".
QString CdpConfigurationScreenState::mappedSummary() const {
  const auto mapped = std::count_if(mappings_.begin(), mappings_.end(),
                                    [](const auto& m) { return isSet(m.second); });
  const bool nameSet = std::any_of(nameSelectors_.begin(), nameSelectors_.end(), isSet);
  return QStringLiteral("Mapped Fields: %1 / %2")
      .arg(mapped + (nameSet ? 1 : 0))
      .arg(mappings_.size() + 1);
}

// Collects what it reads in locals and copies it into the state in one go after the last read, so
// the page never shows a half-loaded mix. A failure on the way is logged, and the load goes on
// with whatever was read until then.
QCoro::Task<> CdpConfigurationScreenState::loadConfiguration(Self self) {
  const BrowserRecordDependencies& deps = self->deps_;
  CdpService& service = deps.cdpService;
  std::optional<CdpAutomationConfig> presetConfig;
  QString storedPreset;
  CategoryList categories;
  try {
    co_await service.loadConfiguration();
    if (!self) co_return;
    categories = deps.cachedCategories().value_or(CategoryList{});
    if (categories.isEmpty()) {
      logInfo(QStringLiteral("[CDP Config] Categories not cached, loading from database..."));
      // Caught separately, so that a failed category load does not skip the preset reads below.
      // The list is then empty, which leads to the fallback keys.
      try {
        categories = co_await deps.loadCategories();
        logInfo(QStringLiteral("[CDP Config] Loaded %1 categories from database")
                    .arg(categories.size()));
      } catch (...) {
        logWarning(QStringLiteral("[CDP Config] Failed to load categories: ") +
                   describeError(std::current_exception()));
        categories.clear();
      }
      if (!self) co_return;
    }
    storedPreset = (co_await deps.preferences.getString(CdpConfiguration::kPresetKey))
                       .value_or(QStringLiteral("custom"));
    const std::optional<QString> presetText =
        co_await deps.preferences.getString(CdpConfiguration::kPresetConfigurationKey);
    // An unreadable preset is left out; the URL and mappings still load, so the next Save
    // keeps them.
    if (presetText) try {
        const std::optional<Json> json = parseJson(presetText->toUtf8());
        // Text that is no JSON object is thrown as an error to end in the same catch as a failing
        // fromJson. presetConfig then stays empty, and the write mode and tab setting keep their
        // present values.
        if (!json || !json->is_object()) {
          CdpConfiguration::reportUnreadable(CdpConfiguration::kPresetConfigurationKey);
          throw TirvaError(QStringLiteral("no JSON object"));
        }
        presetConfig = CdpAutomationConfig::fromJson(*json);
      } catch (...) {
        logWarning(QStringLiteral("[CDP Config] Ignoring the stored preset configuration: ") +
                   describeError(std::current_exception()));
      }
  } catch (...) {
    logError(QStringLiteral("[CDP Config] Failed to load configuration: ") +
             describeError(std::current_exception()));
  }
  if (!self) co_return;
  QStringList keys;
  for (const CategoryConfiguration& category : categories) keys << category.categoryKey;
  self->categories_ = categories;
  self->libreOsteoDetected_ = looksLikeLibreOsteo(keys);
  // The stored LibreOsteo preset counts only while the user's categories still look like
  // LibreOsteo; otherwise the page shows custom.
  self->preset_ = storedPreset == QLatin1String("libre_osteo") && self->libreOsteoDetected_
                      ? CDPPreset::libreOsteo
                      : CDPPreset::custom;
  if (presetConfig) {
    self->writeMode_ = presetConfig->writeMode;
    self->fillAllTabs_ = presetConfig->fillDuplicateFields;
  }
  self->emrUrl_ = service.emrUrl.value_or(QString());
  // The two transcript keys come first and exist for every user, whatever the categories are.
  self->mappings_ = {{QStringLiteral("transcript"), std::nullopt},
                     {QStringLiteral("temporaryTranscript"), std::nullopt}};
  if (keys.isEmpty()) {
    logInfo(QStringLiteral("[CDP Config] No categories available, using fallback fields"));
    keys = fallbackMappingKeys();
  } else {
    logInfo(QStringLiteral("[CDP Config] Using %1 user categories").arg(keys.size()));
  }
  // Keys that already have a row are skipped, so a repeated category, or one named like a
  // transcript key, does not get a second row.
  for (const QString& key : keys)
    if (!self->mappingOf(key)) self->mappings_.emplace_back(key, std::nullopt);
  // Saved selectors only fill rows that exist. One saved under a key that is no longer among the
  // categories does not bring a row back.
  if (service.fieldMappings)
    for (auto it = service.fieldMappings->begin(); it != service.fieldMappings->end(); ++it)
      if (std::optional<QString>* mapping = self->mappingOf(it.key())) *mapping = *it;
  // The list ends up with at least one slot, an empty one when nothing is saved, so the page has a
  // name field to fill.
  self->nameSelectors_.clear();
  if (service.patientNameSelectors && !service.patientNameSelectors->isEmpty())
    for (const QString& selector : *service.patientNameSelectors) self->nameSelectors_ << selector;
  else
    self->nameSelectors_ << std::nullopt;
  self->separator_ = service.patientNameSeparator.value_or(QStringLiteral(" "));
  self->scrapedFields_ = service.scrapedFields.value_or(QList<Json>{});
  QStringList mappingKeys;
  for (const auto& mapping : self->mappings_) mappingKeys << mapping.first;
  logInfo(QStringLiteral("[CDP Config] Configuration loaded:"));
  logInfo(QStringLiteral("  URL: ") + redacted(self->emrUrl_));
  logInfo(QStringLiteral("  Field mappings: ") + mappingKeys.join(QStringLiteral(", ")));
  self->loading_ = false;
  emit self->changed();
  if (self->emrUrl_.isEmpty() || self->isConnected_) co_return;
  co_await deps.clock.sleep(kAutoConnectDelay);
  // Both can have changed during the delay: the page may be closed, or the user may have started a
  // connection, which a second runConnect would cut off by disconnecting its client.
  if (self && !self->isConnecting_) co_await runConnect(self);
}

// Answers null for an unknown key. The pointer leads into mappings_, so use it at once and do not
// keep it across a wait or a change of the list.
std::optional<QString>* CdpConfigurationScreenState::mappingOf(const QString& key) {
  for (auto& [name, selector] : mappings_)
    if (name == key) return &selector;
  return nullptr;
}

void CdpConfigurationScreenState::connectAndCheck() {
  if (!isConnecting_) runConnect(this);
}

// Drops the old connection, makes a new client, checks the endpoint and then connects to the tab.
// Each failure ends up as text in a local, and the state is updated in one place after the try, so
// isConnecting_ is reset on success and failure alike.
QCoro::Task<> CdpConfigurationScreenState::runConnect(Self self) {
  const BrowserRecordDependencies& deps = self->deps_;
  // Copied, because the user may edit the URL while the connection is being made.
  const QString emrUrl = self->emrUrl_;
  self->isConnecting_ = true;
  self->errorMessage_.reset();
  emit self->changed();
  bool connected = false;
  std::optional<QString> failure;
  std::shared_ptr<CdpClient> client;
  try {
    if (self->client_) self->client_->disconnect();
    client = deps.makeClient();
    // Stored before the first wait, so that disposeState can disconnect it during the attempt. The
    // local pointer keeps the client alive even when the state is gone.
    self->client_ = client;
    if (!co_await deps.checkConnection()) throw TirvaError(kDevToolsMissing);
    if (!self) co_return;
    connected = co_await client->connectToTab(emrUrl);
    if (!connected) failure = QStringLiteral("Failed to navigate to URL");
  } catch (...) {
    failure = browserFailureText(std::current_exception());
  }
  if (!self) co_return;
  // A failed attempt leaves nothing that reads as connected: the old client is gone.
  self->isConnected_ = connected;
  // The filler works on this very client, so it is replaced or dropped together with it.
  // discoverFields takes a missing filler as not connected.
  self->filler_ = connected ? std::make_shared<CdpFiller>(*client, deps.clock) : nullptr;
  self->errorMessage_ = failure;
  self->isConnecting_ = false;
  emit self->changed();
  if (connected)
    self->toast(QStringLiteral("success"), QStringLiteral("Connected to browser"), kShortToast);
}

void CdpConfigurationScreenState::discoverFields() {
  if (!isConnected_ || !filler_) {
    toast(QStringLiteral("warning"), QStringLiteral("Please connect to browser first"),
          kWarningToast);
    return;
  }
  // A second request during a running discovery is ignored.
  if (!isScraping_) runDiscovery(this);
}

QCoro::Task<> CdpConfigurationScreenState::runDiscovery(Self self) {
  CdpService& service = self->deps_.cdpService;
  self->isScraping_ = true;
  emit self->changed();
  self->toast(
      QStringLiteral("info"),
      QStringLiteral("Discovering fields... This may take up to 20 seconds for complex pages"),
      kShortToast);
  // Both stay alive for the discovery, also when a reconnect replaces them meanwhile.
  const std::shared_ptr<CdpClient> client = self->client_;
  const std::shared_ptr<CdpFiller> filler = self->filler_;
  try {
    const QList<Json> fields = co_await filler->discoverFields();
    if (!self) co_return;
    // Shown before they are stored, so the fields can still be picked on this page when the save
    // fails.
    self->scrapedFields_ = fields;
    emit self->changed();
    co_await service.saveScrapedFields(fields);
    if (!self) co_return;
    self->toast(QStringLiteral("success"), QStringLiteral("Found %1 fields").arg(fields.size()),
                kShortToast);
  } catch (...) {
    const QString text = browserFailureText(std::current_exception());
    if (!self) co_return;
    // The time-out is recognised by its text alone, in any mix of upper and lower case, so a new
    // wording in browserFailureText would lead to the general message instead.
    if (text.toLower().contains(QLatin1String("timeout")))
      self->toast(QStringLiteral("error"),
                  QStringLiteral("Page too complex. Try navigating to a simpler page or specific "
                                 "patient record."),
                  kComplexPageToast);
    else
      self->toast(QStringLiteral("error"), QStringLiteral("Error scraping fields: ") + text,
                  kWarningToast);
  }
  // Reached after success and failure alike, so a failed discovery does not block the next one.
  if (!self) co_return;
  self->isScraping_ = false;
  emit self->changed();
}

// Choosing custom changes only the preset mark and keeps the values on the page. LibreOsteo
// replaces the URL, modes, name slots and separator. Nothing is stored before runSave.
void CdpConfigurationScreenState::applyPresetSelection(const QString& preset) {
  if (preset != QLatin1String("libreOsteo")) {
    preset_ = CDPPreset::custom;
    emit changed();
    return;
  }
  const CdpAutomationConfig config = libreOsteoPresetConfiguration();
  preset_ = CDPPreset::libreOsteo;
  emrUrl_ = config.defaultEmrUrl;
  writeMode_ = CDPWriteMode::append;
  fillAllTabs_ = true;
  // Only rows the page already has are filled; a preset key without a row is passed over, and rows
  // the preset does not name keep their selector.
  for (auto it = config.fieldMappings.begin(); it != config.fieldMappings.end(); ++it)
    if (std::optional<QString>* mapping = mappingOf(it.key())) *mapping = *it;
  nameSelectors_.clear();
  for (const QString& selector : config.patientNameSelectors) nameSelectors_ << selector;
  separator_ = config.patientNameSeparator;
  emit changed();
}

void CdpConfigurationScreenState::clearMapping(const QString& key) {
  if (std::optional<QString>* mapping = mappingOf(key)) {
    mapping->reset();
    emit changed();
  }
}

void CdpConfigurationScreenState::addNameSlot() {
  nameSelectors_ << std::nullopt;
  emit changed();
}

void CdpConfigurationScreenState::removeNameSlot(int index) {
  // The last slot cannot be removed, only emptied by clearNameSlot. With two slots, indexes 0 and
  // 1 are accepted; with one slot, index 0 is refused.
  if (nameSelectors_.size() < 2 || index < 0 || index >= nameSelectors_.size()) return;
  nameSelectors_.removeAt(index);
  emit changed();
}

void CdpConfigurationScreenState::clearNameSlot(int index) {
  if (index < 0 || index >= nameSelectors_.size()) return;
  nameSelectors_[index].reset();
  emit changed();
}

// Opens a picker on the present discovered fields, owned by this state, in place of an earlier
// one. A pick is applied before changed() and pickerFinished() go out, so their receivers already
// see the new selector.
FieldPickerState* CdpConfigurationScreenState::makePicker(
    QString title, std::optional<QString> current,
    std::function<void(std::optional<QString>)> apply) {
  // Deleted later rather than at once, since the old picker may still be in the middle of sending
  // a signal.
  if (picker_) picker_->deleteLater();
  picker_ = new FieldPickerState(std::move(title), scrapedFields_, std::move(current), this);
  connect(picker_, &FieldPickerState::picked, this,
          [this, apply = std::move(apply)](const std::optional<Json>& record) {
            apply(pickedSelector(record));
            emit changed();
            emit pickerFinished();
          });
  return picker_;
}

QObject* CdpConfigurationScreenState::openMappingPicker(const QString& key) {
  std::optional<QString>* mapping = mappingOf(key);
  if (!mapping) return nullptr;
  return makePicker(mappingKeyDisplayName(key, categories_), *mapping,
                    [this, key](std::optional<QString> selector) {
                      // Looked up again by key when the pick arrives, because a pointer taken at
                      // opening would dangle if mappings_ had been rebuilt meanwhile.
                      if (std::optional<QString>* target = mappingOf(key)) *target = selector;
                    });
}

QObject* CdpConfigurationScreenState::openSlotPicker(int index) {
  if (index < 0 || index >= nameSelectors_.size()) return nullptr;
  // The title counts from 1, so index 0 opens "Patient Name Field 1".
  return makePicker(QStringLiteral("Patient Name Field %1").arg(index + 1), nameSelectors_[index],
                    [this, index](std::optional<QString> selector) {
                      // Slots may have been removed while the picker was open; a pick for an index
                      // past the end is dropped.
                      if (index < nameSelectors_.size()) nameSelectors_[index] = selector;
                    });
}

void CdpConfigurationScreenState::saveConfiguration() {
  runSave(this);
}

// Copies the page's values before the first wait, so edits made during the save do not mix into
// what is stored. The writes go on when the page is closed meanwhile; only the toasts need the
// state.
QCoro::Task<> CdpConfigurationScreenState::runSave(Self self) {
  const BrowserRecordDependencies& deps = self->deps_;
  const QString emrUrl = self->emrUrl_;
  const QList<std::optional<QString>> nameSelectors = self->nameSelectors_;
  const QString separator = self->separator_;
  QMap<QString, std::optional<QString>> mappings;
  // Unset mappings go along as none here, whereas the custom configuration below takes only the
  // set ones.
  for (const auto& [key, selector] : self->mappings_) mappings.insert(key, selector);
  CdpAutomationConfig config;
  if (self->preset_ == CDPPreset::libreOsteo) {
    // The ready-made configuration also carries parts that the custom branch does not set, such as
    // the click before sending, the extra tab step and the e-mail selector.
    config = libreOsteoPresetConfiguration();
  } else {
    config.defaultEmrUrl = self->emrUrl_;
    for (const auto& [key, selector] : self->mappings_)
      if (isSet(selector)) config.fieldMappings.insert(key, *selector);
    for (const std::optional<QString>& selector : self->nameSelectors_)
      if (isSet(selector)) config.patientNameSelectors << *selector;
    config.patientNameSeparator = self->separator_;
  }
  config.writeMode = self->writeMode_;
  config.fillDuplicateFields = self->fillAllTabs_;
  const QList<Json> scraped = self->scrapedFields_;
  try {
    co_await deps.cdpService.saveConfiguration(emrUrl, mappings, nameSelectors, separator);
    co_await deps.cdpService.applyPreset(config);
    // An empty list is not written, so saving without any discovered fields leaves the stored ones
    // alone.
    if (!scraped.isEmpty()) {
      co_await deps.cdpService.saveScrapedFields(scraped);
      logInfo(QStringLiteral("[CDP Config] Saved %1 scraped fields to persistent storage")
                  .arg(scraped.size()));
    }
    // Comes after the writes, so no backup is scheduled when one of them has thrown.
    deps.scheduleBackup();
    if (self)
      self->toast(QStringLiteral("success"), QStringLiteral("Configuration saved"), kShortToast);
  } catch (...) {
    const QString text = browserFailureText(std::current_exception());
    logError(QStringLiteral("[CDP Config] Failed to save configuration: ") + text);
    if (self)
      self->toast(QStringLiteral("error"), QStringLiteral("Failed to save configuration: ") + text,
                  kSaveErrorToast);
  }
}

void CdpConfigurationScreenState::copySelector(const QString& selector) {
  // The success toast appears only when the copy is reported as done; otherwise nothing is shown.
  if (copyPlainText(selector))
    toast(QStringLiteral("success"), QStringLiteral("Selector copied to clipboard"), kShortToast);
}

void CdpConfigurationScreenState::openTestScreen() {
  navigation().push(QStringLiteral("/cdp/test"));
}

}  // namespace tirva
