#pragma once

#include "app/recording/form/patient_form_data.h"
#include "app/transfer/export_strategy.h"

#include <QString>

#include <gtest/gtest.h>

// Running an export strategy in a test.
namespace tirva::test {

inline QString exportWith(const ExportStrategy& strategy, const Json& settings,
                          const PatientFormData& form = {},
                          const QString& encoding = QStringLiteral("utf-8"),
                          const QString& patientId = QStringLiteral("4711")) {
  return strategy.exportContent(encoding, settings, form, patientId);
}

// The message of the failure of type E that `run` raises; a test failure when there is none.
template <typename E, typename Run>
QString failureOf(Run run) {
  try {
    run();
  } catch (const E& error) {
    return error.message();
  }
  ADD_FAILURE() << "no failure";
  return {};
}

}  // namespace tirva::test
