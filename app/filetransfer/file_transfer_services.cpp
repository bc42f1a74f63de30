/*
 * Registers the factory that builds the file-transfer screen state; it captures the dependencies
 * by reference, so they must outlive it.
 */
#include "app/filetransfer/file_transfer_services.h"

#include "app/filetransfer/file_transfer_screen_state.h"

namespace tirva {

QList<ScreenStateFactory> fileTransferScreenStates(const FileTransferDependencies& deps) {
  return {{QStringLiteral("FileTransferConfigurationScreen"),
           [&deps](const QVariant&) { return new FileTransferScreenState(deps); }}};
}

}  // namespace tirva
