/*
 * Runs whole consultations through the real recording subsystem while seeded faults cut its
 * connection, and then checks that every lost audio byte is accounted for in the log. A
 * consultation starts a session for a new patient, streams audio in 100 ms steps while faults are
 * injected, stops, drains what the socket still holds, and compares the audio sent with the audio
 * received. Time for the session is a manual clock that moves only between turns of the event
 * loop, so long recordings take little real time. The subsystem, the endpoint and the clock are
 * shared by successive consultations, so whatever one leaves behind shows up in its report.
 */
#include "tests/recording/soak/session_soak.h"

#include "app/auth/auth_service.h"
#include "app/auth/local_data.h"
#include "app/platform/audio/fake_audio_capture.h"
#include "app/platform/base/log.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/diagnostic_log.h"
#include "app/platform/storage/preferences_store.h"
#include "app/recording/audio/test_audio.h"
#include "app/recording/coordinator/web_socket_coordinator.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/messages/session_protocol.h"
#include "app/recording/recording_subsystem.h"
#include "app/recording/session/recording_state_notifier.h"
#include "devstack/backend/session_endpoint.h"
#include "devstack/hosted/hosted_settings.h"
#include "devstack/hosted/jwt.h"
#include "tests/recording/screen_doubles.h"
#include "tests/support/hosted_account.h"
#include "tests/support/hosted_devstack.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QHttpServer>
#include <QRegularExpression>
#include <QTimer>

#include <deque>

using namespace std::chrono_literals;

namespace tirva::test {

namespace {

using devstack::ConnectionScript;

constexpr auto kStep = 100ms;     // one chunk of audio
constexpr auto kFineStep = 10ms;  // after the stop, to time the end
// This limit and the next count time on the manual clock, not real time.
constexpr auto kDrainLimit = 120s;
constexpr auto kQueueLimit = 10s;
// The client refreshes below 60 s left, so tokens turn over throughout a run.
constexpr int kTokenLifetimeSeconds = 75;
constexpr int kRecentLines = 200;
constexpr int kLedgerChunks = 600;  // a minute of audio

// Drops what it is given, so a long run does not grow a diagnostic log.
class NoDiagnostics final : public DiagnosticLog {
public:
  void write(const QString&) override {}
};

// What the socket logs of lost audio, and the last lines for a report.
class LogCounters {
public:
  // The hook holds this object's address, so the object must stay where it is until the destructor
  // puts the previous hook back. Lines are not passed on to the previous hook meanwhile.
  LogCounters() : previous_(setLogHook([this](LogLevel, const QString& line) { take(line); })) {}
  ~LogCounters() { setLogHook(previous_); }

  // Clears the counts for the next consultation but keeps the recent lines, which may therefore
  // reach back into the one before.
  void reset() {
    overflowChunks = 0;
    lostToLimit = {};
    discarded = {};
  }
  QStringList recent() const { return QStringList(recent_.begin(), recent_.end()); }

  int overflowChunks = 0;
  LostData lostToLimit;
  LostData discarded;

private:
  // Every line goes into the recent list, where the oldest is dropped beyond 200. The cheap prefix
  // test then keeps the two patterns away from lines that cannot match. The patterns depend on the
  // socket's exact wording: if that changes, the counts stay at zero and violations() reports a
  // mismatch as soon as audio is lost.
  void take(const QString& line) {
    recent_.push_back(line);
    if (recent_.size() > kRecentLines) recent_.pop_front();
    if (!line.startsWith(QLatin1String("[RESILIENCE] "))) return;
    static const QRegularExpression overflow(
        QStringLiteral(R"(^\[RESILIENCE\] Buffer overflow: dropped (\d+) oldest chunks)"));
    static const QRegularExpression lost(QStringLiteral(
        R"(^\[RESILIENCE\] (Lost to the buffer limit while down|Disposed with unsent data): )"
        R"((\d+) bytes in (\d+) chunks)"));
    if (const QRegularExpressionMatch match = overflow.match(line); match.hasMatch()) {
      overflowChunks += match.captured(1).toInt();
    } else if (const QRegularExpressionMatch match = lost.match(line); match.hasMatch()) {
      // The first letter tells the two messages apart. "Lost to the buffer limit while down: 6400
      // bytes in 2 chunks" adds 6400 and 2 to lostToLimit; the same figures after "Disposed with
      // unsent data" go to discarded.
      LostData& counted = match.captured(1).startsWith(u'L') ? lostToLimit : discarded;
      counted.bytes += match.captured(2).toLongLong();
      counted.chunks += match.captured(3).toInt();
    }
  }

