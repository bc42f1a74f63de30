#pragma once

#include <QString>

#include <functional>

namespace tirva {

// What a part of the consultation screen knows of its screen: the patient it shows, whether it
// is still shown, and the one rule for what every consultation screen shares (the session, the
// form, toasts): only the top screen whose patient both the session and the form are bound to
// acts on it.
struct ConsultationScreenRule {
  std::function<QString()> patientId;
  std::function<bool()> isShown;
  std::function<bool()> actsOnSession;
};

}  // namespace tirva
