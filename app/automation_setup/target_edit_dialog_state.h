#pragma once

#include "app/automation_setup/target_check.h"

#include <QObject>
#include <QVariant>

#include <functional>

namespace tirva {

// The edit dialog of one target: its coordinates, handle, automation id and method as the
// user edits them, and the result of a validation run against the practice-system window.
// Nothing is stored here; "Save Changes" hands the edit to the page.
class TargetEditDialogState : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString xText MEMBER xText_ NOTIFY changed)
  Q_PROPERTY(QString yText MEMBER yText_ NOTIFY changed)
  Q_PROPERTY(QString hwndText MEMBER hwndText_ NOTIFY changed)
  Q_PROPERTY(QString automationId MEMBER automationId_ NOTIFY changed)
  Q_PROPERTY(int method READ method WRITE setMethod NOTIFY changed)
  Q_PROPERTY(QVariant treePath READ treePath CONSTANT)
  Q_PROPERTY(QString resultLine READ resultLine NOTIFY changed)
  Q_PROPERTY(QString details READ details NOTIFY changed)
  Q_PROPERTY(bool validating READ validating NOTIFY changed)

public:
  using Validate = std::function<ValidationOutcome(const TargetEdit& edit)>;

  TargetEditDialogState(QString name, const Json& nativeTarget, Validate validate,
                        QObject* parent = nullptr);

  QString title() const { return QStringLiteral("Edit ") + name_; }
  int method() const { return method_; }
  // 4 (the removed browser method) stays only while no other method is chosen.
  void setMethod(int method);
  QVariant treePath() const { return treePath_; }
  const QString& resultLine() const { return outcome_.result; }
  const QString& details() const { return outcome_.details; }
  bool validating() const { return validating_; }

  Q_INVOKABLE void validate();
  // Closes with the edit, or answers false and shows why when a number does not parse.
  Q_INVOKABLE bool save();
  Q_INVOKABLE void reRecord();
  Q_INVOKABLE void cancel();

signals:
  void changed();
  void saved(const TargetEdit& edit);
  void invalidNumbers();
  void reRecordRequested();
  void closed();

private:
  QString name_;
  QString xText_;
  QString yText_;
  QString hwndText_;
  QString automationId_;
  int method_ = 0;
  QVariant treePath_;
  Validate validate_;
  ValidationOutcome outcome_;
  bool validating_ = false;
};

}  // namespace tirva
