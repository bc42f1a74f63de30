#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace desktop_sim {

// Movable global memory, in which programs hand blocks to the clipboard. A block lives until
// it is freed, by its program or by the clipboard that took it.
class GlobalMemory {
public:
  // 0 when the allocation fails.
  std::uint64_t allocate(std::size_t bytes);
  // The block's bytes (valid until it is freed), or null for an unknown block.
  std::byte* lock(std::uint64_t block);
  bool unlock(std::uint64_t block);
  bool free(std::uint64_t block);
  std::optional<std::vector<std::byte>> bytes(std::uint64_t block) const;
  std::size_t liveBlocks() const;
  // The next `successes` allocations succeed and every later one fails, until reset.
  void failAllocationsAfter(std::size_t successes);
  void reset();

private:
  mutable std::mutex mutex_;
  std::uint64_t nextBlock_ = 1;
  std::map<std::uint64_t, std::vector<std::byte>> blocks_;
  std::optional<std::size_t> allocationsLeft_;
};

}  // namespace desktop_sim
