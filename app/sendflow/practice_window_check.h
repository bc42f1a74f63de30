#pragma once

#include "app/detection/window_info.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class AutomationConfigLoader;
class AutomationService;
class LanguageState;
class PatientValidator;
class WindowUtils;

// Lets the doctor choose one of `windows` under the translated `message`; none when closed
// without a choice.
using WindowChooser =
    std::function<QCoro::Task<std::optional<WindowInfo>>(QList<WindowInfo>, QString)>;

struct PracticeWindowServices {
  AutomationConfigLoader& loader;
  WindowUtils& windows;
  PatientValidator& validator;
  AutomationService& automation;
  WindowChooser choose;
  const LanguageState& language;
};

// What the window check of a confirmed "native" send found: cancelled (the doctor closed the
// window choice), or the patient read from the chosen window (none when nothing was read).
struct PracticeWindowResult {
  bool cancelled = false;
  std::optional<QString> patientName;
};

// Finds the practice-system windows of the configured search ("praxis" by default) and reads
// the patient from the one that belongs to this consultation: a single window directly; of
// several the one showing the screen's patient, of several such the one whose title is
// clearly closest to the configured window title, else the doctor chooses. Never logs a
// title or a name.
QCoro::Task<PracticeWindowResult> checkPracticeWindow(PracticeWindowServices services,
                                                      QString screenPatientName);

}  // namespace tirva
