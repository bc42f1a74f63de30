/*
 * Turns reports of unreadable stored data into error toasts by installing a sink, and ends that by
 * setting an empty one.
 */
#include "app/shell/unreadable_data_notice.h"

#include "app/core/app_strings.h"
#include "app/platform/storage/unreadable_stored_data.h"
#include "app/ui/toast_sink.h"

namespace tirva {

namespace {

constexpr int kUnreadableToastMs = 10000;

}  // namespace

void tellUnreadableDataAsToasts(ToastSink& toasts, const LanguageState& language) {
  // The title is looked up for each report, so it follows the language in force then.
  UnreadableStoredData::setSink([&toasts, &language](const QString& what, const QString& error) {
    toasts.showToast(QStringLiteral("error"),
                     AppStrings::of(&language).tr(QStringLiteral("error.loadingDataError")),
                     what + QStringLiteral(": ") + error, kUnreadableToastMs);
  });
}

void stopTellingUnreadableData() {
  UnreadableStoredData::setSink({});
}

}  // namespace tirva
