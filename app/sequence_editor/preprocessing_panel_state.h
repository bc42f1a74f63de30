#pragma once

#include "app/automation/preprocessing_config.h"

#include <QObject>
#include <QString>

#include <optional>

namespace tirva {

// The transformation of one action in the action editor: type, its fields and the ICD suffix
// mode, checked against a sample of the action's content, with a preview of the transformed
// sample. After every change it reports the configuration the action should carry, or none
// (`reported`); nothing is checked or reported at the start.
class PreprocessingPanelState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
  // "", "newline_replacement" or "join_json_keys".
  Q_PROPERTY(QString transformationType READ transformationType WRITE chooseType NOTIFY changed)
  // "none", "addPlus" or "strip".
  Q_PROPERTY(QString icdSuffixMode READ icdSuffixMode WRITE chooseIcdSuffixMode NOTIFY changed)
  Q_PROPERTY(QString replacementText READ replacementText WRITE setReplacementText NOTIFY changed)
  Q_PROPERTY(QString delimiter READ delimiter WRITE setDelimiter NOTIFY changed)
  Q_PROPERTY(QString prefix READ prefix WRITE setPrefix NOTIFY changed)
  Q_PROPERTY(QString suffix READ suffix WRITE setSuffix NOTIFY changed)
  Q_PROPERTY(QString compatibilityError READ compatibilityError NOTIFY changed)
  Q_PROPERTY(QString validationError READ validationError NOTIFY changed)
  Q_PROPERTY(QString warning READ warning NOTIFY changed)
  // The field checks the editor's form uses ("" when satisfied).
  Q_PROPERTY(QString typeFieldError READ typeFieldError NOTIFY changed)
  Q_PROPERTY(QString replacementFieldError READ replacementFieldError NOTIFY changed)
  Q_PROPERTY(bool previewShown READ previewShown NOTIFY changed)
  Q_PROPERTY(QString previewText READ previewText NOTIFY changed)

public:
  PreprocessingPanelState(std::optional<PreprocessingConfig> configuration, QString sampleContent,
                          QObject* parent = nullptr);

  bool enabled() const { return enabled_; }
  QString transformationType() const { return type_; }
  QString icdSuffixMode() const;
  QString replacementText() const { return replacementText_; }
  QString delimiter() const { return delimiter_; }
  QString prefix() const { return prefix_; }
  QString suffix() const { return suffix_; }
  QString compatibilityError() const { return compatibilityError_.value_or(QString()); }
  QString validationError() const { return validationError_.value_or(QString()); }
  QString warning() const { return warning_.value_or(QString()); }
  QString typeFieldError() const;
  QString replacementFieldError() const;
  bool previewShown() const;
  QString previewText() const;
  // Both field checks pass.
  bool fieldsValid() const;

  void setEnabled(bool enabled);
  void chooseType(const QString& type);
  void chooseIcdSuffixMode(const QString& mode);
  void setReplacementText(const QString& text) { changeField(replacementText_, text); }
  void setDelimiter(const QString& text) { changeField(delimiter_, text); }
  void setPrefix(const QString& text) { changeField(prefix_, text); }
  void setSuffix(const QString& text) { changeField(suffix_, text); }
  // The action's content changed; re-checked on the next turn of the event loop, once the
  // editor has been redrawn, and only while the panel still exists.
  void setSampleContent(const QString& sample);

  // The configuration built from the fields, whether or not it passes the checks.
  std::optional<PreprocessingConfig> buildConfig() const;
  // The last configuration reported (only meaningful once `reported` was emitted).
  const std::optional<PreprocessingConfig>& lastReported() const { return lastReported_; }

signals:
  void changed();
  void reported();

private:
  void changeField(QString& field, const QString& text);
  void afterParameterChange();
  void clearFields();
  void recheckCompatibility(const QString& logPrefix);
  void validateCurrentConfiguration();
  void emitConfig();
  void report(std::optional<PreprocessingConfig> configuration);

  bool enabled_ = false;
  QString type_;
  IcdSuffixMode suffixMode_ = IcdSuffixMode::none;
  QString replacementText_, delimiter_, prefix_, suffix_;
  QString sample_;
  std::optional<QString> compatibilityError_, validationError_, warning_;
  std::optional<PreprocessingConfig> lastReported_;
};

}  // namespace tirva
