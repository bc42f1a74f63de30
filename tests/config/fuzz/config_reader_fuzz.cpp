// Fuzz target of the configuration reader: the bytes of "automation_config.json" and of the
// stored integration settings, read as every start reads them. Besides crashes (a deeply nested
// file once overflowed the stack) and sanitizer findings it checks that a document that reads
// is read back to the same document once written.
#include "app/config/api_integration_configuration.h"
#include "app/config/automation_target_data.h"
#include "app/config/config_json_fields.h"
#include "app/config/emr_window_config.h"
#include "app/config/file_transfer_configuration.h"
#include "app/config/patient_name_config.h"
#include "app/config/setup_data.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <cstdint>
#include <cstdlib>

namespace {

const QDateTime kWritten(QDate(2026, 1, 15), QTime(9, 0));

template <typename Read>
void readLeniently(Read read) {
  try {
    read();
  } catch (const tirva::TirvaError&) {  // ConfigFormatError and its kin: "not valid"
  } catch (const tirva::Json::exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tirva::setLogHook([](tirva::LogLevel, const QString&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  readLeniently([&] {
    const tirva::Json document =
        tirva::config_json::decodeObjectText(bytes, QStringLiteral("The file"));
    readLeniently([&] {
      const tirva::SetupData setup = tirva::SetupData::fromJson(document);
      // What is written reads back to the same document.
      const QByteArray written = tirva::toJsonBytes(setup.toJson(kWritten));
      const std::optional<tirva::Json> reread = tirva::parseJson(written);
      if (!reread ||
          tirva::toJsonBytes(tirva::SetupData::fromJson(*reread).toJson(kWritten)) != written)
        std::abort();
      // Named items, not structured bindings: clang 14 lambdas cannot capture those.
      for (const auto& item : setup.targets.items())
        readLeniently([&] {
          tirva::AutomationTargetData::fromJson(QString::fromStdString(item.key()), item.value());
        });
      if (setup.emrWindow && setup.emrWindow->is_object())
        readLeniently([&] { tirva::EmrWindowConfig::fromJson(*setup.emrWindow); });
      if (setup.patientNameConfig)
        readLeniently([&] { tirva::PatientNameConfig::fromJson(*setup.patientNameConfig); });
    });
    readLeniently([&] { tirva::FileTransferConfiguration::fromJson(document); });
    readLeniently([&] { tirva::ApiIntegrationConfiguration::fromJson(document); });
  });
  return 0;
}
