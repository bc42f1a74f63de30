#pragma once

#include "tests/recording/soak/fault_plan.h"
#include "tests/recording/soak/soak_audio.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace tirva::test {

// One consultation of a soak run.
struct ConsultationPlan {
  std::chrono::milliseconds audio{std::chrono::minutes(3)};
  // The consultation goes on past `audio` until at least this many faults were injected.
  int minimumFaults = 0;
  FaultPlan::Pace pace = FaultPlan::Pace::spaced;
  // A link cut this long before the stop, so that the stop meets a reconnect or a flush.
  std::optional<std::chrono::milliseconds> cutBeforeStop = {};
  // The first fault, instead of a drawn one.
  std::optional<Fault> firstFault = {};
};

struct FaultCounts {
  int drops = 0;     // links cut without a close frame (also those of refusals and stalls)
  int closes = 0;    // links the backend closed with a code
  int refusals = 0;  // upgrade requests refused with a status
  int stalls = 0;    // stretches in which new connections went unanswered
  int total() const { return drops + closes + refusals + stalls; }
};

struct LostData {
  qint64 bytes = 0;
  int chunks = 0;
};

// What one consultation did and whether it kept the session's promises.
struct ConsultationReport {
  int number = 0;
  FaultPlan::Pace pace = FaultPlan::Pace::spaced;
  std::chrono::milliseconds audio{0};  // audio captured, on the clock
  AudioCheck audioCheck;
  // What the socket logged as lost: to the buffer limit while down (also counted chunk by
  // chunk in its overflow lines), and unsent when it was disposed.
  LostData lostToLimit;
  LostData discarded;
  int overflowChunksLogged = 0;
  bool started = false;
  bool stopSent = false;      // the doctor stopped a streaming session normally
  bool stopReceived = false;  // ... and the backend got the stop after the audio
  FaultCounts faults;
  QStringList errors;  // the error texts the session reported for the doctor
  int completions = 0;
  std::optional<qint64> stopToIdleMs;  // none when the session ended before the stop
  QStringList leftovers;               // what outlived the session (socket, microphone, ...)
  qint64 peakBufferedBytes = 0;
  qint64 residentBytesPeak = 0;  // sampled every 10 s of audio
  qint64 residentBytesAfter = 0;
  qint64 wallMs = 0;

  // The promises the consultation broke, one line each; empty when it kept them all.
  QStringList violations() const;
  bool gaveUp() const { return !stopToIdleMs.has_value(); }
  QString summary() const;
};

// The recording subsystem as the application composes it, signed in to the hosted stand-in
// (tokens refreshed by the real auth path), against the backend stand-in on loopback, on a
// manual clock. Each consultation streams the looped sample consultation while a seeded plan
// cuts, closes, refuses and stalls the backend's connections, then stops and compares every
// byte the backend received with what was captured.
class SessionSoak {
public:
  struct Options {
    quint64 seed = 1;
    QString clusterFile = {};  // the test cluster; empty: the one of the test run
  };

  explicit SessionSoak(const Options& options);
  ~SessionSoak();
  SessionSoak(const SessionSoak&) = delete;
  SessionSoak& operator=(const SessionSoak&) = delete;

  // Whether the stand-ins run and the account is signed in.
  bool isReady() const;
  ConsultationReport runConsultation(const ConsultationPlan& plan);
  // Token refreshes the hosted stand-in answered so far.
  int tokenRefreshes();
  // The last log lines, for a report that broke a promise.
  QStringList recentLog() const;

private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// The resident set of this process in bytes (0 where it cannot be read).
qint64 residentSetBytes();

}  // namespace tirva::test
