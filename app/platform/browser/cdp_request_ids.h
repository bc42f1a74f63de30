#pragma once

namespace tirva {

// The ids of DevTools requests: one counter for every client of the process, so that answers
// are never mistaken for another client's. Starts at 1; after 1,000,000 it starts again at 1.
class CdpRequestIds {
public:
  static constexpr int kLastId = 1'000'000;

  explicit CdpRequestIds(int next = 1) : next_(next) {}

  int take();

  static CdpRequestIds& shared();

private:
  int next_;
};

}  // namespace tirva
