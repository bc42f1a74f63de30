/*
 * Saves the patient-name choice as a read-modify-write of the whole configuration: load what is
 * stored, replace one section, write everything back. Either step can fail, which is logged and
 * answered with false.
 */
#include "app/automation_setup/patient_name_targets_save.h"

#include "app/config/automation_data_service.h"
#include "app/core/local_time_text.h"
#include "app/platform/base/clock.h"

#include <QDebug>

namespace tirva {
namespace {

// Starting from an explicit array makes an empty selection be stored as [] and not as null; the
// order of the ids is kept.
Json idsJson(const QStringList& ids) {
  Json list = Json::array();
  for (const QString& id : ids) list.push_back(id.toStdString());
  return list;
}

}  // namespace

// `data` and `clock` are used again after a suspension, so both must outlive the task; the texts
// are taken by value and need no such care from the caller.
QCoro::Task<bool> saveNameConfig(AutomationDataService& data, Clock& clock, QString concatenation,
                                 QStringList targetIds) {
  qInfo().noquote() << "[PATIENT_VALIDATOR] Saving patient name config:";
  qInfo().noquote() << "[PATIENT_VALIDATOR]   Target IDs: [" +
                           targetIds.join(QStringLiteral(", ")) + "]";
  qInfo().noquote() << "[PATIENT_VALIDATOR]   Concatenation: \"" + concatenation + "\"";
  std::optional<SetupData> setup = co_await data.loadSetupDataToChange();
  if (!setup) {
    qWarning().noquote() << "[PATIENT_VALIDATOR] Error saving patient name config: the "
                            "configuration cannot be read";
    co_return false;
  }
  // The loaded setup is carried over whole, because the save writes all of it and a freshly built
  // one would drop the other sections.
  SetupData next = std::move(*setup);
  next.patientNameConfig = Json{{"targetIds", idsJson(targetIds)},
                                {"concatenationString", concatenation.toStdString()},
                                {"lastModified", localIsoTime(clock.now()).toStdString()}};
  if (!co_await data.saveLocalConfig(std::move(next))) {
    qWarning().noquote()
        << "[PATIENT_VALIDATOR] Error saving patient name config: the file could not be written";
    co_return false;
  }
  qInfo().noquote() << "[PATIENT_VALIDATOR] Patient name config saved successfully";
  co_return true;
}

}  // namespace tirva
