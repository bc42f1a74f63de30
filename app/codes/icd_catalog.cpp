/*
 * Turns an ICD catalogue file into a search index and a table of terms by normalised code. Parsing
 * is strict: the first malformed entry throws and no partial content is returned. The catalogue
 * class hands this parser to its base and looks up terms with the same key function that filled
 * the table, so both sides must keep using it.
 */
#include "app/codes/icd_catalog.h"

#include "app/codes/catalog_assets.h"
#include "app/platform/base/errors.h"

namespace tirva {

namespace {

// The index in the message counts from 0, as the array does.
QString textMember(const Json& object, const char* key, const QString& fileName, size_t index) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) {
    throw StorageError(QStringLiteral("%1: entry %2 has no text \"%3\"")
                           .arg(fileName)
                           .arg(index)
                           .arg(QLatin1String(key)));
  }
  return found->get<QString>();
}

QStringList synonymsOf(const Json& object, const QString& fileName, size_t index) {
  const auto found = object.find("synonyms");
  if (found == object.end() || !found->is_array()) return {};
  QStringList synonyms;
  for (const Json& synonym : *found) {
    if (!synonym.is_string()) {
      throw StorageError(
          QStringLiteral("%1: entry %2 has a synonym that is not a text").arg(fileName).arg(index));
    }
    synonyms.append(synonym.get<QString>());
  }
  return synonyms;
}

}  // namespace

QString icdCatalogKey(const QString& code) {
  QString key = code.trimmed().toUpper();
  // Trimming comes first, so that a dot followed by spaces is still found at the end. Only one dot
  // goes: "h66.." becomes "H66.".
  if (key.endsWith(u'.')) key.chop(1);
  return key;
}

IcdCatalogContent parseIcdCatalog(const QByteArray& bytes, const QString& fileName) {
  const Json json = parseCatalogJson(bytes, fileName);
  // For a document that is not an object, end() stands for "not found", so both cases end in the
  // same error.
  const auto codes = json.is_object() ? json.find("codes") : json.end();
  if (codes == json.end() || !codes->is_array())
    throw StorageError(fileName + QStringLiteral(" has no \"codes\" array"));

  QList<BillingCodeEntry> entries;
  QList<QStringList> synonyms;
  entries.reserve(static_cast<qsizetype>(codes->size()));
  synonyms.reserve(static_cast<qsizetype>(codes->size()));
  IcdCatalogContent content;
  for (size_t i = 0; i < codes->size(); ++i) {
    const Json& element = codes->at(i);
    if (!element.is_object())
      throw StorageError(QStringLiteral("%1: entry %2 is not an object").arg(fileName).arg(i));
    BillingCodeEntry entry{textMember(element, "code", fileName, i),
                           textMember(element, "klassentitel", fileName, i)};
    QStringList entrySynonyms = synonymsOf(element, fileName, i);
    // The terms must be stored before entry and entrySynonyms are moved from below. A code "H66.9"
    // titled "Otitis media" with the synonym "Ohr" is stored as "H66.9" with the list "Otitis
    // media", "Ohr".
    content.terms.insert(icdCatalogKey(entry.code), QStringList{entry.description} + entrySynonyms);
    entries.append(std::move(entry));
    synonyms.append(std::move(entrySynonyms));
  }
  // The two lists run in parallel: synonyms at position i belong to entry i, so each entry appends
  // to both, even when it has no synonyms.
  content.index.build(std::move(entries), synonyms);
  return content;
}

IcdCatalog::IcdCatalog(QString assetPath) : AssetCatalog(std::move(assetPath), parseIcdCatalog) {}

QStringList IcdCatalog::synonymsFor(const QString& code) const {
  // An unknown key gives an empty list, since value() falls back to a default-constructed one.
  return content().terms.value(icdCatalogKey(code));
}

}  // namespace tirva