  LogHook previous_;
  std::deque<QString> recent_;
};

// Reconnecting counts as streaming because the microphone goes on during an outage. The stream
// loop must keep feeding it, and a stop can fall into an outage too.
bool isStreaming(RecordingState state) {
  return state == RecordingState::recording || state == RecordingState::reconnecting;
}

// Loopback traffic needs turns of the event loop; the clock stays where it is. The soak runs
// outside the application's event loop, which would otherwise delete what went with
// deleteLater (closed sockets above all); without this the soak would measure its own pile.
void pumpNetwork() {
  for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Lets every frame in flight arrive (a real-time bound, no product delay), so that a fault
// cuts a link with nothing on the wire: a protocol without acknowledgements cannot resend
// what a connection swallowed unseen.
void settleNetwork() {
  QEventLoop loop;
  QTimer::singleShot(5, &loop, &QEventLoop::quit);
  loop.exec();
}

HostedDevstack::Options devstackOptions(const SessionSoak::Options& options) {
  HostedDevstack::Options devstack;
  devstack.clusterFile = options.clusterFile;
  return devstack;
}

QByteArray jwtSecret() {
  const QByteArray configured = qgetenv("DEVSTACK_JWT_SECRET");
  return configured.isEmpty() ? QByteArray(::devstack::kDevJwtSecret) : configured;
}

}  // namespace

// Everything that lives across consultations. The order of the members matters: they are built
// from top to bottom and destroyed in reverse, so the subsystem goes before the account, the
// capture, the clock and the endpoint it works with.
struct SessionSoak::Parts {
  explicit Parts(const Options& options)
      : seed(options.seed),
        devstack(devstackOptions(options)),
        endpoint(server, clock, [secret = jwtSecret()](const QString& token) {
          // Expiry is judged by the real time of day, because the manual clock may have run far
          // ahead of it.
          return ::devstack::verifyJwt(token.toUtf8(), secret, QDateTime::currentSecsSinceEpoch())
              .has_value();
        }) {
    // Port 0 lets the system choose a free one; a result of 0 means that listening failed.
    port = server.listen(QHostAddress::LocalHost, 0);
    endpoint.setDefaultScript(ConnectionScript::consultation());
    // Leaves account, auth and recording null when the set-up fails. isReady() then answers false,
    // and no consultation may be run.
    if (!devstack.isRunning() || port == 0) return;
    // Set before the account is created, so that the tokens issued to it get the short lifetime.
    devstack.control("POST", QStringLiteral("/settings"),
                     Json{{"access_token_lifetime_seconds", kTokenLifetimeSeconds}});
    account =
        std::make_unique<HostedAccount>(devstack, clock, QStringLiteral("soak@praxis.example"));
    auth = std::make_unique<AuthService>(account->client, account->store, localData);
    recording = std::make_unique<RecordingSubsystem>(
        RecordingPlatform{clock, account->client,
                          [this]() -> QCoro::Task<std::optional<QString>> {
                            // Counts the requests that are out in real time. step() holds the
                            // manual clock until the count is back at zero.
                            ++pendingTokens;
                            std::optional<QString> token = co_await auth->getValidToken();
                            --pendingTokens;
                            co_return token;
                          },
                          [this] { return QStringLiteral("ws://127.0.0.1:%1").arg(port); }, capture,
                          preferences, diagnostics, toasts, navigation,
                          TestAudio::defaultAssetFolder()},
        nullptr, [] { return std::optional<QStringList>(); });
  }
  // Disposal is a task that needs the event loop and the other members, so it is run here while
  // they still exist. After a failed set-up there is nothing to dispose.
  ~Parts() {
    if (recording) runTask(recording->dispose(), 30s);
  }

