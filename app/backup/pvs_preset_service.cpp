/*
 * Reads ready-made configurations and the user's practice system from hosted tables.
 * `fetchPresetConfig` first gets the practice system through `fetchUserPvs`, which keeps its
 * answer per user, and then looks for the matching preset. `listPresets` and
 * `fetchPresetConfigById` work without the user's practice system: the first gives the entries to
 * choose from, the second the document of one of them. Exceptions from the queries are caught
 * inside each method, so callers see them as none or an empty list.
 */
#include "app/backup/pvs_preset_service.h"

#include "app/backup/row_fields.h"
#include "app/platform/base/log.h"
#include "app/platform/hosted/hosted_client.h"

namespace tirva {

namespace {

const QString kPresetTag = QStringLiteral("[PVS_TEMPLATE] ");
const QString kPresetsTable = QStringLiteral("pvs_automation_presets");

// No row, no "config_json" and a "config_json" that is no object all end in none, so callers need
// just one check.
std::optional<Json> objectOrNone(const std::optional<Json>& row) {
  if (!row) return std::nullopt;
  const auto config = row->find("config_json");
  if (config == row->end() || !config->is_object()) return std::nullopt;
  return *config;
}

bool hasDisplayName(const Json& row) {
  const auto name = row.find("display_name");
  return name != row.end() && name->is_string() && !name->get<std::string>().empty();
}

}  // namespace

PvsPresetService::PvsPresetService(HostedClient& client, QObject* parent)
    : QObject(parent), client_(client) {
  // The service is the context object of the connection, so the lambda is no longer called once
  // the service is destroyed.
  connect(&client_.auth(), &HostedAuth::authStateChanged, this, [this](AuthChangeEvent event) {
    if (event == AuthChangeEvent::signedOut) userPvs_.reset();
  });
}

QCoro::Task<std::optional<QString>> PvsPresetService::fetchUserPvs() {
  const auto user = client_.auth().currentUser();
  if (!user) co_return std::nullopt;
  // The kept answer carries the user's id, so another user signing in does not get the previous
  // one's practice system.
  if (userPvs_ && userPvs_->userId == user->id) {
    const std::optional<QString> kept = userPvs_->pvs;  // co_return would move from the member
    co_return kept;
  }
  try {
    HostedQuery query = client_.from(QStringLiteral("users"));
    query.select(QStringLiteral("pvs")).eq(QStringLiteral("user_id"), user->id);
    const std::optional<Json> row = co_await query.maybeSingle(kQueryLimit);
    std::optional<QString> pvs;
    if (row) {
      const auto value = row->find("pvs");
      // A missing or non-text value leaves `pvs` at none. Lower case matters because
      // `fetchPresetConfig` compares the key for equality: a stored "Medistar" is looked up as
      // "medistar".
      if (value != row->end() && value->is_string()) pvs = value->get<QString>().toLower();
    }
    // A none that was read successfully is kept too and not asked for again; the failure path
    // below leaves the kept value alone, so the next call retries.
    userPvs_ = UserPvs{user->id, pvs};
    co_return pvs;
  } catch (...) {
    logWarning(kPresetTag + QStringLiteral("Error reading the user's practice system: ") +
               describeError(std::current_exception()));
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<Json>> PvsPresetService::fetchPresetConfig(QString type) {
  // Signed out, no practice system and a failed read all look the same here, and no preset query
  // is sent.
  const std::optional<QString> pvs = co_await fetchUserPvs();
  if (!pvs) co_return std::nullopt;
  try {
    HostedQuery query = client_.from(kPresetsTable);
    query.select(QStringLiteral("config_json"))
        .eq(QStringLiteral("pvs"), *pvs)
        .eq(QStringLiteral("config_type"), type);
    const std::optional<Json> row = co_await query.maybeSingle(kQueryLimit);
    co_return objectOrNone(row);
  } catch (...) {
    co_return std::nullopt;  // no preset for this practice system, or none readable
  }
}

QCoro::Task<std::vector<PvsPreset>> PvsPresetService::listPresets() {
  try {
    HostedQuery query = client_.from(kPresetsTable);
    query
        .select(QStringLiteral(
            "id, pvs, display_name, description, config_type, automation_mode, sort_order"))
        .is(QStringLiteral("is_active"), true)
        .order(QStringLiteral("sort_order"), true)
        .order(QStringLiteral("display_name"), true);
    const Json rows = co_await query.execute(kQueryLimit);
    // Rows without a name are dropped here without a log line; `convertRows` warns about those it
    // cannot convert.
    Json named = Json::array();
    for (const Json& row : rows) {
      if (hasDisplayName(row)) named.push_back(row);
    }
    co_return row_fields::convertRows<PvsPreset>(
        named, &PvsPreset::fromRow, kPresetTag + QStringLiteral("Skipping unreadable template"));
  } catch (...) {
    logWarning(kPresetTag + QStringLiteral("Error listing templates: ") +
               describeError(std::current_exception()));
    co_return std::vector<PvsPreset>{};
  }
}

QCoro::Task<std::optional<Json>> PvsPresetService::fetchPresetConfigById(qint64 presetId) {
  try {
    HostedQuery query = client_.from(kPresetsTable);
    query.select(QStringLiteral("config_json")).eq(QStringLiteral("id"), presetId);
    const std::optional<Json> row = co_await query.maybeSingle(kQueryLimit);
    co_return objectOrNone(row);
  } catch (...) {
    logWarning(kPresetTag + QStringLiteral("Error loading template %1: ").arg(presetId) +
               describeError(std::current_exception()));
    co_return std::nullopt;
  }
}

}  // namespace tirva
