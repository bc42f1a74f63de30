/*
 * Maps a window and an AutomationId to the screen point where the target was last found, and
 * counts how often clicks could use such a point. The static key function joins both into one
 * string, which callers then pass to find and store, so a point stored by one operation serves
 * another. Clearing reports the counters before it resets them with the points.
 */
#include "native/uidrive/click/coordinate_cache.h"

#include "native/uidrive/log/log_lines.h"

#include <cstdio>

namespace uidrive {

namespace {

// The window prefix takes 17 of these bytes, which leaves 238 for the AutomationId.
constexpr std::size_t kKeyBytes = 255;

// UTF-8 of one code point; an unpaired surrogate becomes U+FFFD.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string CoordinateCache::key(WindowHandle window, std::u16string_view automationId) {
  if (automationId.empty()) return {};
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%016llX:", static_cast<unsigned long long>(window));
  std::string key = prefix;
  for (std::size_t i = 0; i < automationId.size(); ++i) {
    char32_t c = automationId[i];
    // A high surrogate is joined with the low one after it, which ++i consumes: D83D DE00 gives
    // 0x10000 + 0xF400 + 0x200 = U+1F600.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < automationId.size() && automationId[i + 1] >= 0xDC00 &&
        automationId[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (automationId[++i] - 0xDC00);
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    std::string encoded;
    appendUtf8(encoded, c);
    // Ends at the first character that does not fit, so the key holds an unbroken beginning of the
    // AutomationId.
    if (key.size() + encoded.size() > kKeyBytes) break;
    key += encoded;
  }
  return key;
}

// The pointer reaches into the map: clear() makes it invalid, and a store under the same key
// changes the point it shows.
const ScreenPoint* CoordinateCache::find(const std::string& key) const {
  const auto found = points_.find(key);
  return found == points_.end() ? nullptr : &found->second;
}

void CoordinateCache::store(const std::string& key, ScreenPoint point) {
  points_[key] = point;
}

void CoordinateCache::clear(ActionLog& log) {
  if (hits_ > 0 || misses_ > 0) {
    const int clicks = hits_ + misses_;
    // Three hits and one miss give 75.0.
    const double rate = clicks < 1 ? 0.0 : hits_ * 100.0 / clicks;
    log.datedDebug(
        formatted("[CACHE STATS] Hits: %d, Misses: %d, Hit Rate: %.1f%%", hits_, misses_, rate));
  }
  points_.clear();
  hits_ = 0;
  misses_ = 0;
  log.datedDebug(u"[CACHE] Cleared coordinate cache");
}

}  // namespace uidrive
