// The short soak: the recording subsystem as composed for the application, signed in to the
// hosted stand-in, through a few minutes of audio and a seeded run of network faults. Every
// captured byte must arrive once and in order (the buffer limit's loss counted and logged),
// and every session must end. bench/session_soak runs the same at length.
#include "tests/recording/soak/session_soak.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva::test {
namespace {

constexpr quint64 kSeed = 20260115;

class SessionSoakTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(soak.isReady()); }

  void expectKept(const ConsultationReport& report) {
    const QStringList broken = report.violations();
    EXPECT_TRUE(broken.isEmpty()) << report.summary().toStdString() << "\n"
                                  << broken.join(u'\n').toStdString() << "\nlast log lines:\n"
                                  << soak.recentLog().join(u'\n').toStdString();
  }

  SessionSoak soak{{.seed = kSeed}};
};

TEST_F(SessionSoakTest, SpacedFaultsLoseNoAudioAndEverySessionEnds) {
  // The first outage outlasts the buffer: its oldest audio goes, counted. The second stop
  // meets a link cut a moment before it.
  Fault longStall;
  longStall.kind = Fault::Kind::stall;
  longStall.stall = 38s;
  const ConsultationReport first = soak.runConsultation({.audio = 150s,
                                                         .minimumFaults = 12,
                                                         .pace = FaultPlan::Pace::spaced,
                                                         .firstFault = longStall});
  const ConsultationReport second = soak.runConsultation(
      {.audio = 60s, .minimumFaults = 8, .pace = FaultPlan::Pace::spaced, .cutBeforeStop = 1s});
  for (const ConsultationReport& report : {first, second}) {
    expectKept(report);
    EXPECT_FALSE(report.gaveUp());
  }
  EXPECT_GT(first.lostToLimit.chunks, 0);
  EXPECT_GE(first.faults.total() + second.faults.total(), 20);
  EXPECT_GT(soak.tokenRefreshes(), 0);
}

TEST_F(SessionSoakTest, DenseFaultsEndTheSessionWithAnErrorAndNothingLostSilently) {
  for (int run = 0; run < 3; ++run) {
    const ConsultationReport report =
        soak.runConsultation({.audio = 10min, .pace = FaultPlan::Pace::dense});
    expectKept(report);
    EXPECT_TRUE(report.gaveUp()) << report.summary().toStdString();
  }
}

}  // namespace
}  // namespace tirva::test
