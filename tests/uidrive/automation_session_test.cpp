// COM and the UI Automation object: the apartment rules and what the cleanup balances.
#include "native/uidrive/frame/automation_session.h"

#include "tests/uidrive/sim_fixture.h"

namespace uidrive::test {
namespace {

using desktop_sim::Apartment;

class AutomationSessionTest : public SimFixture {
protected:
  AutomationSession session{platform, log};
};

// One state of the thread before the session starts. The last field says whether the session ends
// up with a COM initialisation of its own that its release has to balance.
struct HostCase {
  const char* name;
  Apartment hostApartment;  // what the host set up on the thread before
  bool holdsCom;
};

class HostApartments : public AutomationSessionTest,
                       public ::testing::WithParamInterface<HostCase> {};

TEST_P(HostApartments, TheReleaseLeavesTheThreadAsTheHostHadIt) {
  const HostCase& host = GetParam();
  desktop_sim::ComApartments& com = desktop.com();
  if (host.hostApartment != Apartment::none) com.initialize(host.hostApartment);
  // The baseline for the check after the release. With a single-threaded host it is 1, and the
  // session's own initialisation has to be taken back to reach 1 again.
  const int hostCount = com.initializations();

  EXPECT_EQ(session.initialize(), 0);
  // With a multi-threaded host the session still answers 0 and gets its automation object, yet
  // holds no initialisation. Undoing one at the release would take away the host's.
  EXPECT_EQ(session.holdsCom(), host.holdsCom);
  EXPECT_NE(session.automation(), nullptr);
  EXPECT_EQ(com.liveAutomationObjects(), 1u);

  session.release();
  EXPECT_EQ(com.liveAutomationObjects(), 0u);
  EXPECT_EQ(com.initializations(), hostCount);
  EXPECT_EQ(com.apartment(), host.hostApartment);
}

INSTANTIATE_TEST_SUITE_P(
    Threads, HostApartments,
    ::testing::Values(HostCase{"NoCom", Apartment::none, true},
                      // S_FALSE counts the thread's COM up as well: balanced, never undone.
                      HostCase{"SingleThreaded", Apartment::singleThreaded, true},
                      HostCase{"MultiThreaded", Apartment::multiThreaded, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutomationSessionTest, ASecondInitialisationAnswersAtOnce) {
  ASSERT_EQ(session.initialize(), 0);
  // Switched on after the first success, so a second call that went to COM again would answer -3.
  // The 0 and the unchanged count show that it did not.
  desktop.com().failInitialization(true);
  EXPECT_EQ(session.initialize(), 0);
  EXPECT_EQ(desktop.com().initializations(), 1);
  session.release();
}

TEST_F(AutomationSessionTest, FailuresAnswerMinusThreeAndUndoTheLibrarysOwnCom) {
  openLog();
  desktop.com().failInitialization(true);
  EXPECT_EQ(session.initialize(), -3);
  desktop.com().failInitialization(false);
  // Now COM itself starts and the step after it fails. The session has to take back the
  // initialisation it just made, or the thread would stay in an apartment nobody releases.
  desktop.com().refuseAutomationCreation(true);
  EXPECT_EQ(session.initialize(), -3);
  EXPECT_EQ(desktop.com().apartment(), Apartment::none);
  EXPECT_FALSE(session.holdsCom());
  // Both failures share the code -3, so only the details in the log tell which step failed.
  EXPECT_EQ(logText(), errorLine("InitializeAutomation", -3, "COM initialization failed") +
                           errorLine("InitializeAutomation", -3, "UI Automation creation failed"));

  desktop.com().refuseAutomationCreation(false);
  EXPECT_EQ(session.initialize(), 0);  // the next call starts again
  session.release();
}

}  // namespace
}  // namespace uidrive::test
