#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>

namespace tirva {

// Whether the practice system has picked up a patient's exported documentation, as the patient
// list shows it. The file export's pick-up tracking is the one implementation; main composes it.
class PatientPickups {
public:
  virtual ~PatientPickups() = default;
  virtual bool isPickedUp(const QString& patientId) const = 0;
  // Runs `changed` after every change of any patient's pick-up, while `context` lives.
  virtual QMetaObject::Connection watchPickups(QObject* context, std::function<void()> changed) = 0;
};

}  // namespace tirva
