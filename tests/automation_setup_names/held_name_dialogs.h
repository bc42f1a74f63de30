#pragma once

#include "app/automation_setup/patient_name_targets_dialog_state.h"
#include "app/ui/dialog_host.h"

#include <QPointer>

#include <memory>

namespace tirva::test {

// Keeps the patient-name dialog the card opens, for the test to answer.
class HeldNameDialogs final : public DialogHost {
public:
  bool showDialog(QObject* state, const QString& qmlFile) override {
    file = qmlFile;
    dialog = qobject_cast<PatientNameTargetsDialogState*>(state);
    owned.reset(state);
    return true;
  }
  QString file;
  QPointer<PatientNameTargetsDialogState> dialog;
  std::unique_ptr<QObject> owned;
};

}  // namespace tirva::test