  QString addPatient();
  // Streams the plan's audio through its faults; answers the chunks captured.
  int stream(const ConsultationPlan& plan, const QString& patientId, AudioLedger& ledger,
             ConsultationReport& report);
  // A normal stop, timed until the session is idle.
  void stopAndTime(ConsultationReport& report);
  // Lets the socket deliver what it still holds, then clears the faults and the text queue.
  void drain(const QString& patientId, bool stopSent);
  // Advances the clock by `step` once no token request is out, then lets the network move.
  void step(std::chrono::milliseconds step);
  void inject(const Fault& fault, ConsultationReport& report);
  void endRefusalsWhenUsed();
  void endStallWhenDue();
  bool drained(const QString& patientId, bool stopSent) const;
  QStringList leftovers(const QString& patientId, int timersBefore) const;

  const quint64 seed;
  LogCounters logs;
  HostedDevstack devstack;
  ManualClock clock{QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())};
  QHttpServer server;
  devstack::SessionEndpoint endpoint;
  quint16 port = 0;
  std::unique_ptr<HostedAccount> account;
  LocalDataOwners localData;
  std::unique_ptr<AuthService> auth;
  TempFolder folder;
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("preferences.ini"))};
  FakeAudioCaptureBackend capture;
  NoDiagnostics diagnostics;
  RecordedToasts toasts;
  OneRouteNavigation navigation;  // no screen: the session reports to its callbacks only
  std::unique_ptr<RecordingSubsystem> recording;
  SoakAudio audio{TestAudio::defaultAssetFolder()};
  int pendingTokens = 0;
  // Numbers the reports and also varies the fault sequence from one consultation to the next.
  int consultations = 0;
  // A refusal lasts for the next `refusals` upgrade requests after `fromRequest`.
  struct Refusal {
    int fromRequest = 0;
    int refusals = 0;
  };
  // Empty while upgrade requests are answered normally.
  std::optional<Refusal> refusal;
  // A time on the manual clock, set for as long as the endpoint holds back new connections.
  std::optional<qint64> stallEndsAtMs;
};

// Each consultation gets a patient of its own, because frames and connections at the endpoint are
// told apart by patient id alone. With a shared one, an earlier stop could pass for the current
// one.
QString SessionSoak::Parts::addPatient() {
  const Json row = runTask(account->client.from(QStringLiteral("patients"))
                               .insert(Json{{"patientnumber", "v1:c29haw:c29haw"}})
                               .select(QStringLiteral("id"))
                               .single(5s));
  return QString::number(row.at("id").get<qint64>());
}

void SessionSoak::Parts::step(std::chrono::milliseconds by) {
  // A token request runs on the hosted stand-in in real time; the clock waits for it, as it
  // would not race ahead of a real network either.
  if (pendingTokens > 0) waitUntil([this] { return pendingTokens == 0; }, 10s);
  // The order matters: advancing fires due timers, such as a reconnect, and the network turns
  // carry out what they started. Only then are faults ended, so an upgrade request made in this
  // step already counts as refused.
  clock.advance(by);
  pumpNetwork();
  endRefusalsWhenUsed();
  endStallWhenDue();
}

// The endpoint's new behaviour is set before the link is dropped, so that the very first reconnect
// attempt meets it. Refusals and stalls are counted as a drop as well, since both begin with one.
void SessionSoak::Parts::inject(const Fault& fault, ConsultationReport& report) {
  settleNetwork();
  switch (fault.kind) {
    case Fault::Kind::drop:
      ++report.faults.drops;
      endpoint.dropAll();
      break;
    case Fault::Kind::close:
      ++report.faults.closes;
      endpoint.closeAll(fault.code);
      break;
    case Fault::Kind::refuse:
      ++report.faults.drops;
      report.faults.refusals += fault.refusals;
      // The request count is taken before the drop, so that requests from earlier connections do
      // not use up the refusals.
      refusal = Refusal{endpoint.upgradeRequestCount(), fault.refusals};
      endpoint.setDefaultScript(ConnectionScript::refuse(fault.code));
      endpoint.dropAll();
      break;
    case Fault::Kind::stall:
      ++report.faults.drops;
      ++report.faults.stalls;
      stallEndsAtMs = clock.elapsedMs() + fault.stall.count();
      endpoint.setStalled(true);
      endpoint.dropAll();
      break;
  }
  pumpNetwork();
}

void SessionSoak::Parts::endRefusalsWhenUsed() {
  // With 12 requests at the time of the fault and 2 refusals, normal service returns once the
  // count reaches 14.
  if (!refusal || endpoint.upgradeRequestCount() - refusal->fromRequest < refusal->refusals) return;
  endpoint.setDefaultScript(ConnectionScript::consultation());
  refusal.reset();
}

