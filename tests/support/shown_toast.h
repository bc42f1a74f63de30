#pragma once

#include <QString>

#include <optional>
#include <ostream>

namespace tirva::test {

// One toast as a test double records it: the title and the text the shell shows under it kept
// apart, so that a title that wrongly carries the text is told from a title with that text
// under it. The duration only where a test checks how long a toast shows.
struct ShownToast {
  QString kind;
  QString title;
  QString text = {};
  std::optional<int> durationMs = {};

  bool operator==(const ShownToast&) const = default;
};

inline void PrintTo(const ShownToast& toast, std::ostream* out) {
  *out << toast.kind.toStdString() << " \"" << toast.title.toStdString() << "\"";
  if (!toast.text.isEmpty()) *out << " / \"" << toast.text.toStdString() << "\"";
  if (toast.durationMs) *out << " " << *toast.durationMs << " ms";
}

}  // namespace tirva::test
