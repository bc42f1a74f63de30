#pragma once

#include "app/backup/cloud_restore_flow.h"
#include "app/filetransfer/file_transfer_form.h"
#include "app/filetransfer/test_export.h"
#include "app/transfer/documentation_export_service.h"
#include "app/ui/screen_state.h"

#include <QVariantList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

namespace tirva {

struct FileTransferDependencies;

// "/file-transfer/configuration": the file format, folders, names, encoding and format
// settings of the file exchange, with the practice-system preset, the test export and the
// cloud restore. Nothing is stored before Save (or the preset's button).
class FileTransferScreenState : public ScreenState {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)
  Q_PROPERTY(bool applyingPreset READ applyingPreset NOTIFY changed)
  Q_PROPERTY(bool testExporting READ testExporting NOTIFY changed)
  Q_PROPERTY(bool hasPreset READ hasPreset NOTIFY changed)
  Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
  // Every scalar field of the form by its name; "format" as its stored name.
  Q_PROPERTY(QVariantMap form READ form NOTIFY changed)
  // {"key", "field", "enabled"} per row.
  Q_PROPERTY(QVariantList gdtMappings READ gdtMappings NOTIFY changed)
  Q_PROPERTY(QVariantList recordMappings READ recordMappings NOTIFY changed)
  // {"key", "code"} per row.
  Q_PROPERTY(QVariantList spartenCodes READ spartenCodes NOTIFY changed)
  Q_PROPERTY(QString importPattern READ importPattern NOTIFY changed)
  Q_PROPERTY(QString fileNamePreview READ fileNamePreview NOTIFY changed)
  Q_PROPERTY(QString formatDescription READ formatDescription NOTIFY changed)
  Q_PROPERTY(QVariantMap testPatient READ testPatient NOTIFY changed)
  Q_PROPERTY(QString testExportSuccess READ testExportSuccess NOTIFY changed)
  Q_PROPERTY(QString testExportError READ testExportError NOTIFY changed)
  Q_PROPERTY(QObject* backupChoice READ backupChoice NOTIFY changed)
  // The page's error line: the stored settings cannot be read (the import and the sends are off
  // until they are saved again); empty otherwise.
  Q_PROPERTY(QString configurationError READ configurationError NOTIFY changed)

public:
  static constexpr int kPresetToastMs = 4000;

  explicit FileTransferScreenState(const FileTransferDependencies& deps);

  bool loading() const { return loading_; }
  bool saving() const { return saving_; }
  bool applyingPreset() const { return applyingPreset_; }
  bool testExporting() const { return testExporting_; }
  bool hasPreset() const { return pendingPreset_.has_value(); }
  bool signedIn() const;
  QVariantMap form() const;
  QVariantList gdtMappings() const;
  QVariantList recordMappings() const;
  QVariantList spartenCodes() const;
  QString importPattern() const { return form_.importPattern(); }
  QString fileNamePreview() const { return form_.fileNamePreview(); }
  QString formatDescription() const;
  QVariantMap testPatient() const;
  const QString& testExportSuccess() const { return testExportSuccess_; }
  const QString& testExportError() const { return testExportError_; }
  const QString& lastTestFilePath() const { return lastTestFilePath_; }
  QObject* backupChoice() const;
  const QString& configurationError() const { return configurationError_; }
  const FileTransferForm& formState() const { return form_; }

  using Self = StateGuard<FileTransferScreenState>;

  // Fills the form: the stored configuration, else the preset offer and the legacy record.
  static QCoro::Task<> loadConfiguration(Self self);
  // What was stored gets its backup and the watcher's reload also when the page closes first.
  static QCoro::Task<> runSave(Self self);
  static QCoro::Task<> runApplyPreset(Self self);
  static QCoro::Task<> runTestExport(Self self);
  static QCoro::Task<> runRestoreFromCloud(Self self);

  // A scalar field of `form` by name; unknown names and wrong types change nothing.
  Q_INVOKABLE void setField(const QString& name, const QVariant& value);
  // `family` "gdt" or "record".
  Q_INVOKABLE void setMappingField(const QString& family, int row, const QString& field);
  Q_INVOKABLE void setMappingEnabled(const QString& family, int row, bool enabled);
  Q_INVOKABLE void setSparteCode(int row, const QString& code);
  Q_INVOKABLE void setTestPatientField(const QString& name, const QString& value);
  // The user picked a format segment: sets it and that format's fields.
  Q_INVOKABLE void pickFormat(const QString& format);
  Q_INVOKABLE void save();
  Q_INVOKABLE void applyPreset();
  Q_INVOKABLE void testExport();
  Q_INVOKABLE void openExportFolder();
  Q_INVOKABLE void openTestFile();
  Q_INVOKABLE void restoreFromCloud();
  // The page's answer to `confirmationRequested`.
  Q_INVOKABLE void answerConfirmation(bool confirmed);

signals:
  void changed();
  void confirmationRequested(const QString& title, const QString& text, const QString& cancel,
                             const QString& confirm);
  void confirmationAnswered(bool confirmed);
  void progressShown(bool shown);

private:
  QList<FieldMappingEntry>* mappings(const QString& family);
  void endLoading();
  // Restarts the import watcher with the stored settings; a failure is logged only.
  static QCoro::Task<> reloadWatcher(const FileTransferDependencies& deps);
  // Asks the page (`confirmationRequested`) and answers its reply, false once it is gone.
  static QCoro::Task<bool> askConfirmation(Self self, const ConfirmationRequest& request);

  const FileTransferDependencies& deps_;
  DocumentationExportService exports_;
  FileTransferForm form_;
  TestExportPatient testPatient_;
  std::optional<Json> pendingPreset_;
  QPointer<QObject> backupChoice_;
  bool loading_ = true;
  bool saving_ = false;
  bool applyingPreset_ = false;
  bool testExporting_ = false;
  QString testExportSuccess_;
  QString testExportError_;
  QString lastTestFilePath_;
  QString configurationError_;
};

}  // namespace tirva
