#pragma once

namespace tirva {

// A step of the shutdown that runs where it is destroyed, so that it keeps its place among the
// services around it.
class ShutdownStep {
public:
  explicit ShutdownStep(void (*step)()) : step_(step) {}
  ShutdownStep(const ShutdownStep&) = delete;
  ShutdownStep& operator=(const ShutdownStep&) = delete;
  ~ShutdownStep() { step_(); }

private:
  void (*step_)();
};

}  // namespace tirva
