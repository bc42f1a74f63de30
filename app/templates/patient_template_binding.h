#pragma once

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class HostedClient;

// Remembers on the patient's row ("patients.word_template_id") which word-processor template
// belongs to the patient's letter; none forgets it. The patient id must be a whole number.
// Never throws: a failure (an id that is no number, no row of the user) is a log line.
QCoro::Task<> savePatientTemplateBinding(HostedClient& client, QString patientId,
                                         std::optional<QString> templateId);

}  // namespace tirva