void SessionSoak::Parts::endStallWhenDue() {
  // Checked once per step, so a stall ends at the first step on or after its time: with steps of
  // 100 ms, one of 650 ms lasts 700 ms.
  if (!stallEndsAtMs || clock.elapsedMs() < *stallEndsAtMs) return;
  endpoint.setStalled(false);
  stallEndsAtMs.reset();
}

// True once the patient has no open connection and, if a stop was sent, the stop frame has
// arrived. It searches the recorded frames, so they must not be cleared between the stop and the
// last call.
bool SessionSoak::Parts::drained(const QString& patientId, bool stopSent) const {
  bool stopArrived = false;
  for (const devstack::ReceivedFrame& frame : endpoint.frames()) {
    // Connection numbers start at 1, hence the shift to index the list.
    if (frame.binary && frame.data == recordingStoppedMessage() &&
        endpoint.connections()[static_cast<size_t>(frame.connection - 1)].patientId == patientId)
      stopArrived = true;
  }
  for (const devstack::SessionEndpoint::Connection& connection : endpoint.connections()) {
    if (connection.open && connection.patientId == patientId) return false;
  }
  return stopArrived || !stopSent;
}

// Names whatever the session still holds after its end; an empty list is the expected result.
// Timers are compared with the number running before the start, so those that belong to
// longer-lived parts do not count.
QStringList SessionSoak::Parts::leftovers(const QString& patientId, int timersBefore) const {
  QStringList left;
  const RecordingStateNotifier& session = recording->recording();
  if (session.state().state != RecordingState::idle)
    left << QStringLiteral("state %1").arg(recordingStateName(session.state().state));
  if (session.hasSessionSocket()) left << QStringLiteral("the session socket");
  if (session.hasAudioHelper()) left << QStringLiteral("the microphone");
  if (capture.recordersAlive() > 0)
    left << QStringLiteral("%1 recorders").arg(capture.recordersAlive());
  for (const devstack::SessionEndpoint::Connection& connection : endpoint.connections()) {
    if (connection.open && connection.patientId == patientId)
      left << QStringLiteral("connection %1").arg(connection.id);
  }
  if (recording->coordinator().queuedCount() > 0)
    left << QStringLiteral("%1 queued texts").arg(recording->coordinator().queuedCount());
  if (clock.activeTimerCount() > timersBefore)
    left << QStringLiteral("%1 running timers").arg(clock.activeTimerCount() - timersBefore);
  return left;
}

SessionSoak::SessionSoak(const Options& options) : parts_(std::make_unique<Parts>(options)) {}

SessionSoak::~SessionSoak() = default;

bool SessionSoak::isReady() const {
  // The subsystem is tested first because auth is null whenever it is.
  return parts_->recording && parts_->auth->currentSession().has_value();
}

int SessionSoak::tokenRefreshes() {
  return parts_->devstack.countRequests("POST", QStringLiteral("/auth/v1/token"),
                                        QStringLiteral("grant_type"),
                                        QStringLiteral("refresh_token"));
}

QStringList SessionSoak::recentLog() const {
  return parts_->logs.recent();
}

