#pragma once

#include "app/platform/base/json.h"

#include <QString>

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace tirva {

class HostedClient;
class PreferencesStore;

// One row of "announcements" as the home screen shows it.
struct Announcement {
  QString id;
  QString title;
  QString markdownBody;
  std::optional<QString> imageUrl;  // each of these only when a text that is not blank
  std::optional<QString> videoUrl;
  std::optional<QString> ctaLabel;

  // Throws AnnouncementFormatError for a missing or non-text "announcement_id" or a non-text
  // "title" or "markdown_body".
  static Announcement fromRow(const Json& row);

  bool operator==(const Announcement&) const = default;
};

// The preference that records, per computer, that an announcement was shown.
QString announcementSeenKey(const QString& announcementId);
QCoro::Task<> markAnnouncementSeen(PreferencesStore& preferences, QString announcementId);

// The first of `rows` (newest first) not yet shown on this computer. A row before it that
// cannot be read fails the walk; rows after it are not looked at.
QCoro::Task<std::optional<Announcement>> selectUnseenAnnouncement(std::vector<Json> rows,
                                                                  PreferencesStore& preferences);

// The newest unseen of the 20 newest active announcements, or none (also without a signed-in
// user). A failure is logged and gives none.
QCoro::Task<std::optional<Announcement>> fetchLatestAnnouncement(HostedClient& client,
                                                                 PreferencesStore& preferences);

}  // namespace tirva
