/*
 * Drives the file-transfer settings page: one in-memory form is handed to the page as variant maps
 * and lists, and calls from the page either edit that form or start a coroutine. Setters change
 * memory and emit changed(); saving and applying a preset write the configuration, then schedule a
 * backup and reload the import watcher, in that order. The coroutines hold a guard instead of a
 * plain pointer, because the page can close while they wait, and they test it again before
 * touching the state. The busy flags are set before the first suspension, which is what keeps a
 * second click from starting the same work twice.
 */
#include "app/filetransfer/file_transfer_screen_state.h"

#include "app/filetransfer/config_page_saving.h"

#include "app/backup/backup_dialog_state.h"
#include "app/backup/cloud_restore_flow.h"
#include "app/backup/config_restore_service.h"
#include "app/config/config_json_fields.h"
#include "app/config/gdt_configuration.h"
#include "app/filetransfer/file_transfer_services.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/preferences_store.h"
#include "app/ui/toast_sink.h"

#include <QFileInfo>

#include <qcoro/qcorosignal.h>

namespace tirva {

namespace {

const QString kTag = QStringLiteral("FileTransferConfigurationScreen: ");

// The form's text fields by the names the page uses.
const std::pair<const char*, QString FileTransferForm::*> kTextFields[] = {
    {"importFolder", &FileTransferForm::importFolder},
    {"exportFolder", &FileTransferForm::exportFolder},
    {"archiveFolder", &FileTransferForm::archiveFolder},
    {"filePrefix", &FileTransferForm::filePrefix},
    {"exportPrefix", &FileTransferForm::exportPrefix},
    {"importExtension", &FileTransferForm::importExtension},
    {"exportExtension", &FileTransferForm::exportExtension},
    {"encoding", &FileTransferForm::encoding},
    {"receiverGdtId", &FileTransferForm::receiverGdtId},
    {"senderGdtId", &FileTransferForm::senderGdtId},
    {"gdtMultilineMode", &FileTransferForm::gdtMultilineMode},
    {"icdExportMode", &FileTransferForm::icdExportMode},
    {"codeSeparator", &FileTransferForm::codeSeparator},
    {"diagnosetexteField", &FileTransferForm::diagnosetexteField},
    {"bdtBaseCodeField", &FileTransferForm::bdtBaseCodeField},
    {"bdtCertaintyField", &FileTransferForm::bdtCertaintyField},
    {"bdtLateralityField", &FileTransferForm::bdtLateralityField},
    {"bdtDescriptionField", &FileTransferForm::bdtDescriptionField},
    {"satzart", &FileTransferForm::satzart},
    {"medisoftwareMultilineMode", &FileTransferForm::medisoftwareMultilineMode},
    {"pegamedMultilineMode", &FileTransferForm::pegamedMultilineMode}};

// Serves both directions: testPatient() reads through these member pointers and
// setTestPatientField() writes through them, so a field added here becomes visible and editable
// together.
const std::pair<const char*, QString TestExportPatient::*> kTestFields[] = {
    {"patientId", &TestExportPatient::patientId},
    {"lastName", &TestExportPatient::lastName},
    {"firstName", &TestExportPatient::firstName},
    {"dateOfBirth", &TestExportPatient::dateOfBirth}};

// Rows keep the list's order, because setMappingField() and setMappingEnabled() take the row's
// index back and apply it to the same list.
QVariantList mappingRows(const QList<FieldMappingEntry>& entries) {
  QVariantList rows;
  for (const FieldMappingEntry& entry : entries) {
    rows.append(QVariantMap{{QStringLiteral("key"), entry.key},
                            {QStringLiteral("field"), entry.field},
                            {QStringLiteral("enabled"), entry.enabled}});
  }
  return rows;
}

}  // namespace

// The dependencies are kept by reference, so they must outlive this state and any coroutine still
// running after it.
FileTransferScreenState::FileTransferScreenState(const FileTransferDependencies& deps)
    : ScreenState(deps.navigator, deps.languageState), deps_(deps), exports_(deps.clock) {
  // Not awaited: the task runs up to its first suspension inside this constructor and goes on
  // later by itself. loading_ starts as true and stays so until endLoading().
  loadConfiguration(this);
}

// An unset callback counts as signed out.
bool FileTransferScreenState::signedIn() const {
  return deps_.signedIn && deps_.signedIn();
}

// The keys are the names setField() accepts, plus "format". deviceKennfeld is not among them; it
// stays in the form without the page seeing it.
QVariantMap FileTransferScreenState::form() const {
  QVariantMap map;
  for (const auto& [name, member] : kTextFields)
    map.insert(QString::fromLatin1(name), form_.*member);
  // setField() ignores "format": the format changes through pickFormat(), which also sets the
  // fields the new format needs.
  map.insert(QStringLiteral("format"), kFileTransferFormats.stored(form_.format));
  map.insert(QStringLiteral("includeTirvaIdentifier"), form_.includeTirvaIdentifier);
  return map;
}

QVariantList FileTransferScreenState::gdtMappings() const {
  return mappingRows(form_.gdtMappings);
}

QVariantList FileTransferScreenState::recordMappings() const {
  return mappingRows(form_.recordMappings);
}

QVariantList FileTransferScreenState::spartenCodes() const {
  QVariantList rows;
  for (const SparteCode& sparte : form_.spartenCodes) {
    rows.append(
        QVariantMap{{QStringLiteral("key"), sparte.key}, {QStringLiteral("code"), sparte.code}});
  }
  return rows;
}

// There is no default branch, so a compiler that warns about unhandled enumerators can point here
// when a format is added.
QString FileTransferScreenState::formatDescription() const {
  switch (form_.format) {
    case FileTransferFormat::isynetDachau:
      return QStringLiteral(
          "Kalsten Praxis: GDT mit allen 13 Feldern, BDT ICD-Split (6001/6003/6004/6006)");
    case FileTransferFormat::tomedo:
      return QStringLiteral(
          "tomedo (zollsoft): festes Exportfile tir2pvs.gdt, FK 8402 = Geräte-Kennfeld (TIRVA), "
          "Empfehlung → 6334");
    case FileTransferFormat::gdt:
      return QStringLiteral("GDT 2.1 format for German medical data exchange");
    case FileTransferFormat::interarzt:
      return QStringLiteral("Interarzt GDT format with ICD/Diagnosetexte split");
    case FileTransferFormat::medisoftware:
      return QStringLiteral("Medisoftware XML format for EMR integration");
    case FileTransferFormat::pegamed:
      return QStringLiteral("PegaMed GDT format with Sparten-based field routing");
    case FileTransferFormat::s3:
      return QStringLiteral("S3 BDT format with full ICD code splitting (6001/6003/6004/6006)");
    case FileTransferFormat::dbi:
      return QStringLiteral("DBI BDT format with full ICD code splitting (6001/6003/6004/6006)");
    case FileTransferFormat::custom:
      // Has no description; the break leads to the empty string below.
      break;
  }
  return {};
}

QVariantMap FileTransferScreenState::testPatient() const {
  QVariantMap map;
  for (const auto& [name, member] : kTestFields)
    map.insert(QString::fromLatin1(name), testPatient_.*member);
  return map;
}

// The QPointer turns null when the dialog is destroyed, so the page gets null and not a dangling
// object.
QObject* FileTransferScreenState::backupChoice() const {
  return backupChoice_.data();
}

// Takes the dependencies and no guard, so that it can finish after the page has closed.
QCoro::Task<> FileTransferScreenState::reloadWatcher(const FileTransferDependencies& deps) {
  co_await reloadImportWatcherLogged(deps, kTag,
                                     QStringLiteral("GDT service reloaded successfully"),
                                     QStringLiteral("Error reloading GDT service: "));
}

QCoro::Task<bool> FileTransferScreenState::askConfirmation(Self self,
                                                           const ConfirmationRequest& request) {
  // `request` is read before the first suspension only.
  emit self->confirmationRequested(request.title, request.text, request.cancelLabel,
                                   request.confirmLabel);
  // The wait begins here, after the emit, so the page has to answer after its signal handler has
  // returned. The reply carries no id, which is why one question at a time is expected.
  const bool confirmed = co_await qCoro(self.get(), &FileTransferScreenState::confirmationAnswered);
  if (!self) co_return false;
  co_return confirmed;
}

// The one changed() publishes both the end of loading and the form values, since filling the form
// emits nothing itself.
void FileTransferScreenState::endLoading() {
  loading_ = false;
  emit changed();
}

// Also runs again after a preset or a cloud restore. Those runs do not set loading_ back to true;
// the page keeps showing the old form until endLoading() announces the new one.
QCoro::Task<> FileTransferScreenState::loadConfiguration(Self self) {
  // deps_ is itself a reference, so this names the outside object and not a member. It stays
  // usable when the state is gone.
  const FileTransferDependencies& deps = self->deps_;
  const std::optional<FileTransferConfiguration> config =
      co_await FileTransferConfiguration::load(deps.preferences);
  if (!self) co_return;
  self->configurationError_.clear();
  // No result does not say why. unreadableReason() separates a record that cannot be read, which
  // sets the page's error line, from one that is absent; both go on to the preset and the legacy
  // record.
  if (!config) {
    try {
      const std::optional<QString> unreadable =
          co_await FileTransferConfiguration::unreadableReason(deps.preferences);
      if (!self) co_return;
      if (unreadable)
        self->configurationError_ = QStringLiteral("Error loading configuration: ") + *unreadable;
    } catch (...) {
      if (!self) co_return;
      self->configurationError_ =
          QStringLiteral("Error loading configuration: ") + describeError(std::current_exception());
    }
  }
  if (config) {
    // Stored settings withdraw a preset offer left from an earlier load.
    self->pendingPreset_.reset();
    try {
      // A value of the wrong type stops the filling midway: fields read before it are kept, later
      // ones stay as they were, and the page still opens.
      self->form_.applyConfiguration(*config);
    } catch (...) {
      logWarning(kTag + QStringLiteral("Error reading stored settings: ") +
                 describeError(std::current_exception()));
    }
    self->endLoading();
    co_return;
  }
  // The fetch is optional, and a result of none leaves an earlier offer in place.
  if (deps.fetchPreset) {
    std::optional<Json> preset = co_await deps.fetchPreset();
    if (!self) co_return;
    if (preset) self->pendingPreset_ = std::move(preset);
  }
  std::optional<QString> legacyText;
  try {
    legacyText = co_await deps.preferences.getString(GDTConfiguration::kPreferenceKey);
    if (!self) co_return;
    // Without a legacy record the form stays as it is, which on the first load means its built-in
    // defaults.
    if (legacyText) {
      const GDTConfiguration legacy = GDTConfiguration::fromJson(
          config_json::decodeObjectText(legacyText->toUtf8(), QStringLiteral("The GDT record")));
      // Fills the form and writes nothing, so this path is taken again on the next load until a
      // configuration has been stored.
      self->form_.applyLegacy(legacy);
      logInfo(kTag + QStringLiteral("Migrated from old GDT configuration"));
    }
  } catch (...) {
    logWarning(kTag + QStringLiteral("Error loading old GDT config: ") +
               describeError(std::current_exception()));
  }
  // Reached after a failed legacy read too, so a bad old record does not leave the page loading.
  if (self) self->endLoading();
}

// Types are compared strictly and not converted: receiverGdtId given as the text "8315" is taken,
// while the number 8315 is dropped without a signal.
void FileTransferScreenState::setField(const QString& name, const QVariant& value) {
  if (name == QLatin1String("includeTirvaIdentifier")) {
    if (value.typeId() != QMetaType::Bool) return;
    form_.includeTirvaIdentifier = value.toBool();
    emit changed();
    return;
  }
  if (value.typeId() != QMetaType::QString) return;
  for (const auto& [field, member] : kTextFields) {
    if (name == QLatin1String(field)) {
      form_.*member = value.toString();
      emit changed();
      return;
    }
  }
}

// Null for an unknown family, which the callers treat as nothing to do. The pointer leads into
// form_, so it is for use within the call.
QList<FieldMappingEntry>* FileTransferScreenState::mappings(const QString& family) {
  if (family == QLatin1String("gdt")) return &form_.gdtMappings;
  if (family == QLatin1String("record")) return &form_.recordMappings;
  return nullptr;
}

void FileTransferScreenState::setMappingField(const QString& family, int row,
                                              const QString& field) {
  QList<FieldMappingEntry>* entries = mappings(family);
  // With seven rows, 0 to 6 pass while -1 and 7 are ignored. The text is not checked here, because
  // "63" must be allowed on the way to "6310"; runSave() refuses an incomplete number.
  if (!entries || row < 0 || row >= entries->size()) return;
  (*entries)[row].field = field;
  emit changed();
}

void FileTransferScreenState::setMappingEnabled(const QString& family, int row, bool enabled) {
  QList<FieldMappingEntry>* entries = mappings(family);
  if (!entries || row < 0 || row >= entries->size()) return;
  (*entries)[row].enabled = enabled;
  emit changed();
}

void FileTransferScreenState::setSparteCode(int row, const QString& code) {
  if (row < 0 || row >= form_.spartenCodes.size()) return;
  // Longer input is cut to its first three characters: "1234" becomes "123", while "12" stays.
  form_.spartenCodes[row].code = code.left(3);
  emit changed();
}

void FileTransferScreenState::setTestPatientField(const QString& name, const QString& value) {
  for (const auto& [field, member] : kTestFields) {
    if (name == QLatin1String(field)) {
      testPatient_.*member = value;
      emit changed();
      return;
    }
  }
}

// An unknown name leaves both the format and its fields untouched.
void FileTransferScreenState::pickFormat(const QString& format) {
  const std::optional<FileTransferFormat> picked = kFileTransferFormats.fromStored(format);
  if (!picked) return;
  form_.applyFormatDefaults(*picked);
  emit changed();
}

// A call during a running save is dropped, not queued.
void FileTransferScreenState::save() {
  if (!saving_) runSave(this);
}

QCoro::Task<> FileTransferScreenState::runSave(Self self) {
  const FileTransferDependencies& deps = self->deps_;
  const AppStrings texts = self->strings();
  // A snapshot: edits made while the save is suspended stay in the form but are not part of what
  // is stored.
  const FileTransferConfiguration config = self->form_.buildConfiguration();
  // A configuration the export would refuse is not stored as if it worked.
  if (const std::optional<QString> problem = exportReadinessProblem(config)) {
    // Returns before saving_ is set, so there is no flag to reset on this path.
    showConfigError(deps, texts, *problem);
    co_return;
  }
  self->saving_ = true;
  emit self->changed();
  try {
    co_await FileTransferConfiguration::save(deps.preferences, config);
    // The store has changed by now, so the backup and the watcher follow without asking the guard;
    // only updates of the page depend on it.
    if (deps.scheduleBackup) deps.scheduleBackup();
    if (self) self->configurationError_.clear();
    co_await reloadWatcher(deps);
    if (self) showConfigSaved(deps, texts);
  } catch (...) {
    if (self) showConfigError(deps, texts, std::current_exception());
  }
  if (!self) co_return;
  self->saving_ = false;
  emit self->changed();
}

// runApplyPreset() dereferences pendingPreset_ unchecked and relies on this test.
void FileTransferScreenState::applyPreset() {
  if (!applyingPreset_ && pendingPreset_) runApplyPreset(this);
}

QCoro::Task<> FileTransferScreenState::runApplyPreset(Self self) {
  const FileTransferDependencies& deps = self->deps_;
  // Copied, because `section` points into it and the member can be reset or replaced by a load.
  const Json preset = *self->pendingPreset_;
  self->applyingPreset_ = true;
  emit self->changed();
  try {
    // The settings sit under this key of the preset, not at its top level.
    const Json* section = config_json::find(preset, "fileTransferConfig");
    if (!section || !section->is_object()) {
      throw ConfigRestoreError(QStringLiteral("Preset is not a file transfer config"));
    }
    const FileTransferConfiguration config = FileTransferConfiguration::fromJson(*section);
    // Checked before the save, so a refused preset leaves the stored settings alone. The catch
    // keeps pendingPreset_, so the offer remains for another try.
    if (const std::optional<QString> problem = fileNamePartsProblem(config)) {
      throw ConfigRestoreError(*problem);
    }
    co_await FileTransferConfiguration::save(deps.preferences, config);
    if (deps.scheduleBackup) deps.scheduleBackup();
    // The watcher follows a stored preset as it follows a save.
    co_await reloadWatcher(deps);
  } catch (...) {
    if (!self) co_return;
    self->applyingPreset_ = false;
    emit self->changed();
    deps.toasts.showToast(
        QStringLiteral("error"),
        QStringLiteral("Übernahme fehlgeschlagen: ") + describeError(std::current_exception()),
        kPresetToastMs);
    co_return;
  }
  if (!self) co_return;
  self->pendingPreset_.reset();
  self->applyingPreset_ = false;
  emit self->changed();
  deps.toasts.showToast(QStringLiteral("success"), QStringLiteral("PVS-Einstellungen übernommen"),
                        kPresetToastMs);
  // The form still holds the values from before the preset; reading the store again brings it in
  // line.
  co_await loadConfiguration(self);
}

void FileTransferScreenState::testExport() {
  if (!testExporting_) runTestExport(this);
}

QCoro::Task<> FileTransferScreenState::runTestExport(Self self) {
  // A copy in the coroutine's own frame, so the export does not work on a member of a state that
  // may be destroyed meanwhile.
  DocumentationExportService exports = self->exports_;
  // Set before the question, so a second test export cannot start while the first still waits for
  // its answer.
  self->testExporting_ = true;
  emit self->changed();
  // The file lands where the practice system imports from: the user decides first.
  const ConfirmationRequest question{
      QStringLiteral("Write a test file?"),
      QStringLiteral("A test file of a made-up patient is written to the export folder. Your "
                     "practice system may import it; delete it there afterwards."),
      self->strings().tr(QStringLiteral("common.cancel")), QStringLiteral("Test Export")};
  const bool confirmed = co_await askConfirmation(self, question);
  if (!self) co_return;
  if (!confirmed) {
    self->testExporting_ = false;
    emit self->changed();
    co_return;
  }
  // Cleared after the yes only: cancelling keeps the result of the previous test on the page.
  self->testExportSuccess_.clear();
  self->testExportError_.clear();
  self->lastTestFilePath_.clear();
  emit self->changed();
  try {
    // Built from the form as it stands after the answer, so unsaved edits are tested and nothing
    // has to be stored first.
    const QString path =
        co_await writeTestExport(exports, self->form_.buildConfiguration(), self->testPatient_);
    if (!self) co_return;
    self->testExportSuccess_ = testExportSuccessText(path, QFileInfo(path).size());
    self->lastTestFilePath_ = path;
    logInfo(kTag + QStringLiteral("Test export written (") +
            QString::number(QFileInfo(path).size()) + QStringLiteral(" bytes)"));
  } catch (...) {
    if (!self) co_return;
    self->testExportError_ =
        QStringLiteral("Export failed: ") + describeError(std::current_exception());
  }
  self->testExporting_ = false;
  emit self->changed();
}

// Opens the folder typed in the form, which may differ from the stored one until a save.
void FileTransferScreenState::openExportFolder() {
  if (const std::optional<QString> failure = deps_.helperPrograms.openFolder(form_.exportFolder))
    logWarning(kTag + QStringLiteral("Export folder not shown: ") + *failure);
}

void FileTransferScreenState::openTestFile() {
  if (const std::optional<QString> failure = deps_.helperPrograms.openTextFile(lastTestFilePath_))
    logWarning(kTag + QStringLiteral("Test file not shown: ") + *failure);
}

void FileTransferScreenState::restoreFromCloud() {
  runRestoreFromCloud(this);
}

// The signal is what resumes askConfirmation(); with no question waiting, nothing in this class
// reacts to it.
void FileTransferScreenState::answerConfirmation(bool confirmed) {
  emit confirmationAnswered(confirmed);
}

QCoro::Task<> FileTransferScreenState::runRestoreFromCloud(Self self) {
  const FileTransferDependencies& deps = self->deps_;
  // The flow asks the page's guard before it calls back into the page.
  CloudRestorePage page;
  page.screen = self.get();
  page.chooseBackup = [self](QString type) {
    return chooseBackupIn(self->deps_.makeBackupChoice(type, self.get()), [self](QObject* dialog) {
      // The callback can arrive after the page has closed, hence its own test of the guard.
      if (!self.alive()) return;
      self->backupChoice_ = dialog;
      emit self->changed();
    });
  };
  // `request` is taken by value so that it lives in this coroutine's frame; askConfirmation()
  // receives it by reference.
  page.confirm = [self](ConfirmationRequest request) -> QCoro::Task<bool> {
    co_return co_await askConfirmation(self, request);
  };
  page.showProgress = [self] { emit self->progressShown(true); };
  page.hideProgress = [self] { emit self->progressShown(false); };
  page.showMessage = [&deps](QString text, int durationMs) {
    // The wording picks the toast's kind: "Restore failed: ..." is shown as an error, any other
    // text as a success. A changed prefix in the flow has to be changed here too.
    const bool failed = text.startsWith(QLatin1String("Restore failed"));
    deps.toasts.showToast(failed ? QStringLiteral("error") : QStringLiteral("success"), text,
                          durationMs);
  };
  page.reloadConfiguration = [self, &deps]() -> QCoro::Task<> {
    // The restored settings reach the watcher, and the form while it is shown.
    co_await reloadWatcher(deps);
    if (self) co_await loadConfiguration(self);
  };
  co_await deps.cloudRestore.restoreFileTransferFromCloud(std::move(page));
}

}  // namespace tirva
