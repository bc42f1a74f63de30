#pragma once

#include "app/backup/pvs_preset.h"
#include "app/platform/base/json.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace tirva {

class HostedClient;

// The ready-made configurations per practice-management system ("pvs_automation_presets") and
// the signed-in user's practice system ("[PVS_TEMPLATE]"). No call fails: failures end in none
// or an empty list.
class PvsPresetService : public QObject {
  Q_OBJECT
public:
  static constexpr std::chrono::milliseconds kQueryLimit = std::chrono::seconds(10);

  explicit PvsPresetService(HostedClient& client, QObject* parent = nullptr);

  // The user's practice-system key ("users"."pvs") in lower case, or none. Read once per
  // signed-in user; a failed read is asked again on the next call, a sign-out forgets it.
  QCoro::Task<std::optional<QString>> fetchUserPvs();
  // The preset document of the user's practice system for the type; none without one.
  QCoro::Task<std::optional<Json>> fetchPresetConfig(QString type);
  // The active presets by "sort_order", then "display_name"; rows without a display name are
  // left out.
  QCoro::Task<std::vector<PvsPreset>> listPresets();
  QCoro::Task<std::optional<Json>> fetchPresetConfigById(qint64 presetId);

private:
  struct UserPvs {
    QString userId;
    std::optional<QString> pvs;
  };

  HostedClient& client_;
  std::optional<UserPvs> userPvs_;
};

}  // namespace tirva
