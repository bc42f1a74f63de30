#pragma once

#include "app/connectors/word/word_com_client.h"
#include "app/platform/base/json.h"
#include "app/recording/form/patient_form_data.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace tirva {

enum class WordComSendDisposition { sent, noFills, rolledBack, unknown, failed, conflict };

// One section offered in the send guard.
struct WordSendGap {
  QString category;
  bool notModified = true;  // false when the letter's text under it was edited by hand
  bool operator==(const WordSendGap&) const = default;
};

// The outcome of one attempt to write a letter; it crosses the worker boundary as JSON.
struct WordSendResult {
  WordComSendDisposition disposition = WordComSendDisposition::failed;
  std::optional<QString> reason;  // the library's code or one of the send's own
  int filledCount = 0;
  int skippedCount = 0;  // skipped for a reason other than "deselected" and "empty_field"
  QList<std::pair<QString, QString>> sectionStates;
  QSet<QString> outgoingEmpty;

  static WordSendResult failure(QString reason);
  // The attempt was given up while the word processor may still be writing: "unknown".
  static WordSendResult unknownOutcome();
  static WordSendResult fromReplaceResponse(const WordReplaceResponse& response);
  // Throws TirvaError when "disposition" names no value.
  static WordSendResult fromJson(const Json& json);
  Json toJson() const;

  // The sections the guard offers: every reported one but those whose heading was not found
  // and those that would be sent empty.
  QList<WordSendGap> conflictSections() const;
  // The translation key of the outcome's text.
  QString messageKey() const;
};

// The text of every documentation field under its category key, then the custom fields, which
// win over a standard field of the same key. The transcript is no documentation field.
QMap<QString, QString> wordRawFields(const PatientFormData& form);

// The worker's body of one attempt: reads the send request, finds the letter and replaces its
// sections through the library at `libraryFile`. Never throws: a library error becomes its code,
// anything else "unexpected".
Json runWordSendTask(const Json& request, const QString& libraryFile);

}  // namespace tirva
