#pragma once

#include "native/uidrive/log/action_log.h"
#include "native/uidrive/platform/platform.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace uidrive {

// Where each target was last found, per window and AutomationId, so that the clicks of a run
// need no search; with the hits and misses of the clicks since the last clear. Lives as long
// as the library; only clear() removes entries.
class CoordinateCache {
public:
  // The window as sixteen upper-case hex digits, ":", the AutomationId in UTF-8, at most 255
  // bytes (a cut never splits a character). Empty for an empty AutomationId, which is never
  // stored or looked up.
  static std::string key(WindowHandle window, std::u16string_view automationId);

  const ScreenPoint* find(const std::string& key) const;
  void store(const std::string& key, ScreenPoint point);
  void countHit() { ++hits_; }
  void countMiss() { ++misses_; }

  // Writes the statistics of the clicks (when there were any) and the clearing to the log,
  // then empties the cache and its counters.
  void clear(ActionLog& log);

private:
  std::unordered_map<std::string, ScreenPoint> points_;
  int hits_ = 0;
  int misses_ = 0;
};

}  // namespace uidrive
