#pragma once

#include "app/config/file_transfer_configuration.h"
#include "app/transfer/export_strategy.h"

#include <memory>

namespace tirva {

class Clock;

// The strategy of a file format. Throws ExportArgumentError for `custom` ("Custom format not
// yet implemented") and for a format whose strategy this build does not have yet.
std::unique_ptr<ExportStrategy> exportStrategyForFormat(FileTransferFormat format,
                                                        const Clock& clock);

}  // namespace tirva
