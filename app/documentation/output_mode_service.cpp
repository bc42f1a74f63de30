/*
 * Reads and stores the two writing styles through the profile-row helpers, with opposite handling
 * of failure: load() turns an exception into the short style for both, while saveMode() lets it
 * reach the awaiting caller. Both look up the signed-in user anew, so no user id is kept between
 * calls.
 */
#include "app/documentation/output_mode_service.h"

#include "app/config/config_json_fields.h"
#include "app/documentation/hosted_user.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

namespace tirva {

OutputModeService::OutputModeService(HostedClient& client) : client_(client) {}

QCoro::Task<std::pair<QString, QString>> OutputModeService::load() {
  try {
    const QString userId = requireSignedInUser(client_);
    const std::optional<Json> row = co_await readProfileRowIfAny(
        client_, userId, QStringLiteral("output_mode, output_mode_recommendation"));
    const Json empty = Json::object();
    // Without a row both lookups run on an empty object and give their defaults; `empty` has its
    // own name because `values` may refer to it.
    const Json& values = row ? *row : empty;
    const QString outputMode =
        normalizeOutputMode(config_json::text(values, "output_mode", kShortStyle));
    const QString recommendation =
        config_json::text(values, "output_mode_recommendation", QString());
    // The recommendation is compared as stored, not normalised: "prosaic" with an empty
    // recommendation gives prosaic for both.
    const bool known = recommendation == kShortStyle || recommendation == kProsaicStyle;
    co_return std::pair{outputMode, known ? recommendation : outputMode};
  } catch (...) {
    logInfo(QStringLiteral("[OutputModeService] Falling back to short: ") +
            describeError(std::current_exception()));
    co_return std::pair{kShortStyle, kShortStyle};
  }
}

QCoro::Task<> OutputModeService::saveMode(OutputModeSection section, QString style) {
  const QString userId = requireSignedInUser(
      client_, QStringLiteral("Cannot save output mode without an authenticated user."));
  const char* column =
      section == OutputModeSection::anamnese ? "output_mode" : "output_mode_recommendation";
  const Json values{{column, normalizeOutputMode(style)}};
  co_await updateProfileRow(client_, userId, values);
}

}  // namespace tirva
