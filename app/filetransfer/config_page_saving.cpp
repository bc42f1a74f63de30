/*
 * Reports how storing the settings went: the watcher reload goes to the log, success and error go
 * to the toasts of the given dependencies.
 */
#include "app/filetransfer/config_page_saving.h"

#include "app/filetransfer/file_transfer_services.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/ui/toast_sink.h"

namespace tirva {

// The texts are taken by value because the task suspends and the caller's strings may be gone by
// then; `deps` is a reference and must outlive the task.
QCoro::Task<> reloadImportWatcherLogged(const FileTransferDependencies& deps, QString tag,
                                        QString successLine, QString failurePrefix) {
  try {
    co_await deps.reloadImportWatcher();
    logInfo(tag + successLine);
  } catch (...) {
    logWarning(tag + failurePrefix + describeError(std::current_exception()));
  }
}

void showConfigSaved(const FileTransferDependencies& deps, const AppStrings& strings) {
  deps.toasts.showToast(
      QStringLiteral("success"),
      strings.tr(QStringLiteral("common.success")) + QStringLiteral(" - Configuration applied"),
      kConfigSavedToastMs);
}

void showConfigError(const FileTransferDependencies& deps, const AppStrings& strings,
                     const QString& text) {
  deps.toasts.showToast(QStringLiteral("error"),
                        strings.tr(QStringLiteral("common.error")) + QStringLiteral(": ") + text,
                        kConfigErrorToastMs);
}

// Turns the exception into text and hands it to the overload above, so both kinds of error get the
// same prefix and duration.
void showConfigError(const FileTransferDependencies& deps, const AppStrings& strings,
                     const std::exception_ptr& error) {
  showConfigError(deps, strings, describeError(error));
}

}  // namespace tirva
