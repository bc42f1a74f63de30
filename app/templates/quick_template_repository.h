#pragma once

#include "app/templates/quick_template.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace tirva {

class HostedClient;

// The signed-in user's quick templates in "user_schnellvorlagen". The database's row-level
// security decides which rows a user reads and writes; no query names a user, the insert writes
// the owner. Every call has kDocumentationQueryLimit.
class QuickTemplateRepository {
public:
  explicit QuickTemplateRepository(HostedClient& client);

  // Newest first (rows without a creation time last). Never fails: a failed query gives an
  // empty list, a row that cannot be read is left out with a log line.
  QCoro::Task<QuickTemplateList> loadUserQuickTemplates();
  // Throws on failure ("No user logged in" without a session).
  QCoro::Task<> insertQuickTemplate(QString name, std::shared_ptr<const PatientFormData> data);
  // Also drops the template's document map. A row that no update reached (gone, or not the
  // user's) fails with DatabaseError "PGRST116" instead of passing silently.
  QCoro::Task<> updateQuickTemplate(QString id, QString name,
                                    std::shared_ptr<const PatientFormData> data);
  // The same for a deletion that removed nothing.
  QCoro::Task<> deleteQuickTemplate(QString id);
  // Whether some template carries a document map. Throws on failure.
  QCoro::Task<bool> hasWordTemplates();

private:
  HostedClient& client_;
};

// The payload of an update: the name, the data and no document map.
Json quickTemplatePayload(const QString& name, const PatientFormData& data);

}  // namespace tirva
