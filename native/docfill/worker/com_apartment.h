#pragma once

namespace docfill {

// The single-threaded COM apartment of the calling thread for the object's lifetime. If COM
// cannot be initialised the thread runs on without it (its calls then fail on their own).
class ComApartment {
public:
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

private:
  bool initialised_ = false;
};

}  // namespace docfill
