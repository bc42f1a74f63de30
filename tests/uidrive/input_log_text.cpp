/*
 * Turns an input log into one line of text that tests can compare at a glance. keyEventsText walks
 * the records in order, names each key through keyName and skips the mouse records.
 */
#include "tests/uidrive/input_log_text.h"

#include <cstdio>

namespace uidrive::test {

namespace {

std::string keyName(std::uint16_t key) {
  switch (key) {
    case 0x10:
      return "Shift";
    case 0x11:
      return "Ctrl";
    case 0x12:
      return "Alt";
    case 0x2D:
      return "Insert";
    default:
      break;
  }
  // F1 is 0x70 and the rest follow in order, so 0x72 gives F3 and 0x7B gives F12.
  if (key >= 0x70 && key <= 0x7B) {
    std::string name = "F";
    return name += std::to_string(key - 0x70 + 1);
  }
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, char(key));
  char hex[8];
  // Keys without a short name appear as hex, 13 as 0x0D. The longest result, 0xFFFF, fits the
  // buffer with its terminator.
  std::snprintf(hex, sizeof hex, "0x%02X", key);
  return hex;
}

}  // namespace

std::string keyEventsText(const std::vector<desktop_sim::InputRecord>& log, bool withTimes) {
  using Kind = desktop_sim::InputRecord::Kind;
  std::string text;
  for (const desktop_sim::InputRecord& record : log) {
    std::string event;
    if (record.kind == Kind::keyDown || record.kind == Kind::keyUp) {
      event = keyName(record.virtualKey) + (record.kind == Kind::keyDown ? "+" : "-");
    } else if (record.kind == Kind::characterDown || record.kind == Kind::characterUp) {
      char unit[16];
      std::snprintf(unit, sizeof unit, "U+%04X", static_cast<unsigned>(record.character));
      event = unit + std::string(record.kind == Kind::characterDown ? "+" : "-");
    } else {
      continue;
    }
    // The space goes before an event, so skipped records leave no gaps.
    if (!text.empty()) text += ' ';
    if (withTimes) {
      text += '@';
      text += std::to_string(record.atMs) + ' ';
    }
    text += event;
  }
  return text;
}

}  // namespace uidrive::test
