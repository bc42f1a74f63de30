#pragma once

#include "app/platform/base/json.h"

#include <QByteArray>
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
  Json codes = Json::array();
  for (int i = 0; i < count; ++i) {
    const QString code = QStringLiteral("%1%2.%3")
                             .arg(QChar(u'A' + (i / 1000) % 26))
                             .arg((i / 10) % 100, 2, 10, QChar(u'0'))
                             .arg(i % 10);
    // Spread the word parts so that neighbouring codes differ.
    const unsigned mix = static_cast<unsigned>(i) * 2654435761u;
    const QString title = QString::fromUtf8(kPrefixes[mix % kPrefixes.size()]) + u' ' +
                          QString::fromUtf8(kNouns[(mix >> 8) % kNouns.size()]) + u' ' +
                          QString::fromUtf8(kPlaces[(mix >> 16) % kPlaces.size()]) +
                          QString::fromUtf8(kEndings[(mix >> 24) % kEndings.size()]);
    Json entry{{"code", code}, {"klassentitel", title}};
    if (i % 3 == 0) {
      entry["synonyms"] = Json::array({QString::fromUtf8(kSynonyms[(mix >> 4) % kSynonyms.size()]),
                                       QString::fromUtf8(kNouns[(mix >> 12) % kNouns.size()])});
    }
    codes.push_back(std::move(entry));
  }
  return toJsonBytes(Json{{"codes", codes}});
}

}  // namespace tirva::test
