/*
 * Turns a configured file format into a newly made strategy object that the caller owns. Several
 * formats share the GDT strategy, which alone is given the clock and keeps it by reference, so the
 * clock must outlive the returned object.
 */
#include "app/transfer/export_strategy_choice.h"

#include "app/transfer/bdt_format_strategies.h"
#include "app/transfer/export_argument_error.h"
#include "app/transfer/gdt_export_strategy.h"
#include "app/transfer/medisoftware_export_strategy.h"
#include "app/transfer/pegamed_export_strategy.h"

namespace tirva {

std::unique_ptr<ExportStrategy> exportStrategyForFormat(FileTransferFormat format,
                                                        const Clock& clock) {
  switch (format) {
    case FileTransferFormat::isynetDachau:
    case FileTransferFormat::gdt:
    case FileTransferFormat::tomedo:
      return std::make_unique<GDTExportStrategy>(clock);
    case FileTransferFormat::medisoftware:
      return std::make_unique<MedisoftwareExportStrategy>();
    case FileTransferFormat::pegamed:
      return std::make_unique<PegamedExportStrategy>();
    case FileTransferFormat::interarzt:
      return std::make_unique<InterarztExportStrategy>();
    case FileTransferFormat::s3:
      return std::make_unique<S3ExportStrategy>();
    case FileTransferFormat::dbi:
      return std::make_unique<DbiExportStrategy>();
    case FileTransferFormat::custom:
      // Leaves the switch for the throw below, which also ends the function for a value that
      // matches no enumerator. Without a default label, compilers can warn when a new format has
      // no case.
      break;
  }
  throw ExportArgumentError(QStringLiteral("Custom format not yet implemented"));
}

}  // namespace tirva
