#pragma once

#include "app/recording/session_state/recording_state.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tirva {

// A letter of the word processor that the hotkey's letter import found, waiting for the
// consultation screen of its patient.
struct PendingLetterImport {
  QString patientIdentifier;  // as the letter names the patient
  std::optional<QString> templateId;
  std::optional<QString> templateName;
  WordDocumentRef document;
  QString patientId;  // of the import's patient; empty when the import made none
  bool operator==(const PendingLetterImport&) const = default;
};

// Holds the one pending letter import of the run until the consultation screen of its patient
// takes it.
class WordImportNotifier : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

  const std::optional<PendingLetterImport>& pending() const { return pending_; }
  void setPending(PendingLetterImport import);

  // The pending import when it belongs to this patient, which it then clears: by its patient
  // id when it carries one, otherwise by the name key of the letter's identifier against the
  // candidates (blank ones ignored). Otherwise none, and the import stays pending.
  std::optional<PendingLetterImport> consumeForPatient(const QString& patientId,
                                                       const QStringList& candidates);

signals:
  // A new import is pending.
  void pendingChanged();

private:
  std::optional<PendingLetterImport> pending_;
};

}  // namespace tirva
