#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>

namespace tirva {

class LanguageState;
class MessageBarState;
class ScreenState;
class ToastSink;
struct ExportResult;

// What the practice-system REST route reports of one send: the topics it tried, the topics
// written and the topics that failed.
struct DuriaSendSummary {
  int attempted = 0;
  int written = 0;
  QStringList failedTopics;
};

// The messages of the consultation screen's send: the message bar at the bottom for one text,
// the toast at the top for a title and a text. Each is shown only while the screen is shown,
// a toast only while no other screen covers it (a covered screen's toast goes to its message
// bar); the success messages are the ones each route hands to the completion after a send.
class SendNotices {
public:
  SendNotices(const ScreenState& screen, MessageBarState& messages, ToastSink& toasts,
              const LanguageState& language);

  // The recorded automation sequence ran: "automation.success", green, 2 s.
  void showNativeSuccess();
  // The browser route filled `count` fields: "cdp.sendSuccess", green, 2 s.
  void showBrowserSuccess(int count);
  // A full send: a success toast, 3 s; otherwise a warning toast with the counts and the
  // failed topics, 5 s.
  void showDuriaSuccess(const DuriaSendSummary& summary);
  // The FHIR export was accepted: a success toast with what the result says, 3 s.
  void showT2medSuccess(const ExportResult& result);
  // A text of the translation table on the message bar.
  void showMessage(const QString& kind, const QString& textKey, std::chrono::milliseconds duration);
  // The same with its placeholders filled.
  void showMessageWith(const QString& kind, const QString& textKey,
                       const QMap<QString, QString>& params, std::chrono::milliseconds duration);
  // A toast with a title and a text, both already translated.
  void showToast(const QString& kind, const QString& title, const QString& text,
                 std::chrono::milliseconds duration);

private:
  const ScreenState& screen_;
  MessageBarState& messages_;
  ToastSink& toasts_;
  const LanguageState& language_;
};

}  // namespace tirva
