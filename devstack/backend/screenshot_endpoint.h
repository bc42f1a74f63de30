#pragma once

#include "devstack/backend/multipart_reader.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QHttpServer;

namespace tirva::devstack {

// One request to the screenshot recognition, as it arrived.
struct ReceivedUpload {
  QString token;  // of the bearer header, "" when none
  QByteArray contentType;
  QString address;                       // path and query as asked for
  std::optional<QList<FormPart>> parts;  // none when the body is no well-formed form
  bool accepted = false;

  // The part of that name, or none.
  std::optional<FormPart> part(const QByteArray& name) const;
};

// "POST /patient-screenshot-recognition/" of the maker's backend: keeps what arrived and
// answers 200 (or a scripted status); 401 without a token the verifier accepts, 400 for a body
// that is no form with "file" and "patient_id".
class ScreenshotEndpoint : public QObject {
  Q_OBJECT
public:
  using TokenVerifier = std::function<bool(const QString& token)>;

  ScreenshotEndpoint(QHttpServer& server, TokenVerifier verifier, QObject* parent = nullptr);

  void setAnswerStatus(int status) { answerStatus_ = status; }
  const std::vector<ReceivedUpload>& uploads() const { return uploads_; }

signals:
  void uploadReceived();

private:
  TokenVerifier verifier_;
  int answerStatus_ = 200;
  std::vector<ReceivedUpload> uploads_;
};

}  // namespace tirva::devstack
