#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace desktop_sim {

enum class Apartment { none, singleThreaded, multiThreaded };

// What entering an apartment answers, as CoInitializeEx does: S_OK, S_FALSE,
// RPC_E_CHANGED_MODE, or another failure.
enum class ComStart { started, alreadyStarted, otherApartment, failed };

// COM as the simulated desktop's programs see it: an apartment and an initialisation count per
// thread, and the UI Automation object, which only a thread inside an apartment can create.
// Every member acts for the calling thread.
class ComApartments {
public:
  ComStart initialize(Apartment apartment);
  // CoUninitialize: balances one initialisation; the last one leaves the apartment.
  void uninitialize();
  Apartment apartment() const;
  int initializations() const;
  // Every initialisation fails while set.
  void failInitialization(bool fail);

  // 0 when the thread is in no apartment or creation is refused.
  std::uint64_t createAutomation();
  bool releaseAutomation(std::uint64_t automation);
  std::size_t liveAutomationObjects() const;
  void refuseAutomationCreation(bool refuse);

  void reset();

private:
  struct ThreadCom {
    Apartment apartment = Apartment::none;
    int initializations = 0;
  };

  mutable std::mutex mutex_;
  std::map<std::thread::id, ThreadCom> threads_;
  bool failInitialization_ = false;
  bool refuseAutomation_ = false;
  std::uint64_t nextAutomation_ = 1;
  std::set<std::uint64_t> automations_;
};

}  // namespace desktop_sim