// Needs isReady() to be true. The figures are read only after the drain and the form's flush,
// since audio, the stop and the save may still be under way when the session turns idle.
ConsultationReport SessionSoak::runConsultation(const ConsultationPlan& plan) {
  Parts& p = *parts_;
  const auto wallStart = std::chrono::steady_clock::now();
  ConsultationReport report;
  report.number = ++p.consultations;
  report.pace = plan.pace;
  p.logs.reset();

  RecordingStateNotifier& session = p.recording->recording();
  PatientFormService& form = p.recording->patientForm();
  const QString patient = p.addPatient();
  form.setPatientId(patient);
  session.setPatientId(patient);
  // These callbacks refer to this call's local report, so they are good only until it returns; the
  // next consultation sets its own.
  session.setCallbacks([&p](const QString& text) { p.recording->coordinator().enqueue(text); },
                       [&report](const QString& error) { report.errors.append(error); },
                       [&report, &form] {
                         ++report.completions;
                         form.save();
                       });
  // Counted after the set-up and before the start, so that the difference at the end is what the
  // session added.
  const int timersBefore = p.clock.activeTimerCount();

  session.start(patient);
  waitUntil([&] { return session.state().state != RecordingState::connecting; }, 10s);
  report.started = session.state().state == RecordingState::recording;
  AudioLedger ledger(p.audio);
  // A failed start streams nothing, but the drain and the clean-up below still run, so the next
  // consultation begins from a clean endpoint.
  const int captured = report.started ? p.stream(plan, patient, ledger, report) : 0;
  report.audio = captured * kStep;
  // A session that has already ended by itself gets no stop, and its stopToIdleMs stays empty.
  if (isStreaming(session.state().state)) p.stopAndTime(report);
  p.drain(patient, report.stopSent);
  runTask(form.flush(), 20s);

  // Takes the frames that arrived since the last check inside stream(). finish() then needs the
  // number of captured chunks to notice any missing at the very end.
  ledger.take(p.endpoint.receivedAudio(patient));
  report.audioCheck = ledger.finish(captured);
  report.stopReceived = report.stopSent && p.drained(patient, true);
  report.overflowChunksLogged = p.logs.overflowChunks;
  report.lostToLimit = p.logs.lostToLimit;
  report.discarded = p.logs.discarded;
  report.leftovers = p.leftovers(patient, timersBefore);
  // Comes after the ledger and the search for the stop frame, which both read these frames.
  p.endpoint.clearFrames();
  report.residentBytesAfter = residentSetBytes();
  report.residentBytesPeak = std::max(report.residentBytesPeak, report.residentBytesAfter);
  report.wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - wallStart)
                      .count();
  return report;
}

// One pass of the loop is 100 ms of session time: decide whether to end, choose a fault that is
// due, deliver one chunk, then advance the clock. It also ends when the session leaves streaming
// on its own.
int SessionSoak::Parts::stream(const ConsultationPlan& plan, const QString& patientId,
                               AudioLedger& ledger, ConsultationReport& report) {
  const RecordingStateNotifier& session = recording->recording();
  // Gives each consultation its own repeatable sequence: seed 7 and number 2 make 7 * 1000003 + 2
  // = 7000023.
  FaultPlan faults(seed * 1'000'003 + static_cast<quint64>(report.number), plan.pace);
  const qint64 startMs = clock.elapsedMs();
  const qint64 audioMs = plan.audio.count();
  // Bounds the wait for the minimum number of faults: a plan of 30 minutes ends after 100 minutes
  // at the latest.
  const qint64 hardEndMs = startMs + 3 * audioMs + std::chrono::milliseconds(10min).count();
  std::optional<qint64> nextFaultAtMs = startMs + faults.nextGap().count();
  std::optional<Fault> firstFault = plan.firstFault;
  bool sawOutage = false;
  // Starts as done when the plan has no such cut, so the optional is read below only when it holds
  // a value.
  bool cutBeforeStopDone = !plan.cutBeforeStop.has_value();
  int captured = 0;
  for (;;) {
    const qint64 now = clock.elapsedMs();
    const RecordingState state = session.state().state;
    if (!isStreaming(state)) break;  // the session gave up
    // Both conditions must hold, so a short plan streams beyond its length until enough faults
    // have been counted.
    const bool enough = now - startMs >= audioMs && report.faults.total() >= plan.minimumFaults;
    if (enough || now >= hardEndMs) break;
    // The next fault waits until the last one was seen and a connection works again.
    if (!nextFaultAtMs) {
      // Just after a cut the state may still read as recording. Without the outage being seen
      // first, the next gap would start before the session had noticed the loss.
      if (state == RecordingState::reconnecting) sawOutage = true;
      if (sawOutage && state == RecordingState::recording)
        nextFaultAtMs = now + faults.nextGap().count();
    }
    std::optional<Fault> due;
    // With 60 s of planned audio and a cut 2 s before the stop, this holds from 58 s on. It goes
    // ahead of a regular fault due in the same pass.
    if (!cutBeforeStopDone && audioMs - (now - startMs) <= plan.cutBeforeStop->count()) {
      cutBeforeStopDone = true;
      due.emplace();
      due->kind = faults.pick(0, 1) == 0 ? Fault::Kind::drop : Fault::Kind::stall;
      due->stall = std::chrono::milliseconds{faults.pick(500, 6000)};
    } else if (nextFaultAtMs && now >= *nextFaultAtMs) {
      // A first fault given by the plan stands in for the first drawn one; the exchange empties
      // it, so it is used once.
      due = firstFault ? *std::exchange(firstFault, std::nullopt) : faults.nextFault();
    }
    // Faults go only into a working connection. Clearing the time makes the next gap start after
    // the recovery, not after the cut.
    if (due && state == RecordingState::recording) {
      inject(*due, report);
      nextFaultAtMs.reset();
      sawOutage = false;
    }
    // The count rises only when a recorder took the chunk. It is also the index of the next chunk,
    // so the captured audio is numbered without holes and a gap at the backend means a real loss.
    if (FakeAudioRecorder* recorder = capture.recorder(); recorder && recorder->recording()) {
      recorder->deliver(audio.chunk(static_cast<quint32>(captured)));
      ++captured;
    }
    report.peakBufferedBytes = std::max(report.peakBufferedBytes, session.bufferedAudioBytes());
    if (captured % kLedgerChunks == 0) {
      // Checked as it goes, so that the soak's own memory stays flat over a long run.
      ledger.take(endpoint.receivedAudio(patientId));
      // Only after the ledger has taken the audio; cleared earlier, those chunks would count as
      // missing.
      endpoint.clearFrames();
      report.residentBytesPeak = std::max(report.residentBytesPeak, residentSetBytes());
    }
    step(kStep);
  }
  return captured;
}

