#pragma once

#include "app/automation/sequence_action.h"
#include "app/sequence_editor/action_targets.h"
#include "app/sequence_editor/preprocessing_panel_state.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace tirva {

// The inputs of the action editor dialog for one new or edited action: type, target, the
// type's parameters, the skip condition and the transformation. It never raises on invalid
// input: `formValid` stays false and the field checks say why. `save` ends it with the built
// action, `cancel` without one.
class ActionEditorState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool editing READ editing CONSTANT)
  Q_PROPERTY(int index READ index CONSTANT)
  Q_PROPERTY(QStringList actionTypeNames READ actionTypeNames CONSTANT)
  Q_PROPERTY(QStringList keyLabels READ keyLabels CONSTANT)
  // -1 while no type is chosen.
  Q_PROPERTY(int typeIndex READ typeIndex WRITE chooseTypeIndex NOTIFY typeChanged)
  Q_PROPERTY(bool requiresTarget READ requiresTarget NOTIFY typeChanged)
  // {key, kind ("key", "number" or "text"), label, suffix, multiLine, placeholderMenu} per
  // parameter of the chosen type, in input order; rebuilt only when the type changes.
  Q_PROPERTY(QVariantList parameterFields READ parameterFields NOTIFY typeChanged)
  Q_PROPERTY(bool targetsLoading READ targetsLoading NOTIFY targetsChanged)
  Q_PROPERTY(QStringList targetNames READ targetNames NOTIFY targetsChanged)
  Q_PROPERTY(int targetIndex READ targetIndex WRITE chooseTargetIndex NOTIFY inputsChanged)
  Q_PROPERTY(bool skipEnabled READ skipEnabled WRITE setSkipEnabled NOTIFY inputsChanged)
  Q_PROPERTY(
      QString skipExpression READ skipExpression WRITE setSkipExpression NOTIFY inputsChanged)
  Q_PROPERTY(QString skipExpressionError READ skipExpressionError NOTIFY inputsChanged)
  Q_PROPERTY(tirva::PreprocessingPanelState* preprocessing READ preprocessing CONSTANT)
  Q_PROPERTY(bool formValid READ isFormValid NOTIFY inputsChanged)
  // Counts every change, so that QML bindings over the invokable readers follow them.
  Q_PROPERTY(int revision READ revision NOTIFY inputsChanged)

public:
  // `action`: the action to edit, or none to add one. `targets`: the recorded targets, or none
  // while they still load (`setTargets` ends the loading). `index` is handed back with the result.
  ActionEditorState(std::optional<SequenceAction> action,
                    std::optional<QList<ActionTargetChoice>> targets, int index,
                    QObject* parent = nullptr);

  bool editing() const { return editing_; }
  int index() const { return index_; }
  QStringList actionTypeNames() const;
  QStringList keyLabels() const;
  int typeIndex() const;
  QString selectedActionType() const { return type_; }
  bool requiresTarget() const;
  QVariantList parameterFields() const;
  bool targetsLoading() const { return !targets_; }
  QStringList targetNames() const;
  int targetIndex() const;
  std::optional<QString> selectedTargetId() const { return targetId_; }
  bool skipEnabled() const { return skipEnabled_; }
  QString skipExpression() const { return skipExpression_; }
  QString skipExpressionError() const { return skipExpressionError_.value_or(QString()); }
  PreprocessingPanelState* preprocessing() const { return panel_; }
  int revision() const { return revision_; }

  void setTargets(QList<ActionTargetChoice> targets);
  void chooseType(const QString& type);
  void chooseTypeIndex(int index);
  void chooseTargetIndex(int index);
  void setSkipEnabled(bool enabled);
  void setSkipExpression(const QString& expression);

  Q_INVOKABLE QString textOf(const QString& key) const;
  Q_INVOKABLE void setText(const QString& key, const QString& text);
  // The number field's starting text: the stored value, else 0.
  Q_INVOKABLE QString numberTextOf(const QString& key) const;
  // Digits that parse replace the stored value; any other text keeps it (and fails its check).
  Q_INVOKABLE void setNumberText(const QString& key, const QString& text);
  // -1 when the stored key code is none or not offered.
  Q_INVOKABLE int keyIndex() const;
  Q_INVOKABLE void chooseKeyIndex(int index);
  // The message under an input ("" when it passes): "type", "target", "vkCode", or a parameter
  // key (a number field is checked on the text it shows, `shownText`).
  Q_INVOKABLE QString fieldError(const QString& key, const QString& shownText = {}) const;
  Q_INVOKABLE void textFieldFocused() const;

  // Whether every input the chosen type needs is there: the save button follows it.
  bool isFormValid() const { return formValid_; }
  // The problems of the action as it would be saved.
  Q_INVOKABLE QStringList validationErrors() const;
  SequenceAction buildAction() const;
  // The text the transformation preview stands for.
  QString previewSampleContent() const;

  // Emits `saved` with the built action; does nothing while the form is not valid.
  Q_INVOKABLE void save();
  Q_INVOKABLE void cancel();

signals:
  void typeChanged();
  void targetsChanged();
  void inputsChanged();
  void saved(const tirva::SequenceAction& action, int index);
  // The action as its stored JSON, for QML.
  void savedAsJson(const QVariantMap& action, int index);
  void cancelled();

private:
  bool checkForm() const;
  void changed();

  bool editing_;
  int index_;
  QString type_;
  std::optional<QString> targetId_;
  std::optional<QList<ActionTargetChoice>> targets_;
  QList<QPair<QString, QString>> texts_;   // in creation order
  QList<QPair<QString, qint64>> numbers_;  // in insertion order
  bool skipEnabled_ = false;
  QString skipExpression_;
  std::optional<QString> skipExpressionError_;
  std::optional<PreprocessingConfig> preprocessingConfig_;
  PreprocessingPanelState* panel_;
  bool formValid_ = false;
  int revision_ = 0;
};

}  // namespace tirva
