#pragma once

#include "app/platform/base/json.h"

#include <QHttpServerResponder>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QHttpServer;

namespace tirva::devstack {

// One message to the maker's feedback inbox, as it arrived.
struct ReceivedFeedback {
  QString token;  // of the bearer header, "" when none
  Json body;      // the decoded body; null when it was no JSON
};

// "POST /give-feedback" of the maker's backend: keeps every request and answers 200 (or a
// scripted status); 401 without a token the verifier accepts. Told to hold its answers, it
// keeps them unanswered, as an overloaded backend would.
class FeedbackEndpoint : public QObject {
  Q_OBJECT
public:
  using TokenVerifier = std::function<bool(const QString& token)>;

  FeedbackEndpoint(QHttpServer& server, TokenVerifier verifier, QObject* parent = nullptr);
  ~FeedbackEndpoint() override;

  void setAnswerStatus(int status) { answerStatus_ = status; }
  void setHoldAnswers(bool hold) { holdAnswers_ = hold; }
  const std::vector<ReceivedFeedback>& received() const { return received_; }

private:
  TokenVerifier verifier_;
  int answerStatus_ = 200;
  bool holdAnswers_ = false;
  std::vector<ReceivedFeedback> received_;
  std::vector<std::unique_ptr<QHttpServerResponder>> held_;
};

}  // namespace tirva::devstack