void SessionSoak::Parts::stopAndTime(ConsultationReport& report) {
  RecordingStateNotifier& session = recording->recording();
  report.stopSent = true;
  const qint64 stopAtMs = clock.elapsedMs();
  session.stop();
  // Waits 1 s longer than the session may take, so that a late end is measured and reported with
  // its time.
  const qint64 boundMs =
      std::chrono::milliseconds(RecordingStateNotifier::kFinalTranscriptWait + 1s).count();
  // The fine steps make the measured time exact to about 10 ms. If the bound passes first,
  // stopToIdleMs stays empty.
  while (session.state().state != RecordingState::idle && clock.elapsedMs() - stopAtMs < boundMs)
    step(kFineStep);
  if (session.state().state == RecordingState::idle)
    report.stopToIdleMs = clock.elapsedMs() - stopAtMs;
}

// Refusals and stalls stay in force during the first loop, so the socket has to get its remaining
// data past them. What is left of them is removed afterwards, or it would hit the next
// consultation.
void SessionSoak::Parts::drain(const QString& patientId, bool stopSent) {
  // Whatever the socket still holds goes out after the session ended.
  const qint64 drainFromMs = clock.elapsedMs();
  while (!drained(patientId, stopSent) &&
         clock.elapsedMs() - drainFromMs < std::chrono::milliseconds(kDrainLimit).count())
    step(kStep);
  endpoint.setStalled(false);
  stallEndsAtMs.reset();
  endpoint.setDefaultScript(ConnectionScript::consultation());
  refusal.reset();
  const WebSocketCoordinator& coordinator = recording->coordinator();
  const qint64 queueFromMs = clock.elapsedMs();
  // An empty queue is not enough, because a text already taken from it may still be in work.
  while ((coordinator.queuedCount() > 0 || coordinator.isProcessing()) &&
         clock.elapsedMs() - queueFromMs < std::chrono::milliseconds(kQueueLimit).count())
    step(kStep);
}

