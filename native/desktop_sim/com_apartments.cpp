/*
 * Tracks, under one mutex, which apartment each thread is in and how often it entered, keyed by
 * the calling thread's id. initialize and uninitialize count up and down, and createAutomation
 * needs the thread's entry to exist. Automation ids belong to no thread: they outlive the
 * apartment, and any thread can release them.
 */
#include "native/desktop_sim/com_apartments.h"

namespace desktop_sim {

ComStart ComApartments::initialize(Apartment apartment) {
  std::lock_guard lock(mutex_);
  if (failInitialization_ || apartment == Apartment::none) return ComStart::failed;
  // A thread seen for the first time gets an entry with count 0, which the next check takes as a
  // first entry. The failures are answered before this, so they leave no empty entry behind.
  ThreadCom& thread = threads_[std::this_thread::get_id()];
  if (thread.initializations == 0) {
    thread = {apartment, 1};
    return ComStart::started;
  }
  // A mismatch leaves the count alone, so it must not be balanced by uninitialize.
  if (thread.apartment != apartment) return ComStart::otherApartment;
  ++thread.initializations;
  return ComStart::alreadyStarted;
}

void ComApartments::uninitialize() {
  std::lock_guard lock(mutex_);
  const auto found = threads_.find(std::this_thread::get_id());
  if (found == threads_.end()) return;
  // Two successful initialisations need two calls; erasing at zero is what makes apartment()
  // answer none.
  if (--found->second.initializations <= 0) threads_.erase(found);
}

Apartment ComApartments::apartment() const {
  std::lock_guard lock(mutex_);
  const auto found = threads_.find(std::this_thread::get_id());
  return found == threads_.end() ? Apartment::none : found->second.apartment;
}

int ComApartments::initializations() const {
  std::lock_guard lock(mutex_);
  const auto found = threads_.find(std::this_thread::get_id());
  return found == threads_.end() ? 0 : found->second.initializations;
}

void ComApartments::failInitialization(bool fail) {
  std::lock_guard lock(mutex_);
  failInitialization_ = fail;
}

std::uint64_t ComApartments::createAutomation() {
  std::lock_guard lock(mutex_);
  if (refuseAutomation_ || !threads_.contains(std::this_thread::get_id())) return 0;
  const std::uint64_t automation = nextAutomation_++;
  automations_.insert(automation);
  return automation;
}

bool ComApartments::releaseAutomation(std::uint64_t automation) {
  std::lock_guard lock(mutex_);
  return automations_.erase(automation) > 0;
}

std::size_t ComApartments::liveAutomationObjects() const {
  std::lock_guard lock(mutex_);
  return automations_.size();
}

void ComApartments::refuseAutomationCreation(bool refuse) {
  std::lock_guard lock(mutex_);
  refuseAutomation_ = refuse;
}

void ComApartments::reset() {
  std::lock_guard lock(mutex_);
  // Forgets every thread's entry, not just the caller's.
  threads_.clear();
  failInitialization_ = false;
  refuseAutomation_ = false;
  nextAutomation_ = 1;
  automations_.clear();
}

}  // namespace desktop_sim
