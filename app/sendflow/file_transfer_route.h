#pragma once

#include "app/sendflow/send_route.h"

#include <chrono>
#include <functional>

namespace tirva {

class DocumentationExportService;
class ExportPatientSource;
class ExportPickupNotifier;
class LanguageState;
class PreferencesStore;

struct FileTransferRouteServices {
  PreferencesStore& preferences;
  DocumentationExportService& exports;
  ExportPatientSource& patients;
  std::function<ExportPickupNotifier&()> pickup;  // created on its first use
  const LanguageState& language;
};

// The modes "file_transfer" and "gdt": the prepared form written as one export file in the
// configured format, its pick-up tracked. Every failure is a toast; nothing counts as sent.
class FileTransferRoute final : public SendRoute {
public:
  static constexpr std::chrono::milliseconds kFailureDuration{4000};
  static constexpr std::chrono::milliseconds kSuccessDuration{3000};

  explicit FileTransferRoute(FileTransferRouteServices services) : services_(std::move(services)) {}

  QCoro::Task<RouteOutcome> send(RouteRequest request) override;

private:
  QCoro::Task<RouteOutcome> exportFile(StateGuard<ConversationPageState> page, PatientFormData form,
                                       IcdProvenanceMap provenance);

  FileTransferRouteServices services_;
};

}  // namespace tirva
