#pragma once

#include "app/documentation/findings_category_template.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class HostedClient;

// Reads and writes the signed-in user's rows of "findings_categories_templates". Every call
// filters on the user's id; writes without a signed-in user fail with "No user logged in".
// Failures of the hosted project throw its errors (DatabaseError, SocketError, TimeoutError).
class FindingsTemplateRepository {
public:
  explicit FindingsTemplateRepository(HostedClient& client);

  // The user's rows by category; empty without a signed-in user.
  QCoro::Task<FindingsTemplateList> fetchTemplates();
  // The stored row. The label is trimmed; an empty one is stored as none.
  QCoro::Task<FindingsCategoryTemplate> insertTemplate(QString category,
                                                       std::optional<QString> label,
                                                       QString templateText);
  // The stored row; DatabaseError "PGRST116" when no row of the user has the id.
  QCoro::Task<FindingsCategoryTemplate> updateTemplate(QString category,
                                                       std::optional<QString> label, QString id,
                                                       QString templateText);
  QCoro::Task<> deleteTemplate(QString id);

private:
  HostedClient& client_;
};

}  // namespace tirva
