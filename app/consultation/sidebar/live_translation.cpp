/*
 * Turns the raw translation text into speaker turns and a language code into a readable name. Both
 * functions depend on nothing but their arguments and constant tables built at first use, so they
 * can be called at any time and in any order.
 */
#include "app/consultation/sidebar/live_translation.h"

#include <QHash>
#include <QRegularExpression>

namespace tirva {

namespace {

// The field order is the column order of the table below: German, French, English.
struct LanguageNames {
  QString de;
  QString fr;
  QString en;
};

// Keys are lower-case codes, so callers have to lower the case before a lookup. The table is built
// once, at the first call.
const QHash<QString, LanguageNames>& languageNames() {
  static const QHash<QString, LanguageNames> names{
      {"de", {"Deutsch", "Allemand", "German"}},
      {"en", {"Englisch", "Anglais", "English"}},
      {"fr", {"Französisch", "Français", "French"}},
      {"it", {"Italienisch", "Italien", "Italian"}},
      {"es", {"Spanisch", "Espagnol", "Spanish"}},
      {"pt", {"Portugiesisch", "Portugais", "Portuguese"}},
      {"nl", {"Niederländisch", "Néerlandais", "Dutch"}},
      {"pl", {"Polnisch", "Polonais", "Polish"}},
      {"ru", {"Russisch", "Russe", "Russian"}},
      {"uk", {"Ukrainisch", "Ukrainien", "Ukrainian"}},
      {"tr", {"Türkisch", "Turc", "Turkish"}},
      {"ar", {"Arabisch", "Arabe", "Arabic"}},
      {"fa", {"Persisch", "Persan", "Persian"}},
      {"ps", {"Paschtu", "Pachto", "Pashto"}},
      {"ku", {"Kurdisch", "Kurde", "Kurdish"}},
      {"ur", {"Urdu", "Ourdou", "Urdu"}},
      {"hi", {"Hindi", "Hindi", "Hindi"}},
      {"ro", {"Rumänisch", "Roumain", "Romanian"}},
      {"bg", {"Bulgarisch", "Bulgare", "Bulgarian"}},
      {"sr", {"Serbisch", "Serbe", "Serbian"}},
      {"hr", {"Kroatisch", "Croate", "Croatian"}},
      {"bs", {"Bosnisch", "Bosnien", "Bosnian"}},
      {"sq", {"Albanisch", "Albanais", "Albanian"}},
      {"el", {"Griechisch", "Grec", "Greek"}},
      {"hu", {"Ungarisch", "Hongrois", "Hungarian"}},
      {"cs", {"Tschechisch", "Tchèque", "Czech"}},
      {"sk", {"Slowakisch", "Slovaque", "Slovak"}},
      {"so", {"Somali", "Somali", "Somali"}},
      {"ti", {"Tigrinya", "Tigrigna", "Tigrinya"}},
      {"am", {"Amharisch", "Amharique", "Amharic"}},
      {"vi", {"Vietnamesisch", "Vietnamien", "Vietnamese"}},
      {"zh", {"Chinesisch", "Chinois", "Chinese"}},
      {"ja", {"Japanisch", "Japonais", "Japanese"}},
      {"ko", {"Koreanisch", "Coréen", "Korean"}},
      {"th", {"Thailändisch", "Thaï", "Thai"}},
  };
  return names;
}

}  // namespace

// Finds the labels and takes the text between one label's end and the next one's start as a turn.
// For example, "Hallo Speaker 1: Guten Tag Speaker 2: " gives "Hallo" without a speaker and "Guten
// Tag" with speaker "1"; the turn of "2" is empty and dropped. A label may stand anywhere in a
// line, but its letter case must match.
QList<SpeakerSegment> splitSpeakerSegments(const QString& text) {
  // Word characters are ASCII ones, as in the backend's own pattern.
  static const QRegularExpression label(QStringLiteral(R"(Speaker\s+(\w+):\s*)"));
  QList<SpeakerSegment> segments;
  // The single place where segments are added, which keeps the rule that a segment's text is
  // trimmed and not empty.
  const auto add = [&segments](std::optional<QString> speaker, const QString& part) {
    const QString trimmed = part.trimmed();
    if (!trimmed.isEmpty()) segments.append({std::move(speaker), trimmed});
  };
  QRegularExpressionMatchIterator labels = label.globalMatch(text);
  // Asking the iterator for a match when there is none is undefined, so text without labels is
  // handled first, as one segment.
  if (!labels.hasNext()) {
    add(std::nullopt, text);
    return segments;
  }
  QRegularExpressionMatch current = labels.next();
  add(std::nullopt, text.left(current.capturedStart()));
  while (current.hasMatch()) {
    // After the last label a default-made match stands in for the next one. It reports no match,
    // which lets the last turn run to the end of the text and then ends the loop.
    const QRegularExpressionMatch next =
        labels.hasNext() ? labels.next() : QRegularExpressionMatch();
    const qsizetype end = next.hasMatch() ? next.capturedStart() : text.size();
    add(current.captured(1), text.mid(current.capturedEnd(), end - current.capturedEnd()));
    current = next;
  }
  return segments;
}

// The whole code has to match: "TR" gives "Turc" for a French interface, while "de-CH" is not in
// the table and comes back as "DE-CH".
QString languageDisplayName(const QString& code, const QString& interfaceLanguage) {
  if (code.isEmpty()) return QString();
  const auto row = languageNames().constFind(code.toLower());
  if (row == languageNames().constEnd()) return code.toUpper();
  if (interfaceLanguage == QLatin1String("fr")) return row->fr;
  if (interfaceLanguage == QLatin1String("en")) return row->en;
  return row->de;
}

}  // namespace tirva
