/*
 * Builds changed copies of a window record and two text forms, of which the log form passes the
 * title through redacted() and leaves the patient out.
 */
#include "app/detection/window_info.h"

#include "app/platform/base/log.h"

#include <QHashFunctions>

namespace tirva {

WindowInfo WindowInfo::withPatient(std::optional<QString> name) const {
  WindowInfo copy = *this;
  copy.patient = std::move(name);
  return copy;
}

QString WindowInfo::toString() const {
  // Title, process and patient go in with one multi-argument arg() call, so a "%1" inside a title
  // stays as it is.
  return QStringLiteral("WindowInfo(hwnd: %1, title: \"%2\", process: \"%3\", patient: \"%4\")")
      .arg(hwnd)
      .arg(title, process, patient.value_or(QStringLiteral("null")));
}

QString WindowInfo::logText() const {
  return QStringLiteral("WindowInfo(hwnd: %1, title: %2, process: \"%3\")")
      .arg(hwnd)
      .arg(redacted(title), process);
}

}  // namespace tirva
