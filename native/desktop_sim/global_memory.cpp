/*
 * Keeps byte blocks in a map under numbers that serve as handles, with each map lookup or change
 * made under one mutex. Numbers count up from 1, so 0 is free to mean a failed allocation, and an
 * unknown number gives null, false or no value.
 */
#include "native/desktop_sim/global_memory.h"

namespace desktop_sim {

std::uint64_t GlobalMemory::allocate(std::size_t bytes) {
  std::lock_guard guard(mutex_);
  // An unset count means no limit; with a count of 2, two calls succeed and the third returns 0.
  if (allocationsLeft_) {
    if (*allocationsLeft_ == 0) return 0;
    --*allocationsLeft_;
  }
  const std::uint64_t block = nextBlock_++;
  blocks_[block] = std::vector<std::byte>(bytes);
  return block;
}

std::byte* GlobalMemory::lock(std::uint64_t block) {
  std::lock_guard guard(mutex_);
  const auto found = blocks_.find(block);
  // Map nodes stay in place, so the pointer survives other blocks being added or freed.
  return found == blocks_.end() ? nullptr : found->second.data();
}

bool GlobalMemory::unlock(std::uint64_t block) {
  std::lock_guard guard(mutex_);
  return blocks_.contains(block);
}

bool GlobalMemory::free(std::uint64_t block) {
  std::lock_guard guard(mutex_);
  return blocks_.erase(block) > 0;
}

std::optional<std::vector<std::byte>> GlobalMemory::bytes(std::uint64_t block) const {
  std::lock_guard guard(mutex_);
  const auto found = blocks_.find(block);
  return found == blocks_.end() ? std::nullopt : std::optional(found->second);
}

std::size_t GlobalMemory::liveBlocks() const {
  std::lock_guard guard(mutex_);
  return blocks_.size();
}

void GlobalMemory::failAllocationsAfter(std::size_t successes) {
  std::lock_guard guard(mutex_);
  allocationsLeft_ = successes;
}

void GlobalMemory::reset() {
  std::lock_guard guard(mutex_);
  nextBlock_ = 1;
  blocks_.clear();
  allocationsLeft_.reset();
}

}  // namespace desktop_sim
