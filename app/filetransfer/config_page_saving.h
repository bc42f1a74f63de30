#pragma once

#include "app/core/app_strings.h"

#include <QString>

#include <exception>

#include <qcoro/qcorotask.h>

namespace tirva {

struct FileTransferDependencies;

// What the file-transfer and legacy GDT pages share when they store their settings.
inline constexpr int kConfigSavedToastMs = 2000;
inline constexpr int kConfigErrorToastMs = 3000;

// Reloads the import watcher; a failure is only logged ("<tag><failurePrefix><error>"): the
// stored settings stand and the watcher tries again later.
QCoro::Task<> reloadImportWatcherLogged(const FileTransferDependencies& deps, QString tag,
                                        QString successLine, QString failurePrefix);
// "Erfolgreich - Configuration applied" for 2 s.
void showConfigSaved(const FileTransferDependencies& deps, const AppStrings& strings);
// "Fehler: <text>" in red for 3 s.
void showConfigError(const FileTransferDependencies& deps, const AppStrings& strings,
                     const QString& text);
void showConfigError(const FileTransferDependencies& deps, const AppStrings& strings,
                     const std::exception_ptr& error);

}  // namespace tirva
