/*
 * Moves the GDT exchange record between the preferences store and an editable form. Construction
 * starts a load that fills the form; setField changes just the copy in memory, and the derived
 * file names follow through the same signal. A save checks the name parts, writes the record as
 * JSON and then reloads the import watcher, in that order, so the watcher finds the new record.
 * Both coroutines test their guard after waiting, because the page may close meanwhile.
 */
#include "app/filetransfer/gdt_configuration_screen_state.h"

#include "app/config/config_format_error.h"
#include "app/config/file_transfer_configuration.h"
#include "app/filetransfer/config_page_saving.h"
#include "app/filetransfer/file_transfer_services.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/json.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"

namespace tirva {

namespace {

const QString kGdtConfigTag = QStringLiteral("GDTConfigurationScreen: ");

// Returns a pointer into the given config, valid as long as that object lives, or null for an
// unknown key.
QString* fieldOf(GDTConfiguration& config, const QString& key) {
  const std::pair<const char*, QString GDTConfiguration::*> fields[] = {
      {"importFolder", &GDTConfiguration::importFolder},
      {"exportFolder", &GDTConfiguration::exportFolder},
      {"archiveFolder", &GDTConfiguration::archiveFolder},
      {"filePrefix", &GDTConfiguration::filePrefix},
      {"exportPrefix", &GDTConfiguration::exportPrefix},
      {"importExtension", &GDTConfiguration::importExtension},
      {"exportExtension", &GDTConfiguration::exportExtension},
      {"receiverGdtId", &GDTConfiguration::receiverGdtId},
      {"senderGdtId", &GDTConfiguration::senderGdtId}};
  for (const auto& [name, member] : fields) {
    if (key == QLatin1String(name)) return &(config.*member);
  }
  return nullptr;
}

// The name parts as the file-transfer settings check them: nothing that leaves the folders.
std::optional<QString> namePartsProblem(const GDTConfiguration& record) {
  // Only the four name parts are filled in, so the folders play no part in this check.
  FileTransferConfiguration parts;
  parts.filePrefix = record.filePrefix;
  parts.exportPrefix = record.exportPrefix;
  parts.importExtension = record.importExtension;
  parts.exportExtension = record.exportExtension;
  return fileNamePartsProblem(parts);
}

}  // namespace

GDTConfigurationScreenState::GDTConfigurationScreenState(const FileTransferDependencies& deps)
    : ScreenState(deps.navigator, deps.languageState), deps_(deps) {
  load(this);
}

QVariantMap GDTConfigurationScreenState::form() const {
  // Relies on toJson giving string values for the whole record, since each one is read as a
  // QString.
  QVariantMap map;
  const Json json = form_.toJson();
  for (const auto& [key, value] : json.items())
    map.insert(QString::fromStdString(key), value.get<QString>());
  return map;
}

QString GDTConfigurationScreenState::importPattern() const {
  // An empty prefix with the extension ".gdt" gives "GDT*.gdt"; the dot comes from the field, as
  // none is added here.
  const QString prefix = form_.filePrefix.isEmpty() ? QStringLiteral("GDT") : form_.filePrefix;
  return prefix + u'*' + form_.importExtension;
}

QString GDTConfigurationScreenState::fileNamePreview() const {
  const QString prefix =
      form_.exportPrefix.isEmpty() ? QStringLiteral("TIRVA") : form_.exportPrefix;
  return prefix + form_.exportExtension;
}

void GDTConfigurationScreenState::setField(const QString& key, const QString& value) {
  QString* field = fieldOf(form_, key);
  // An unknown key or an unchanged value sends no signal, so a field that writes back its own
  // value causes no further update.
  if (!field || *field == value) return;
  *field = value;
  emit changed();
}

QCoro::Task<> GDTConfigurationScreenState::load(Self self) {
  // Kept outside the try block so that the form is replaced only by a record that was read
  // completely and only while the page exists.
  std::optional<GDTConfiguration> stored;
  try {
    const std::optional<QString> text =
        co_await self->deps_.preferences.getString(GDTConfiguration::kPreferenceKey);
    if (text) {
      const std::optional<Json> json = parseJson(text->toUtf8());
      if (!json) throw ConfigFormatError(QStringLiteral("\"gdt_configuration\" is no JSON"));
      stored = GDTConfiguration::fromJson(*json);
    }
  } catch (...) {
    // A failed read or malformed text is logged, the form keeps its defaults, and loading still
    // ends below.
    logWarning(QStringLiteral("Error loading GDT configuration: ") +
               describeError(std::current_exception()));
  }
  if (!self) co_return;
  if (stored) self->form_ = *stored;
  self->loading_ = false;
  emit self->changed();
}

void GDTConfigurationScreenState::save() {
  // A second call while a save is running is dropped.
  if (!saving_) runSave(this);
}

QCoro::Task<> GDTConfigurationScreenState::runSave(Self self) {
  // The watcher follows what was stored also when the page closes first.
  const FileTransferDependencies& deps = self->deps_;
  // A copy, so typing during the write does not change what this save stores.
  const GDTConfiguration record = self->form_;
  // A prefix or extension that would write beside the folders is not stored.
  if (const std::optional<QString> problem = namePartsProblem(record)) {
    showConfigError(self->deps_, self->strings(), *problem);
    // Leaves before saving_ is set, so there is no flag to reset.
    co_return;
  }
  self->saving_ = true;
  emit self->changed();
  try {
    const QString text = QString::fromUtf8(toJsonBytes(record.toJson()));
    co_await deps.preferences.setString(GDTConfiguration::kPreferenceKey, text);
    // Comes after the write; if the write throws, the watcher is not reloaded.
    co_await reloadImportWatcherLogged(deps, kGdtConfigTag,
                                       QStringLiteral("Configuration reloaded successfully"),
                                       QStringLiteral("Error reloading service: "));
    if (self) showConfigSaved(self->deps_, self->strings());
  } catch (...) {
    if (self) showConfigError(self->deps_, self->strings(), std::current_exception());
  }
  if (!self) co_return;
  // Reached after success and failure alike, so the page can save again.
  self->saving_ = false;
  emit self->changed();
}

}  // namespace tirva
