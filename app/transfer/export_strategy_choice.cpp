#include "app/transfer/export_strategy_choice.h"

#include "app/transfer/export_argument_error.h"
#include "app/transfer/gdt_export_strategy.h"

namespace tirva {

std::unique_ptr<ExportStrategy> exportStrategyForFormat(FileTransferFormat format,
                                                        const Clock& clock) {
  switch (format) {
    case FileTransferFormat::isynetDachau:
    case FileTransferFormat::gdt:
    case FileTransferFormat::tomedo:
      return std::make_unique<GDTExportStrategy>(clock);
    case FileTransferFormat::custom:
      throw ExportArgumentError(QStringLiteral("Custom format not yet implemented"));
    case FileTransferFormat::medisoftware:
    case FileTransferFormat::pegamed:
    case FileTransferFormat::interarzt:
    case FileTransferFormat::s3:
    case FileTransferFormat::dbi:
      break;
  }
  throw ExportArgumentError(QStringLiteral("The export format ") +
                            kFileTransferFormats.stored(format) +
                            QStringLiteral(" is not available in this version"));
}

}  // namespace tirva
