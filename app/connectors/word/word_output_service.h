#pragma once

#include "app/connectors/word/word_send_result.h"
#include "app/templates/doc_map.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class DialogHost;
class LanguageState;
class ToastSink;

// The screen a send was started on: its toasts and dialogs show only while it acts (shown, on
// top and bound to its patient); a closed or covered screen opens no dialog over another.
struct WordSendScreen {
  std::function<bool()> actsOnSession;
  ToastSink& toasts;
  DialogHost& dialogs;
  const LanguageState& language;
};

// What the send flow hands the word-processor route for one send.
struct WordSendRequest {
  QMap<QString, QString> displayNames;   // category key -> display name, for the guard
  std::optional<DocMap> docMap;          // of the template bound to the session
  PatientFormData form;                  // saved, inactive categories blanked
  std::optional<QString> patientGender;  // "m", "f" or another text
  std::optional<QString> patientLabel;   // the screen's patient name
};

// Runs the completion after a counted send; it calls the given function to show the success
// toast and returns when the completion is done.
using WordSendCompletion = std::function<QCoro::Task<>(std::function<void()> showSuccess)>;

// The word-processor route of the send ("word_com"): a guarded attempt, the guard dialog on a
// conflict, at most one unguarded attempt with the deselected sections, then the toast and, for
// a send that wrote the letter, the completion (also when the screen closed meanwhile). Each
// attempt runs in its own worker task that opens the bridge library itself; only JSON crosses.
class WordOutputService {
public:
  // A bound on the wait for the worker, above the bridge's own limit per call. When it passes
  // the letter may still be written, so the outcome is "unknown", never "busy".
  static constexpr std::chrono::seconds kCallLimit{60};

  WordOutputService(Clock& clock, QString libraryFile);

  QCoro::Task<> send(WordSendScreen screen, WordSendRequest request, WordSendCompletion completion);
  QCoro::Task<WordSendResult> sendOnce(DocMap map, std::optional<QString> gender,
                                       std::optional<QString> label,
                                       QMap<QString, QString> rawFields, bool guard = false,
                                       QSet<QString> deselected = {});

private:
  Clock& clock_;
  QString libraryFile_;
};

}  // namespace tirva
