#pragma once

#include "app/consultation/send/consultation_send_flow.h"
#include "app/sendflow/practice_window_check.h"
#include "app/sendflow/send_route.h"

#include <chrono>
#include <functional>

namespace tirva {

class ActiveCdpConnection;
class CategoryConfigurationsState;
class CdpPatientValidator;
class FlushEditsSignal;
class PreferencesStore;
class RecordingSubsystem;
class SendCompletion;
class SequenceSetupSource;

// Mode "cdp": a new browser client for each check, made the detection's active one while the
// confirmation is open, and the detection that reads the tab's patient through it.
struct BrowserPatientServices {
  std::function<std::shared_ptr<CdpClient>()> makeClient;
  ActiveCdpConnection& active;
  CdpPatientValidator& validator;
};

struct SendFlowServices {
  PreferencesStore& preferences;
  RecordingSubsystem& recording;
  FlushEditsSignal& flushEdits;
  CategoryConfigurationsState& categories;
  SequenceSetupSource& sequenceSetup;
  PracticeWindowServices practiceWindows;
  SendRoutes routes;
  SendCompletion& completion;
  std::function<QCoro::Task<>(StateGuard<ConversationPageState>)> reportEmail;
  BrowserPatientServices browserPatient;
  // Starts resolving the recorded targets ahead of a native run, without waiting for it.
  std::function<void()> warmTargetCache;
};

// The send of the consultation screen: stops the recording, flushes and saves the form,
// checks the transfer mode, checks the practice system's patient for a confirmed mode, and
// hands the form without the texts of inactive categories to the route of the mode. A route
// that counts its send as sent completes it (new expiry, back to "/home"); one that fails or
// is cancelled completes nothing.
class SendFlow final : public ConsultationSendFlow {
public:
  static constexpr std::chrono::milliseconds kCheckMessageDuration{3000};
  static constexpr std::chrono::milliseconds kNotReadyDuration{4000};
  static constexpr std::chrono::milliseconds kErrorDuration{4000};
  static constexpr std::chrono::milliseconds kMismatchDuration{6000};

  explicit SendFlow(SendFlowServices services) : services_(std::move(services)) {}

  // The flow outlives every screen; each step holds its screen by the screen's guard. What the
  // doctor confirmed goes on while the screen lives (`alive()`), also after it left the stack;
  // only what it shows waits for `if (page)`.
  QCoro::Task<std::optional<PreparedSend>> prepareSend(
      StateGuard<ConversationPageState> page) override;
  QCoro::Task<std::optional<PracticePatientCheck>> checkPracticePatient(
      StateGuard<ConversationPageState> page, QString mode) override;
  QCoro::Task<> executeSendAction(StateGuard<ConversationPageState> page,
                                  SendAction action) override;
  QCoro::Task<> runReportEmail(StateGuard<ConversationPageState> page) override;

private:
  // Whether `mode` can be sent with: the browser settings of "cdp", the recorded sequence of a
  // sequence mode. Shows why not.
  QCoro::Task<bool> checkMode(StateGuard<ConversationPageState> page, QString mode);
  // Connects a new client to the record's tab and reads its patient; a failure leaves no
  // client and no name.
  QCoro::Task<PracticePatientCheck> checkBrowserPatient();
  QCoro::Task<PatientFormData> withoutInactiveCategories(PatientFormData form);
  SendRoute& routeFor(const QString& mode);
  // Whether the page's patient is the one the send is bound to, and also the form's and the
  // session's; otherwise it says why nothing is sent, so that no patient's documentation goes
  // out under another's identity.
  bool checkSamePatient(const StateGuard<ConversationPageState>& page, const QString& boundPatient);

  SendFlowServices services_;
};

}  // namespace tirva
