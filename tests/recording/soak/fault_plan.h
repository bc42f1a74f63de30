#pragma once

#include <QtGlobal>

#include <chrono>
#include <random>

namespace tirva::test {

// One network fault the soak injects into the backend stand-in.
struct Fault {
  enum class Kind {
    drop,    // the TCP link goes without a close frame
    close,   // the backend closes the connection with `code`
    refuse,  // the link goes and the next `refusals` upgrade requests get the status `code`
    stall,   // the link goes and new connections stay unanswered for `stall`
  };
  Kind kind = Kind::drop;
  int code = 0;
  int refusals = 0;
  std::chrono::milliseconds stall{0};
};

const char* faultKindName(Fault::Kind kind);

// The seeded choice of faults and of the quiet time between them. Spaced faults leave every
// reconnect room to work, so the session never has a reason to give up: at most two failed
// attempts per reconnect, at most three closes in a row within 5 s of their connect, and no
// 1008. Dense faults come fast and include what makes the session give up by design.
class FaultPlan {
public:
  enum class Pace { spaced, dense };

  FaultPlan(quint64 seed, Pace pace);

  // Time from a working connection to the next fault.
  std::chrono::milliseconds nextGap();
  Fault nextFault();
  // A whole number in [low, high], from the same sequence.
  int pick(int low, int high);

private:
  std::chrono::milliseconds between(std::chrono::milliseconds low, std::chrono::milliseconds high);
  int pickOf(std::initializer_list<int> values);

  Pace pace_;
  std::mt19937_64 random_;
  int rapidInARow_ = 0;
};

}  // namespace tirva::test
