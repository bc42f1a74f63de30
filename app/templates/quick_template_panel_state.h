#pragma once

#include "app/platform/base/async.h"
#include "app/templates/featured_templates.h"
#include "app/templates/quick_template.h"
#include "app/templates/template_fill.h"
#include "app/ui/screen_state.h"

#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class MessageBarState;
class QuickTemplateEditorState;
class TemplateServices;
struct TemplateReplaceRequest;

// The quick-template bar of the consultation screen: the user's templates as chips (preferred
// names first) and a search field, applying a template with one click, creating, editing and
// deleting templates, and emptying the documentation or taking back the last applied template.
// Questions (replace, delete, empty, restore) are asked through `question`, which the QML shows
// as a dialog and answers with `answerQuestion`; the editor is open while `editor` is set.
class QuickTemplatePanelState : public ScreenState {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY templatesChanged)
  Q_PROPERTY(int templateCount READ templateCount NOTIFY templatesChanged)
  // The featured templates in chip order: {"id", "name"}.
  Q_PROPERTY(QVariantList chips READ chips NOTIFY templatesChanged)
  // Whether some template is no chip candidate (only reachable by search).
  Q_PROPERTY(bool hasRest READ hasRest NOTIFY templatesChanged)
  Q_PROPERTY(bool canRestore READ canRestore NOTIFY restoreChanged)
  // {"id", "titleKey", "text", "confirmKey", "destructive"} while a question waits; empty
  // otherwise. The answer names the id, so an answer to a question that was replaced meanwhile
  // counts for nothing.
  Q_PROPERTY(QVariantMap question READ question NOTIFY questionChanged)
  Q_PROPERTY(QObject* editor READ editorObject NOTIFY editorChanged)
  Q_PROPERTY(QObject* messageBar READ messageBarObject CONSTANT)

public:
  static constexpr std::chrono::milliseconds kShortMessage{2000};
  static constexpr std::chrono::milliseconds kFailureMessage{3000};
  static constexpr std::chrono::milliseconds kNoTranscriptMessage{4000};
  static constexpr std::chrono::milliseconds kRetryMessage{8000};

  explicit QuickTemplatePanelState(TemplateServices& services);
  ~QuickTemplatePanelState() override;

  bool loading() const { return loading_; }
  int templateCount() const { return static_cast<int>(templates_.size()); }
  QVariantList chips() const;
  bool hasRest() const { return !featured_.rest.isEmpty(); }
  bool canRestore() const { return restore_.has_value(); }
  QVariantMap question() const;
  QuickTemplateEditorState* editor() const { return editor_; }
  const QuickTemplateList& templates() const { return templates_; }

  // The options of the search field: {"id", "name"}; none for a blank query.
  Q_INVOKABLE QVariantList searchOptions(const QString& query) const;
  // How many of the chips (their widths in order) fit into the template area, and whether the
  // search field shows: {"chips", "showSearch"}.
  Q_INVOKABLE QVariantMap chipRow(const QVariantList& chipWidths, double availableWidth) const;

  Q_INVOKABLE void applyQuickTemplate(const QString& id);
  // A new template (empty id) from the current documentation, or the template's editor.
  Q_INVOKABLE void openEditor(const QString& id);
  Q_INVOKABLE void confirmDeleteTemplate(const QString& id);
  Q_INVOKABLE void clearOrRestoreForm();
  Q_INVOKABLE void answerQuestion(int questionId, bool confirmed);

  using Self = StateGuard<QuickTemplatePanelState>;

  static QCoro::Task<> loadQuickTemplatesIntoScreen(Self self);
  void showFillOutcome(const TemplateFillResult& result);

signals:
  void templatesChanged();
  void restoreChanged();
  void questionChanged();
  void editorChanged();

protected:
  void disposeState() override;

private:
  // The form as it was before the last applied template, and as the apply left it (to tell
  // whether the doctor changed anything since).
  struct RestorePoint {
    QString patientId;
    std::shared_ptr<const PatientFormData> before;
    std::shared_ptr<const PatientFormData> applied;
  };
  struct Question {
    int id = 0;
    QVariantMap view;
    std::shared_ptr<Settlement<bool>> answer;
  };

  QObject* editorObject() const;
  QObject* messageBarObject() const;
  const QuickTemplate* findTemplate(const QString& id) const;
  QCoro::Task<bool> ask(QString titleKey, QString text, QString confirmKey, bool destructive);
  void settleQuestion(bool confirmed);
  static QCoro::Task<bool> confirmTemplateReplace(Self self, TemplateReplaceRequest request);
  static QCoro::Task<> runApply(Self self, QuickTemplate chosen);
  static QCoro::Task<> runEditor(Self self, std::optional<QuickTemplate> edited);
  static QCoro::Task<> runDelete(Self self, QuickTemplate doomed);
  static QCoro::Task<> runClearOrRestore(Self self);
  static QCoro::Task<> restoreBeforeTemplate(Self self, RestorePoint point);
  static QCoro::Task<> clearDocumentation(Self self);
  static QCoro::Task<> runRetry(Self self, TemplateFillResult result);
  void message(const QString& key, const QMap<QString, QString>& parameters, bool isError,
               std::chrono::milliseconds duration);
  // Inside a catch block: logs the failed action by its error's type and, while shown, shows
  // the failure's text as an error bar.
  static void reportFailure(
      Self self, const char* action,
      const std::function<QString(const AppStrings&, const std::exception_ptr&)>& text);

  TemplateServices& services_;
  MessageBarState* messageBar_;
  QuickTemplateList templates_;
  FeaturedTemplates featured_;
  bool loading_ = true;
  std::optional<RestorePoint> restore_;
  std::optional<Question> question_;
  int questionCount_ = 0;
  QuickTemplateEditorState* editor_ = nullptr;
};

}  // namespace tirva
