#pragma once

#include "app/recording/form/billing_code_entry.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tirva {

// A searchable code list behind a code field's suggestions.
class CodeCatalog {
public:
  virtual ~CodeCatalog() = default;

  // Starts the catalogue's one load unless it has started, and completes when it has ended.
  // Callers that only want the catalogue ready soon start it without waiting.
  virtual QCoro::Task<> ensureLoaded() = 0;
  // At most VocabularyIndex::kMaxResults entries; empty until the load has finished.
  virtual QList<BillingCodeEntry> search(const QString& query) const = 0;
};

}  // namespace tirva
