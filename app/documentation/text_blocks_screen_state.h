#pragma once

#include "app/documentation/user_snippet.h"
#include "app/documentation/user_snippet_repository.h"
#include "app/ui/screen_state.h"

#include <QString>
#include <QVariantList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class DocumentationServices;
class MessageBarState;

// The text-block settings screen ("/settings/textbausteine"): the two switches that let the
// normal-findings and quick templates act as text blocks, the user's own blocks with their
// enable switches, and the editor of one block. Every write of a block is followed by a full
// reload; the two switches change at once and go back when storing fails.
class TextBlocksScreenState : public ScreenState {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool useNormalFindings READ useNormalFindings NOTIFY changed)
  Q_PROPERTY(bool useQuickTemplates READ useQuickTemplates NOTIFY changed)
  Q_PROPERTY(QString hotkeyLabel READ hotkeyLabel NOTIFY changed)
  Q_PROPERTY(bool holdToTalk READ holdToTalk NOTIFY changed)
  Q_PROPERTY(int blockCount READ blockCount NOTIFY blocksChanged)
  // The blocks the filter lets through: {"id", "name", "preview", "enabled"}.
  Q_PROPERTY(QVariantList blocks READ filteredBlocks NOTIFY blocksChanged)
  Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY blocksChanged)
  Q_PROPERTY(bool creating READ creating NOTIFY editorChanged)
  Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY editorChanged)
  Q_PROPERTY(qint64 selectedId READ selectedId NOTIFY editorChanged)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY editorChanged)
  Q_PROPERTY(QString body READ body WRITE setBody NOTIFY editorChanged)
  Q_PROPERTY(bool editorEnabled READ editorEnabled WRITE setEditorEnabled NOTIFY editorChanged)
  Q_PROPERTY(bool canSave READ canSave NOTIFY editorChanged)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)
  Q_PROPERTY(QObject* messageBar READ messageBarObject CONSTANT)

public:
  static constexpr int kMessageDurationMs = 2000;
  // From this many blocks on the list has a search box.
  static constexpr int kSearchFrom = 6;

  explicit TextBlocksScreenState(DocumentationServices& services);
  ~TextBlocksScreenState() override;

  bool loading() const { return loading_; }
  bool useNormalFindings() const { return switches_.useNormalFindings; }
  bool useQuickTemplates() const { return switches_.useQuickTemplates; }
  const QString& hotkeyLabel() const { return hotkeyLabel_; }
  bool holdToTalk() const { return holdToTalk_; }
  int blockCount() const { return static_cast<int>(blocks_.size()); }
  QVariantList filteredBlocks() const;
  const QString& filter() const { return filter_; }
  void setFilter(const QString& filter);
  bool creating() const { return creating_; }
  bool hasSelection() const { return selectedId_.has_value(); }
  qint64 selectedId() const { return selectedId_.value_or(0); }
  const QString& name() const { return name_; }
  void setName(const QString& name);
  const QString& body() const { return body_; }
  void setBody(const QString& body);
  bool editorEnabled() const { return editorEnabled_; }
  void setEditorEnabled(bool enabled);
  bool canSave() const;
  bool saving() const { return saving_; }

  Q_INVOKABLE void load();
  Q_INVOKABLE void setNormalFindingsBlocks(bool value);
  Q_INVOKABLE void setQuickTemplateBlocks(bool value);
  Q_INVOKABLE void setSnippetEnabled(qint64 id, bool value);
  Q_INVOKABLE void openEditor(qint64 id);
  Q_INVOKABLE void startNew();
  Q_INVOKABLE void closeEditor();
  Q_INVOKABLE void saveSnippet();
  // Runs after the user confirmed the deletion of the selected block.
  Q_INVOKABLE void deleteSnippet();
  void showMessage(const QString& text, bool isError = false);

signals:
  void changed();
  void blocksChanged();
  void editorChanged();

private:
  QObject* messageBarObject() const;
  const UserSnippet* findBlock(qint64 id) const;
  void openBlock(const UserSnippet& block);
  using Self = StateGuard<TextBlocksScreenState>;
  static QCoro::Task<> runLoad(Self self);
  static QCoro::Task<> runSaveSwitch(Self self, TextBlockSwitch which, bool value);
  static QCoro::Task<> runSetSnippetEnabled(Self self, qint64 id, bool value);
  static QCoro::Task<> runSave(Self self, std::optional<qint64> selected, QString name,
                               QString body, bool enabled);
  static QCoro::Task<> runDelete(Self self, qint64 id);
  void showSaveError();

  DocumentationServices& services_;
  MessageBarState* messageBar_;
  bool loading_ = true;
  TextBlockSwitches switches_;
  QString hotkeyLabel_ = QStringLiteral("...");
  bool holdToTalk_ = true;
  UserSnippetList blocks_;
  QString filter_;
  bool creating_ = false;
  std::optional<qint64> selectedId_;
  QString name_;
  QString body_;
  bool editorEnabled_ = true;
  bool saving_ = false;
  quint64 loadGeneration_ = 0;  // only the newest load stores what it read
};

}  // namespace tirva
