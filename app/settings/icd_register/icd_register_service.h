#pragma once

#include "app/settings/settings_backend.h"

#include <QDateTime>
#include <QList>

#include <chrono>

namespace tirva {

// A failed ICD-register request; its message is what the page shows.
class IcdRegisterException : public BackendRequestError {
public:
  using BackendRequestError::BackendRequestError;
};

// One uploaded register file as the backend reports it: "uploaded" (parsed), "seeded"
// (entries built), "enabled" (in use), "failed", or whatever else it answers.
struct IcdRegisterUpload {
  qint64 id = 0;
  QString status = QStringLiteral("uploaded");
  std::optional<QDateTime> uploadedAt;
  std::optional<qint64> parsedRowCount;

  bool operator==(const IcdRegisterUpload&) const = default;
};

// The four calls that take a practice's own ICD register through the backend's steps.
class IcdRegisterService {
public:
  static constexpr std::chrono::seconds kStatusLimit{30};
  // Sending the file and the answer's head; the body then has kStatusLimit.
  static constexpr std::chrono::seconds kUploadLimit{120};
  static constexpr std::chrono::seconds kSeedLimit{600};
  static constexpr std::chrono::seconds kEnableLimit{120};
  static constexpr int kStatusCount = 5;
  // A register is a list of codes and texts; a file beyond this is no register.
  static constexpr qint64 kMaxUploadBytes = 20 * 1024 * 1024;

  IcdRegisterService(Clock& clock, SettingsBackend::TokenProvider token,
                     SettingsBackend::BaseProvider base);

  // Throws IcdRegisterException for a file over kMaxUploadBytes.
  static void checkUploadSize(qint64 size);

  QCoro::Task<QList<IcdRegisterUpload>> status();
  // Multipart field "file"; refuses a file over kMaxUploadBytes before sending.
  QCoro::Task<IcdRegisterUpload> upload(QString fileName, QByteArray bytes);
  // The entry count of the seeding.
  QCoro::Task<qint64> seed(qint64 uploadId);
  // The backend's note on enabling ("" when none).
  QCoro::Task<QString> enable(qint64 uploadId);

private:
  SettingsBackend backend_;
};

}  // namespace tirva
