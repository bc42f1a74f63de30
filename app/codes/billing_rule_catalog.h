#pragma once

#include "app/codes/asset_catalog.h"
#include "app/codes/vocabulary_index.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace tirva {

// The content of a billing rule file (EBM or GOÄ): {"codes": {<code>: {"name": ...}, ...}}.
struct BillingRules {
  VocabularyIndex index{false};
  // Only codes with a description.
  QHash<QString, QString> descriptions;
  // Why the file gave no entries although it is JSON; empty when it is well-formed.
  QString problem;
};

// Reads the file's text. A member that is not an object, or lacks "name", gives an entry with
// an empty description; a document or "codes" that is not an object gives no entries (with a
// problem). Throws StorageError naming the file when the text is not JSON.
BillingRules parseBillingRules(const QByteArray& bytes, const QString& fileName);

// A billing catalogue (EBM or GOÄ service codes with their names), read once per run from its
// asset file. Its load fails with StorageError when the file cannot be read or is not JSON.
class BillingRuleCatalog : public AssetCatalog<BillingRules> {
public:
  explicit BillingRuleCatalog(QString assetPath);

  // The description stored for the trimmed code (exact); none before the load.
  std::optional<QString> descriptionFor(const QString& code) const;
};

}  // namespace tirva
