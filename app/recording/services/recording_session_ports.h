#pragma once

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

// The platform's answer to the microphone permission question.
enum class MicrophonePermission { granted, denied, permanentlyDenied, restricted, other };

// Asks the platform for the microphone permission; none counts as denied.
class MicrophonePermissionFacility {
public:
  virtual ~MicrophonePermissionFacility() = default;
  virtual QCoro::Task<std::optional<MicrophonePermission>> request() = 0;
};

// The duration already documented for a patient: column "dauer" (whole seconds) of the
// patient's row, none when the row has none. Throws the typed errors of the hosted client.
class StoredDurationReader {
public:
  virtual ~StoredDurationReader() = default;
  virtual QCoro::Task<std::optional<qint64>> storedSeconds(QString patientId) = 0;
};

// Shows the microphone warning toast when a screen is on show; answers false when there is
// none (the navigator has no current screen).
class RecordingNoticeSink {
public:
  virtual ~RecordingNoticeSink() = default;
  virtual bool showWarning(const QString& title, const QString& text) = 0;
};

}  // namespace tirva
