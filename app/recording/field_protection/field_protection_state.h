#pragma once

#include <QMap>
#include <QSet>
#include <QString>

namespace tirva {

// Where a change made through PatientFormService::updateField comes from; decides whether the
// change makes the field the doctor's.
enum class FieldUpdateSource {
  doctorTyping,     // locks the field when the text changed
  voiceCorrection,  // always locks
  aiAccept,         // never locks
  system,           // never locks
};

// "FieldUpdateSource.doctorTyping" and so on.
QString fieldUpdateSourceText(FieldUpdateSource source);

// Which fields of the open patient the doctor owns, the server texts held back for them, and
// the fields filled by the bound quick template. Immutable; the notifier replaces it whole.
struct FieldProtectionState {
  QSet<QString> lockedFields;
  QMap<QString, QString> pendingAiVersions;  // locked key -> held-back server text
  QSet<QString> templateFields;

  bool isEmpty() const {
    return lockedFields.isEmpty() && pendingAiVersions.isEmpty() && templateFields.isEmpty();
  }
};

// Keys that are never locked and never get a pending version.
const QSet<QString>& unprotectedFieldKeys();

}  // namespace tirva