// Returns one text for each broken rule, so an empty list means the consultation passed. A session
// that did not start reports only that, as the other figures say nothing then.
QStringList ConsultationReport::violations() const {
  QStringList broken;
  if (!started) return {QStringLiteral("did not start: [%1]").arg(errors.join(u'|'))};
  if (!audioCheck.inOrderWithoutDuplicates())
    broken << QStringLiteral("audio: %1 duplicated, %2 reordered, %3 corrupt chunks (first: %4)")
                  .arg(audioCheck.duplicates)
                  .arg(audioCheck.reorders)
                  .arg(audioCheck.corrupt)
                  .arg(audioCheck.firstProblem);
  // The stop waits in the same buffer as the audio; lost with it, it is part of what was logged.
  const qint64 lostStop = stopSent && !stopReceived ? recordingStoppedMessage().size() : 0;
  const qint64 loggedBytes = lostToLimit.bytes + discarded.bytes;
  // The match must be exact in both directions. If 9600 audio bytes are missing and the stop
  // arrived, the loss lines have to add up to 9600: less is a silent loss, more is a loss that
  // never happened.
  if (audioCheck.missingBytes() + lostStop != loggedBytes)
    broken << QStringLiteral(
                  "%1 audio bytes (%2 chunks) never arrived, the socket logged %3 bytes lost")
                  .arg(audioCheck.missingBytes())
                  .arg(audioCheck.missingChunks)
                  .arg(loggedBytes);
  // Overflows are logged as they happen and once more as a total, and both must name the same
  // number of chunks.
  if (overflowChunksLogged != lostToLimit.chunks)
    broken << QStringLiteral("the overflow lines name %1 chunks, the loss lines %2")
                  .arg(overflowChunksLogged)
                  .arg(lostToLimit.chunks);
  if (completions != 1) broken << QStringLiteral("completed %1 times").arg(completions);
  if (!leftovers.isEmpty())
    broken << QStringLiteral("left behind: ") + leftovers.join(QStringLiteral(", "));
  // Giving up is accepted only under dense faults and only with exactly one of the two known
  // errors. The return matters: the checks below read stopToIdleMs, which a session that ended by
  // itself does not have.
  if (gaveUp()) {
    const bool told =
        errors.size() == 1 && (errors[0].startsWith(QLatin1String("CONNECTION_LOST:")) ||
                               errors[0] == QLatin1String("SESSION_REJECTED"));
    if (!told)
      broken << QStringLiteral("ended by itself with the errors [%1]").arg(errors.join(u'|'));
    if (pace == FaultPlan::Pace::spaced) broken << QStringLiteral("gave up under spaced faults");
    return broken;
  }
  if (!errors.isEmpty()) broken << QStringLiteral("errors [%1]").arg(errors.join(u'|'));
  if (*stopToIdleMs >
      std::chrono::milliseconds(RecordingStateNotifier::kFinalTranscriptWait).count())
    broken << QStringLiteral("idle %1 ms after the stop").arg(*stopToIdleMs);
  if (!stopReceived) broken << QStringLiteral("the stop never reached the backend");
  // After a normal stop even a logged loss of unsent audio is a violation, because the socket had
  // time to deliver it.
  if (discarded.chunks > 0) broken << QStringLiteral("%1 chunks went unsent").arg(discarded.chunks);
  return broken;
}

// Each arg() fills the lowest number left, so the calls must stay in the order of the numbers in
// the text.
QString ConsultationReport::summary() const {
  return QStringLiteral(
             "consultation %1 (%2): %3 s of audio, %4 faults (%5 drops, %6 closes, %7 refusals, %8 "
             "stalls), %9 chunks captured, %10 received, %11 lost (logged: %12 bytes to the buffer "
             "limit, %13 unsent), stop to idle %14, peak buffer %15 bytes, errors [%16], RSS %17 "
             "KiB (peak %18 KiB), %19 ms wall")
      .arg(number)
      .arg(QLatin1String(pace == FaultPlan::Pace::spaced ? "spaced" : "dense"))
      .arg(audio.count() / 1000)
      .arg(faults.total())
      .arg(faults.drops)
      .arg(faults.closes)
      .arg(faults.refusals)
      .arg(faults.stalls)
      .arg(audioCheck.capturedChunks)
      .arg(audioCheck.receivedChunks)
      .arg(audioCheck.missingChunks)
      .arg(lostToLimit.bytes)
      .arg(discarded.bytes)
      .arg(stopToIdleMs ? QStringLiteral("%1 ms").arg(*stopToIdleMs)
                        : QStringLiteral("- (gave up)"))
      .arg(peakBufferedBytes)
      .arg(errors.join(u'|'))
      .arg(residentBytesAfter / 1024)
      .arg(residentBytesPeak / 1024)
      .arg(wallMs);
}

// Reads the Linux process status, which gives the figure in KiB: "VmRSS: 51200 kB" becomes 51200 *
// 1024 = 52428800 bytes. Where the file or the line is missing the answer is 0, which leaves a
// recorded peak unchanged.
qint64 residentSetBytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith("VmRSS:")) continue;
    return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
  }
  return 0;
}

}  // namespace tirva::test
