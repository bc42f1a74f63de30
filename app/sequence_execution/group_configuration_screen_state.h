#pragma once

#include "app/sequence_execution/group_configuration_arguments.h"
#include "app/sequence_execution/group_configuration_model.h"
#include "app/sequence_execution/sequence_execution_services.h"
#include "app/ui/screen_state.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

namespace tirva {

// "/automatisierung/group-configuration": per group of the handed sequence, how it is sent
// ("none", split into pieces, once per JSON key) and when it is skipped. The choices are
// checked, saved with the sequence and handed to the opener.
class GroupConfigurationScreenState : public ScreenState {
  Q_OBJECT
  // One map per group: "index", "actionCount", "summary", "executionType", "maxLength",
  // "removePlusSigns", "extractIcdCodesOnly", "albisIcdFormat", "skipExpression".
  Q_PROPERTY(QVariantList groups READ groupRows NOTIFY changed)
  Q_PROPERTY(QStringList placeholderChoices READ placeholderChoices CONSTANT)

public:
  static constexpr int kValidationToastMs = 5000;
  static constexpr int kSavedToastMs = 1000;
  static constexpr int kSaveErrorToastMs = 3000;

  GroupConfigurationScreenState(SequenceExecutionServices& services,
                                GroupConfigurationInputs inputs);

  const GroupConfigurationModel& model() const { return model_; }
  QVariantList groupRows() const;
  QStringList placeholderChoices() const { return skipPlaceholderChoices(); }

  // Reads the stored settings of these groups; a failure keeps the defaults.
  using Self = StateGuard<GroupConfigurationScreenState>;
  static QCoro::Task<> loadStored(Self self);

  Q_INVOKABLE void setExecutionType(int index, const QString& type);
  // A text that is not a whole number leaves the length as it was.
  Q_INVOKABLE void setMaxLengthText(int index, const QString& text);
  // "removePlusSigns" and "extractIcdCodesOnly" exclude each other when ticked.
  Q_INVOKABLE void setFlag(int index, const QString& flag, bool value);
  Q_INVOKABLE void setSkipExpression(int index, const QString& text);
  // The new text and caret ("text", "cursor") after inserting the placeholder.
  Q_INVOKABLE QVariantMap insertPlaceholder(int index, const QString& text, int base, int extent,
                                            const QString& placeholder);

  static QCoro::Task<bool> validateAndSave(Self self, bool showSuccess = true);
  Q_INVOKABLE void backToAutomation();
  Q_INVOKABLE void backToSequenceBuilder();
  Q_INVOKABLE void cancel();
  Q_INVOKABLE void next();

signals:
  void changed();

private:
  static QCoro::Task<> saveThenReturn(Self self);
  static QCoro::Task<> saveThenComplete(Self self);
  void complete(std::optional<GroupExecutionConfig> config);
  bool validIndex(int index) const { return index >= 0 && index < model_.groups().size(); }

  SequenceExecutionServices& services_;
  QList<SequenceAction> sequence_;
  GroupConfigurationCallback onComplete_;
  GroupConfigurationCallback onReturn_;
  GroupConfigurationModel model_;
};

}  // namespace tirva
