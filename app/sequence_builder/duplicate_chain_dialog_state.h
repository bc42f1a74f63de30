#pragma once

#include "app/automation/sequence_action.h"
#include "app/sequence_builder/chain_duplication.h"
#include "app/ui/dialog_outcome.h"

#include <QObject>
#include <QVariantList>

namespace tirva {

class ToastSink;

// The choice of the duplicate-chain dialog: whole chains or single actions, the number of
// copies, and replacement texts and skip expressions that every copy receives. Opens with every
// chain selected.
class DuplicateChainDialogState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool chainsMode READ chainsMode WRITE setMode NOTIFY changed)
  Q_PROPERTY(int copyCount READ copyCount WRITE setCopyCount NOTIFY changed)
  // {title, selected, actions: [description]} per chain.
  Q_PROPERTY(QVariantList chains READ chains NOTIFY changed)
  // {index, description, separator, selected, paste, skip, text, skipExpression} per action.
  Q_PROPERTY(QVariantList actions READ actionRows NOTIFY changed)
  Q_PROPERTY(bool allSelected READ allSelected NOTIFY changed)
  Q_PROPERTY(QString countText READ countText NOTIFY changed)
  Q_PROPERTY(QString validationMessage READ validationMessage NOTIFY changed)
  Q_PROPERTY(bool canDuplicate READ canDuplicate NOTIFY changed)

public:
  DuplicateChainDialogState(QList<SequenceAction> actions, ToastSink& toasts,
                            QObject* parent = nullptr);

  bool chainsMode() const { return chainsMode_; }
  int copyCount() const { return copyCount_; }
  QVariantList chains() const;
  QVariantList actionRows() const;
  bool allSelected() const;
  QString countText() const;
  QString validationMessage() const;
  bool canDuplicate() const;

  void setMode(bool chainsMode);
  void setCopyCount(int count);
  Q_INVOKABLE void setActionSelected(int index, bool selected);
  Q_INVOKABLE void setChainSelected(int chain, bool selected);
  Q_INVOKABLE void toggleSelectAll();
  Q_INVOKABLE void setTextOverride(int index, const QString& text);
  Q_INVOKABLE void setSkipOverride(int index, const QString& expression);
  // Closes with the request, or shows why not and stays open.
  Q_INVOKABLE void confirm();
  Q_INVOKABLE void dismiss() { outcome_.close(std::nullopt); }

  QCoro::Task<std::optional<DuplicateChainRequest>> result() { return outcome_.result(); }
  std::optional<DuplicateChainRequest> buildRequest() const;

signals:
  void changed();
  // The request was accepted; the dialog closes.
  void closed();

private:
  void recomputeGroupSelection();
  void dropOverrides(qsizetype index);
  QList<qsizetype> selectedIndices() const;
  bool qualifies(qsizetype index) const;

  QList<SequenceAction> actions_;
  ToastSink& toasts_;
  QList<QList<qsizetype>> chainIndices_;
  QList<bool> selectedActions_;
  QList<bool> selectedChains_;
  bool chainsMode_ = true;
  int copyCount_ = 1;
  QMap<qsizetype, QString> textOverrides_;
  QMap<qsizetype, QString> skipOverrides_;
  DialogOutcome<DuplicateChainRequest> outcome_;
};

// What the dialog calls an action type ("Paste to Target (Simple)"); the type itself otherwise.
QString actionTypeLabel(const QString& type);
// The label with the action's text, search text, milliseconds or time-out.
QString describeAction(const SequenceAction& action);
// "Single action: clickTarget", "3 actions: clickTarget → delay".
QString describeChain(const QList<SequenceAction>& actions, const QList<qsizetype>& chain);

}  // namespace tirva
