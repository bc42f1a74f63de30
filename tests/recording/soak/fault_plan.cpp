#include "tests/recording/soak/fault_plan.h"

#include <iterator>

using namespace std::chrono_literals;

namespace tirva::test {

namespace {

// A close this soon after its connect counts as rapid; five in a row end the session.
constexpr auto kRapidBelow = 4500ms;
constexpr auto kCalmFrom = 5500ms;
constexpr int kRapidAllowedInARow = 3;

}  // namespace

const char* faultKindName(Fault::Kind kind) {
  switch (kind) {
    case Fault::Kind::drop:
      return "drop";
    case Fault::Kind::close:
      return "close";
    case Fault::Kind::refuse:
      return "refuse";
    case Fault::Kind::stall:
      return "stall";
  }
  return "?";
}

FaultPlan::FaultPlan(quint64 seed, Pace pace) : pace_(pace), random_(seed) {}

int FaultPlan::pick(int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random_);
}

int FaultPlan::pickOf(std::initializer_list<int> values) {
  return *std::next(values.begin(), pick(0, static_cast<int>(values.size()) - 1));
}

std::chrono::milliseconds FaultPlan::between(std::chrono::milliseconds low,
                                             std::chrono::milliseconds high) {
  return std::chrono::milliseconds{
      pick(static_cast<int>(low.count()), static_cast<int>(high.count()))};
}

std::chrono::milliseconds FaultPlan::nextGap() {
  if (pace_ == Pace::dense) return between(200ms, 3000ms);
  const bool rapid = rapidInARow_ < kRapidAllowedInARow && pick(1, 100) <= 30;
  rapidInARow_ = rapid ? rapidInARow_ + 1 : 0;
  return rapid ? between(300ms, kRapidBelow) : between(kCalmFrom, 20s);
}

Fault FaultPlan::nextFault() {
  Fault fault;
  const int roll = pick(1, 100);
  if (roll <= 30) {
    fault.kind = Fault::Kind::drop;
  } else if (roll <= 60) {
    fault.kind = Fault::Kind::close;
    fault.code = pace_ == Pace::dense ? pickOf({1000, 1001, 1008, 1011, 1012})
                                      : pickOf({1000, 1001, 1011, 1012, 1013, 4000});
  } else if (roll <= 80) {
    fault.kind = Fault::Kind::refuse;
    fault.code = pickOf({401, 403, 500, 502, 503});
    fault.refusals = pick(1, pace_ == Pace::dense ? 3 : 2);
  } else {
    fault.kind = Fault::Kind::stall;
    // Attempts open at 2, 16 and 34 s after a drop and wait 10 s each: below 42 s one of them
    // gets through; beyond about 33 s the buffer is full and its oldest audio goes.
    const int band = pick(1, 100);
    fault.stall = pace_ == Pace::dense ? between(1s, 60s)
                  : band <= 70         ? between(500ms, 11s)
                  : band <= 90         ? between(13s, 25s)
                                       : between(34s, 41s);
  }
  return fault;
}

}  // namespace tirva::test
