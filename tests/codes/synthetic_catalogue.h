/*
 * Generates a catalogue from the running index alone, so the same count gives the same bytes on
 * each call and results can be compared between runs. syntheticIcdCatalogue() writes the JSON text
 * that a loader reads; syntheticIcdRows() parses that very text back into lists for the index, so
 * both forms describe the same codes in the same order.
 */
#pragma once

#include "app/platform/base/json.h"
#include "app/recording/form/billing_code_entry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// A generated ICD catalogue file of the size of the full ICD-10-GM (about 20,000 codes), for
// the loader tests and the search benchmark: codes "A00.0" upwards, German titles with
// umlauts, synonyms on every third code.
namespace tirva::test {

inline QByteArray syntheticIcdCatalogue(int count) {
  static const std::array<const char*, 12> kPrefixes{
      "Akute",        "Chronische",   "Sonstige",     "Rezidivierende",
      "Beidseitige",  "Einseitige",   "Angeborene",   "Erworbene",
      "Entzündliche", "Degenerative", "Traumatische", "Postoperative"};
  static const std::array<const char*, 16> kNouns{"Otitis",           "Sinusitis",
                                                  "Schwerhörigkeit",  "Gehörgangsentzündung",
                                                  "Stimmstörung",     "Schluckstörung",
                                                  "Nasenbluten",      "Ohrgeräusch",
                                                  "Mandelentzündung", "Kehlkopfentzündung",
                                                  "Atembehinderung",  "Trommelfellverletzung",
                                                  "Schwindel",        "Lymphknotenschwellung",
                                                  "Drüsenentzündung", "Hörminderung"};
  static const std::array<const char*, 12> kPlaces{
      "des äußeren Ohres", "des Mittelohres",    "der Nasenhöhle", "der Kieferhöhle",
      "des Kehlkopfes",    "der Stimmlippen",    "des Rachens",    "der Ohrmuschel",
      "der Zunge",         "der Speicheldrüsen", "des Halses",     "der Stirnhöhle"};
  static const std::array<const char*, 5> kEndings{"", ", nicht näher bezeichnet",
                                                   ", näher bezeichnet", " mit Komplikationen",
                                                   " ohne Komplikationen"};
  static const std::array<const char*, 6> kSynonyms{"Ohrensausen",     "Heiserkeit",
                                                    "Halsweh",         "Nasenverstopfung",
                                                    "Taubheitsgefühl", "Druckgefühl im Ohr"};
  // Set up as an array so that a count of 0 writes an empty list instead of null.
  Json codes = Json::array();
  for (int i = 0; i < count; ++i) {
    // Past Z99.9 a further digit keeps every code its own.
    const QString round = i >= 26000 ? QString::number(i / 26000) : QString();
    // Index 1234 gives letter B, then 23, then 4: "B23.4". Index 25999 is "Z99.9", and 26000
    // starts again at A with a 1 appended: "A00.01".
    const QString code = QStringLiteral("%1%2.%3%4")
                             .arg(QChar(u'A' + (i / 1000) % 26))
                             .arg((i / 10) % 100, 2, 10, QChar(u'0'))
                             .arg(i % 10)
                             .arg(round);
    // Spread the word parts so that neighbouring codes differ.
    const unsigned mix = static_cast<unsigned>(i) * 2654435761u;
    // Each part takes other bits of the product, whose unsigned overflow simply wraps. Index 1
    // picks prefix 1, noun 9, place 3 and ending 3: "Chronische Kehlkopfentzündung der Kieferhöhle
    // mit Komplikationen".
    const QString title = QString::fromUtf8(kPrefixes[mix % kPrefixes.size()]) + u' ' +
                          QString::fromUtf8(kNouns[(mix >> 8) % kNouns.size()]) + u' ' +
                          QString::fromUtf8(kPlaces[(mix >> 16) % kPlaces.size()]) +
                          QString::fromUtf8(kEndings[(mix >> 24) % kEndings.size()]);
    Json entry{{"code", code}, {"klassentitel", title}};
    if (i % 3 == 0) {
      // The second synonym comes from the nouns used in titles, so a search for such a noun can
      // hit titles and synonyms alike.
      entry["synonyms"] = Json::array({QString::fromUtf8(kSynonyms[(mix >> 4) % kSynonyms.size()]),
                                       QString::fromUtf8(kNouns[(mix >> 12) % kNouns.size()])});
    }
    codes.push_back(std::move(entry));
  }
  return toJsonBytes(Json{{"codes", codes}});
}

// The same catalogue as the register's index takes it: an entry and its synonyms per code.
struct SyntheticRows {
  // Both lists run in parallel: the synonyms at an index belong to the entry at that index.
  QList<BillingCodeEntry> entries;
  QList<QStringList> synonyms;
};

inline SyntheticRows syntheticIcdRows(int count) {
  SyntheticRows rows;
  // The document needs a name of its own, because the loop below walks a reference into it.
  const Json document = Json::parse(syntheticIcdCatalogue(count).toStdString());
  for (const Json& code : document.at("codes")) {
    rows.entries.append({code.at("code").get<QString>(), code.at("klassentitel").get<QString>()});
    QStringList terms;
    // at() throws on a missing key, and only every third code has synonyms.
    if (code.contains("synonyms")) {
      for (const Json& synonym : code.at("synonyms")) terms << synonym.get<QString>();
    }
    // Appended even when empty; skipping it would shift the synonyms of the codes that follow.
    rows.synonyms.append(terms);
  }
  return rows;
}

}  // namespace tirva::test
