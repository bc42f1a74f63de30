#pragma once

#include "app/config/file_transfer_configuration.h"
#include "app/transfer/export_strategy.h"

#include <memory>

namespace tirva {

class Clock;

// The strategy of a file format. Throws ExportArgumentError for `custom` ("Custom format not
// yet implemented").
std::unique_ptr<ExportStrategy> exportStrategyForFormat(FileTransferFormat format,
                                                        const Clock& clock);

}  // namespace tirva
