/*
 * Picks the announcement to show and remembers which were shown. fetchLatestAnnouncement queries
 * the active rows and selectUnseenAnnouncement reads them in order until one has no seen mark.
 * Fetching sets no mark: the caller has to use markAnnouncementSeen, which writes the same key
 * that the selection reads.
 */
#include "app/notices/announcement.h"

#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/hosted/hosted_client.h"
#include "app/platform/storage/preferences_store.h"

#include <chrono>

namespace tirva {

namespace {

constexpr std::chrono::seconds kQueryLimit{10};

class AnnouncementFormatError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

// A missing or null column gives an empty text; another type throws, which ends the whole
// selection.
QString textOrEmpty(const Json& row, const char* column) {
  const Json value = row.value(column, Json());
  if (value.is_null()) return {};
  if (!value.is_string())
    throw AnnouncementFormatError(QLatin1String(column) + QStringLiteral(" is not a text"));
  return value.get<QString>();
}

// Here a wrong type counts as absent and does not throw, so a bad optional column cannot cost the
// announcement. The text is returned untrimmed.
std::optional<QString> nonBlankText(const Json& row, const char* column) {
  const Json value = row.value(column, Json());
  if (!value.is_string()) return std::nullopt;
  const QString text = value.get<QString>();
  if (text.trimmed().isEmpty()) return std::nullopt;
  return text;
}

}  // namespace

Announcement Announcement::fromRow(const Json& row) {
  // Required, because the seen mark is stored under this id.
  const Json id = row.value("announcement_id", Json());
  if (!id.is_string())
    throw AnnouncementFormatError(QStringLiteral("announcement_id is missing or not a text"));
  return {id.get<QString>(),
          textOrEmpty(row, "title"),
          textOrEmpty(row, "markdown_body"),
          nonBlankText(row, "image_url"),
          nonBlankText(row, "video_url"),
          nonBlankText(row, "cta_label")};
}

QString announcementSeenKey(const QString& announcementId) {
  return QStringLiteral("announcement_seen_") + announcementId;
}

QCoro::Task<> markAnnouncementSeen(PreferencesStore& preferences, QString announcementId) {
  try {
    co_await preferences.setBool(announcementSeenKey(announcementId), true);
  } catch (...) {
    // A failed write is only logged, so the announcement may be offered again.
    logWarning(QStringLiteral("Error marking announcement as seen: ") +
               describeError(std::current_exception()));
  }
}

// The rows are taken by value, so they live in the coroutine across its waits; preferences is a
// reference and must outlive it.
QCoro::Task<std::optional<Announcement>> selectUnseenAnnouncement(std::vector<Json> rows,
                                                                  PreferencesStore& preferences) {
  for (const Json& row : rows) {
    Announcement announcement = Announcement::fromRow(row);
    const std::optional<bool> seen =
        co_await preferences.getBool(announcementSeenKey(announcement.id));
    // Both an unset preference and a stored false count as unseen.
    if (seen != true) co_return announcement;
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<Announcement>> fetchLatestAnnouncement(HostedClient& client,
                                                                 PreferencesStore& preferences) {
  if (!client.auth().currentUser()) co_return std::nullopt;
  try {
    HostedQuery query = client.from(QStringLiteral("announcements"));
    query.select()
        .eq(QStringLiteral("active"), Json(true))
        .order(QStringLiteral("created_at"))
        .limit(20);
    const Json rows = co_await query.execute(kQueryLimit);
    std::vector<Json> newestFirst(rows.begin(), rows.end());
    // Awaited inside the try, so an unreadable row is also caught and logged below.
    co_return co_await selectUnseenAnnouncement(std::move(newestFirst), preferences);
  } catch (...) {
    logWarning(QStringLiteral("Error fetching announcement: ") +
               describeError(std::current_exception()));
  }
  co_return std::nullopt;
}

}  // namespace tirva
