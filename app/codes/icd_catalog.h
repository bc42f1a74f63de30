#pragma once

#include "app/codes/asset_catalog.h"
#include "app/codes/vocabulary_index.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace tirva {

// The content of an ICD catalogue file: {"codes": [{"code", "klassentitel", "synonyms"?}]}.
struct IcdCatalogContent {
  VocabularyIndex index{false};
  // Catalogue key to the class title followed by the synonyms; a later code with the same
  // key replaces an earlier one.
  QHash<QString, QStringList> terms;
};

// Throws StorageError naming the file (never its content) when the text is not JSON, "codes"
// is not an array of objects with the texts "code" and "klassentitel", or a "synonyms" array
// holds something other than texts. A "synonyms" value that is not an array counts as none.
IcdCatalogContent parseIcdCatalog(const QByteArray& bytes, const QString& fileName);

// The code trimmed, in upper case, without one trailing ".": " h66. " gives "H66".
QString icdCatalogKey(const QString& code);

// The ICD-10-GM catalogue with class titles and synonyms, read once per run from its asset
// file. Its load fails with StorageError when the file cannot be read or is malformed.
class IcdCatalog : public AssetCatalog<IcdCatalogContent> {
public:
  explicit IcdCatalog(QString assetPath);

  // The class title and synonyms of the code's catalogue key; empty when unknown or not loaded.
  QStringList synonymsFor(const QString& code) const;
};

}  // namespace tirva
