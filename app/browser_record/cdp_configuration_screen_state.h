#pragma once

#include "app/config/cdp_automation_config.h"
#include "app/documentation/category_configuration_service.h"
#include "app/platform/base/json.h"
#include "app/ui/screen_state.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

namespace tirva {

struct BrowserRecordDependencies;
class CdpClient;
class CdpFiller;
class FieldPickerState;

// "/cdp/configuration": the address of the web record's tab, the discovery of its fields, the
// field of each documentation key and of the patient name, the write mode and the LibreOsteo
// preset. Nothing is stored before Save except the discovered fields.
class CdpConfigurationScreenState : public ScreenState {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(QString emrUrl READ emrUrl WRITE setEmrUrl NOTIFY changed)
  Q_PROPERTY(bool isConnecting READ isConnecting NOTIFY changed)
  Q_PROPERTY(bool isConnected READ isConnected NOTIFY changed)
  Q_PROPERTY(bool isScraping READ isScraping NOTIFY changed)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
  Q_PROPERTY(bool libreOsteoDetected READ libreOsteoDetected NOTIFY changed)
  Q_PROPERTY(QString selectedPreset READ selectedPreset NOTIFY changed)
  Q_PROPERTY(QString writeMode READ writeMode WRITE setWriteMode NOTIFY changed)
  Q_PROPERTY(bool fillAllTabs READ fillAllTabs WRITE setFillAllTabs NOTIFY changed)
  Q_PROPERTY(QString patientNameSeparator READ patientNameSeparator WRITE setPatientNameSeparator
                 NOTIFY changed)
  // {"key", "name", "set", "description"} per mapping key, in order.
  Q_PROPERTY(QVariantList mappingRows READ mappingRows NOTIFY changed)
  // {"set", "description"} per patient-name slot.
  Q_PROPERTY(QVariantList nameSlots READ nameSlots NOTIFY changed)
  Q_PROPERTY(QString namePreview READ namePreview NOTIFY changed)
  Q_PROPERTY(QString mappedSummary READ mappedSummary NOTIFY changed)
  Q_PROPERTY(int scrapedCount READ scrapedCount NOTIFY changed)

public:
  static constexpr std::chrono::milliseconds kAutoConnectDelay{500};
  static inline const QString kDevToolsMissing = QStringLiteral(
      "Chrome DevTools Protocol not available. Make sure Edge/Chrome is running with "
      "--remote-debugging-port=9222");

  explicit CdpConfigurationScreenState(const BrowserRecordDependencies& deps);
  ~CdpConfigurationScreenState() override;

  bool loading() const { return loading_; }
  QString emrUrl() const { return emrUrl_; }
  void setEmrUrl(const QString& url);
  bool isConnecting() const { return isConnecting_; }
  bool isConnected() const { return isConnected_; }
  bool isScraping() const { return isScraping_; }
  QString errorMessage() const { return errorMessage_.value_or(QString()); }
  bool libreOsteoDetected() const { return libreOsteoDetected_; }
  QString selectedPreset() const;
  QString writeMode() const;
  void setWriteMode(const QString& mode);
  bool fillAllTabs() const { return fillAllTabs_; }
  void setFillAllTabs(bool on);
  QString patientNameSeparator() const { return separator_; }
  void setPatientNameSeparator(const QString& separator);
  QVariantList mappingRows() const;
  QVariantList nameSlots() const;
  QString namePreview() const;
  // "Mapped Fields: n / total": set mappings, plus one for a set name slot.
  QString mappedSummary() const;
  int scrapedCount() const { return static_cast<int>(scrapedFields_.size()); }

  Q_INVOKABLE void connectAndCheck();
  Q_INVOKABLE void discoverFields();
  // "custom" or "libreOsteo".
  Q_INVOKABLE void applyPresetSelection(const QString& preset);
  Q_INVOKABLE void clearMapping(const QString& key);
  Q_INVOKABLE void addNameSlot();
  Q_INVOKABLE void removeNameSlot(int index);
  Q_INVOKABLE void clearNameSlot(int index);
  // The picker of a mapping or a slot; its choice is stored here and `pickerFinished` follows.
  Q_INVOKABLE QObject* openMappingPicker(const QString& key);
  Q_INVOKABLE QObject* openSlotPicker(int index);
  Q_INVOKABLE void saveConfiguration();
  Q_INVOKABLE void openTestScreen();
  // Puts a field's positional selector on the clipboard, with the toast saying so.
  Q_INVOKABLE void copySelector(const QString& selector);

  using Self = StateGuard<CdpConfigurationScreenState>;

  static QCoro::Task<> loadConfiguration(Self self);
  static QCoro::Task<> runConnect(Self self);
  static QCoro::Task<> runDiscovery(Self self);
  // Stores what the page shows now, also when it closes before the writes are done.
  static QCoro::Task<> runSave(Self self);

  const std::vector<std::pair<QString, std::optional<QString>>>& fieldMappings() const {
    return mappings_;
  }
  const QList<std::optional<QString>>& patientNameSelectors() const { return nameSelectors_; }

signals:
  void changed();
  void pickerFinished();

protected:
  void disposeState() override;

private:
  std::optional<QString>* mappingOf(const QString& key);
  FieldPickerState* makePicker(QString title, std::optional<QString> current,
                               std::function<void(std::optional<QString>)> apply);
  void toast(const QString& kind, const QString& text, int durationMs);

  const BrowserRecordDependencies& deps_;
  std::optional<CategoryList> categories_;
  std::shared_ptr<CdpClient> client_;
  std::shared_ptr<CdpFiller> filler_;
  bool loading_ = true;
  QString emrUrl_;
  bool isConnecting_ = false;
  bool isConnected_ = false;
  bool isScraping_ = false;
  std::optional<QString> errorMessage_;
  bool libreOsteoDetected_ = false;
  CDPPreset preset_ = CDPPreset::custom;
  CDPWriteMode writeMode_ = CDPWriteMode::append;
  bool fillAllTabs_ = true;
  std::vector<std::pair<QString, std::optional<QString>>> mappings_;
  QList<std::optional<QString>> nameSelectors_{std::nullopt};
  QString separator_ = QStringLiteral(" ");
  QList<Json> scrapedFields_;
  QPointer<FieldPickerState> picker_;
};

}  // namespace tirva
