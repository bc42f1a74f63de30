#pragma once

#include "app/platform/desktop/desktop.h"

#include <QString>

#include <optional>

namespace tirva {

// One top-level window of the desktop as the detection sees it.
struct WindowInfo {
  WindowHandle hwnd = 0;
  QString title;
  QString process;                 // the image file name of the owning process; may be empty
  std::optional<QString> patient;  // the patient read from the window, when one was read

  WindowInfo withPatient(std::optional<QString> name) const;

  bool operator==(const WindowInfo&) const = default;
  // Carries the title and the patient: never for a log line (use logText).
  QString toString() const;
  // What a log line may show: handle, title length and process.
  QString logText() const;
};
size_t qHash(const WindowInfo& info, size_t seed = 0);

}  // namespace tirva
