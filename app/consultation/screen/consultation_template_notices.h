#pragma once

#include "app/templates/template_fill.h"
#include "app/ui/screen_state.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace tirva {

class MessageBarState;
struct ConsultationServices;
template <typename T>
class Settlement;

// What the letter import and the quick templates tell or ask the doctor on the consultation
// screen: the import's notices, the question whether to replace the documentation, and the
// outcome of a backend template fill with its retry. Toasts go out only while the screen acts
// on the session.
class ConsultationTemplateNotices final : public QObject {
  Q_OBJECT
public:
  static constexpr std::chrono::milliseconds kFillRetryMessageDuration{8000};

  struct Screen {
    MessageBarState& messages;
    std::function<bool()> isShown;
    std::function<bool()> actsOnSession;
  };

  ConsultationTemplateNotices(ConsultationServices& services, Screen screen, QObject* parent);
  ~ConsultationTemplateNotices() override;

  bool isShown() const { return screen_.isShown(); }
  void showWordImportError(const QString& messageKey);
  void showImportedWithoutTemplate();
  // Asks with `text` whether to replace the documentation; false when the dialog is closed
  // otherwise, another question comes, or the screen goes away.
  QCoro::Task<bool> confirmTemplateReplace(QString text);
  void answerReplaceConfirmation(bool replace);
  // No transcript to fill from, or a failure that a retry may mend (with the retry as the
  // message's action).
  void onTemplateFillOutcome(const TemplateFillResult& result);
  // The screen goes: an open question counts as not replaced.
  void dispose();

signals:
  void replaceConfirmationRequested(const QString& text);

private:
  using Self = StateGuard<ConsultationTemplateNotices>;
  static QCoro::Task<> retryTemplateFill(Self self, TemplateFillResult result);
  void showToast(const QString& kind, const QString& titleKey, const QString& textKey,
                 int durationMs);

  ConsultationServices& services_;
  Screen screen_;
  std::shared_ptr<Settlement<bool>> replaceAnswer_;
};

}  // namespace tirva
