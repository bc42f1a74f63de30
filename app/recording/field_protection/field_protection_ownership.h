#pragma once

#include <QObject>
#include <QSet>
#include <QString>

namespace tirva {

class FieldProtectionNotifier;

// {"type": "field_edited" | "field_unlocked", "field": key}, compact.
QString fieldOwnershipMessage(bool edited, const QString& key);

// Sends one ownership message on the running session's socket. The recording session
// implements it: it answers false without sending when no session socket is open or the
// recording's patient is not the form's patient, and never throws.
class FieldOwnershipSender {
public:
  virtual ~FieldOwnershipSender() = default;
  virtual bool sendOwnership(bool edited, const QString& key) = 0;
};

// Tells the backend about every change of the locked set: first "field_edited" for each newly
// locked key, then "field_unlocked" for each key no longer locked (each group in key order).
// Changes of pending versions or template fields alone send nothing.
class FieldOwnershipReporter : public QObject {
  Q_OBJECT
public:
  explicit FieldOwnershipReporter(FieldProtectionNotifier& protection, QObject* parent = nullptr);

  // The session that carries the messages; none (the default) sends nothing, but the locked
  // set is still followed, so the first message after a session starts is a true difference.
  void setSender(FieldOwnershipSender* sender) { sender_ = sender; }

private:
  void onStateChanged();

  FieldProtectionNotifier& protection_;
  FieldOwnershipSender* sender_ = nullptr;
  QSet<QString> reportedLocks_;
};

}  // namespace tirva
