#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace desktop_sim {

using ElementId = std::uint64_t;

// UI Automation's control type ids for the elements the simulation gives itself.
constexpr int kWindowControlType = 50032;
constexpr int kPaneControlType = 50033;
constexpr int kEditControlType = 50004;
// The class name of the desktop window.
inline constexpr char16_t kDesktopClassName[] = u"#32769";

// A screen rectangle as Windows gives it: right and bottom lie just outside.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const Rect&) const = default;
};

// What a UI element shows to UI Automation. An element with a value (the Value pattern) is an
// edit: it takes typed characters and pastes while it has the focus.
struct ElementSpec {
  int controlType = 0;
  std::u16string className{};
  std::u16string automationId{};
  std::u16string name{};
  std::optional<std::u16string> value{};
  Rect bounds{};
  // A child window control (an edit of its own window) rather than a windowless element: its
  // id is then its window handle, which window messages reach.
  bool ownWindow = false;
  // Typed, pasted and sent text leaves the value as it is.
  bool readOnly = false;
  // At most this many characters are kept of what is typed, pasted or sent (0: no limit).
  std::size_t maxLength = 0;
  // Line breaks it takes are kept as lone CRs, as in a rich-text control.
  bool carriageReturnBreaks = false;
};

struct Element {
  ElementId id = 0;
  std::uint64_t window = 0;         // the top-level window it belongs to; 0 for the desktop
  ElementId parent = 0;             // 0 only for the desktop
  std::vector<ElementId> children;  // in the order added; the desktop's: windows topmost first
  ElementSpec spec;
};

}  // namespace desktop_sim
