#pragma once

#include "app/core/value_record.h"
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

  auto fields() const {
    return std::tuple(field(u"hwnd", hwnd), field(u"title", title), field(u"process", process),
                      field(u"patient", patient));
  }
  friend size_t qHash(const WindowInfo& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  bool operator==(const WindowInfo&) const = default;
  // Carries the title and the patient: never for a log line (use logText).
  QString toString() const;
  // What a log line may show: handle, title length and process.
  QString logText() const;
};

}  // namespace tirva
