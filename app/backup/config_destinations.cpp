/*
 * Compares two configuration documents and reports the folder, path, URL and host settings in
 * which they differ, so that a user can see where data would go before accepting a document.
 * localDestinationChanges fetches the local side from the exporter and hands both to
 * destinationChanges, whose recursive helper walks the proposed document and looks up each
 * counterpart. The walk follows the proposed side, so a destination present just in the local
 * configuration is not reported.
 */
#include "app/backup/config_destinations.h"

#include "app/backup/config_exporter.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <QStringList>
#include <QVariantMap>

namespace tirva {

namespace {

bool isDestinationKey(const QString& key) {
  static const QStringList kEndings{QStringLiteral("folder"), QStringLiteral("path"),
                                    QStringLiteral("url"), QStringLiteral("host")};
  const QString lower = key.toLower();
  for (const QString& ending : kEndings) {
    if (lower.endsWith(ending)) return true;
  }
  return false;
}

const Json* member(const Json* object, const std::string& key) {
  if (!object || !object->is_object()) return nullptr;
  const auto found = object->find(key);
  return found == object->end() ? nullptr : &*found;
}

// Walks both documents in step; `current` becomes null once the local side lacks a branch, and the
// walk goes on so that new destinations still show up. With exportFolder "C:/a" here and "D:/b"
// proposed inside fileTransferConfig, the entry is {"fileTransferConfig.exportFolder", "C:/a",
// "D:/b"}. Arrays are not entered.
void collect(const Json* current, const Json& proposed, const QString& place,
             std::vector<DestinationChange>& changes) {
  if (!proposed.is_object()) return;
  for (const auto& [key, value] : proposed.items()) {
    const QString name = QString::fromStdString(key);
    const QString setting = place.isEmpty() ? name : place + QLatin1Char('.') + name;
    const Json* currentValue = member(current, key);
    if (value.is_object()) {
      collect(currentValue, value, setting, changes);
      continue;
    }
    if (!value.is_string() || !isDestinationKey(name)) continue;
    // A missing or non-text local value reads as empty, so an empty proposed text against it is no
    // change.
    const QString before =
        currentValue && currentValue->is_string() ? currentValue->get<QString>() : QString();
    const QString after = value.get<QString>();
    if (before != after) changes.push_back({setting, before, after});
  }
}

}  // namespace

std::vector<DestinationChange> destinationChanges(const Json& current, const Json& proposed) {
  std::vector<DestinationChange> changes;
  collect(&current, proposed, QString(), changes);
  return changes;
}

QVariantList destinationChangesForView(const std::vector<DestinationChange>& changes) {
  QVariantList list;
  for (const DestinationChange& change : changes) {
    list.append(QVariantMap{{QStringLiteral("setting"), change.setting},
                            {QStringLiteral("current"), change.current},
                            {QStringLiteral("proposed"), change.proposed}});
  }
  return list;
}

QCoro::Task<std::vector<DestinationChange>> localDestinationChanges(ConfigExporter& exporter,
                                                                    QString type, Json document) {
  // Stays an empty object when nothing is configured or the read throws, so each non-empty
  // destination then counts as changed from empty.
  Json current = Json::object();
  try {
    const std::optional<Json> local = co_await exporter.localDocument(type);
    if (local) current = *local;
  } catch (...) {
    logWarning(QStringLiteral("[CONFIG_PROPOSAL] Local configuration unreadable, showing every "
                              "destination: ") +
               describeError(std::current_exception()));
  }
  co_return destinationChanges(current, document);
}

}  // namespace tirva
