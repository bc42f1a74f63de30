/*
 * Builds the section requests for a letter from a document map and the raw field texts. The
 * headings come from the map's own sections or, without any, from its gaps and a fixed table. Each
 * field text is then prepared for the letter: code entries become lines, markers in double
 * brackets are replaced by their plain form, and signs the letter should not carry are removed.
 * Marker expansion and wordForm call each other, which is how a marker inside another is resolved.
 */
#include "app/automation/paste_text.h"
#include "app/codes/code_field_entries.h"
#include "app/connectors/word/word_com_client.h"
#include "app/recording/form/code_list_text.h"

namespace tirva {

namespace {

// The headings of one category are alternatives for the same section, handed on together in this
// order.
const QList<std::pair<QString, QStringList>>& defaultHeadings() {
  static const QList<std::pair<QString, QStringList>> headings = {
      {QStringLiteral("history"), {QStringLiteral("Anamnese")}},
      {QStringLiteral("findings"),
       {QStringLiteral("Lokalbefunde"), QStringLiteral("Lokalbefund"),
        QStringLiteral("Untersuchungsbefund"), QStringLiteral("Untersuchungsbefunde"),
        QStringLiteral("Befunde")}},
      {QStringLiteral("icd"), {QStringLiteral("Diagnose"), QStringLiteral("Diagnosen")}},
      {QStringLiteral("recommendation"), {QStringLiteral("Procedere")}},
  };
  return headings;
}

std::optional<QStringList> defaultHeadingsOf(const QString& category) {
  for (const auto& [key, headings] : defaultHeadings()) {
    if (key == category) return headings;
  }
  return std::nullopt;
}

// U+FEFF is not a space to QChar, so QString::trimmed would leave it at the edge of a marker's
// text.
bool isMarkerSpace(QChar c) {
  return c.isSpace() || c == QChar(0xFEFF);
}

QString trimmedMarkerText(const QString& text) {
  qsizetype start = 0;
  qsizetype end = text.size();
  while (start < end && isMarkerSpace(text[start])) ++start;
  while (end > start && isMarkerSpace(text[end - 1])) --end;
  return text.mid(start, end - start);
}

QStringList trimmedParts(const QString& text) {
  QStringList parts = text.split(u'|');
  for (QString& part : parts) part = trimmedMarkerText(part);
  return parts;
}

// Gives the plain text for the inside of one marker, without its brackets. The prefixes are tested
// first, since "g:" and "?:" would otherwise be taken for a label before a colon.
QString wordForm(const QString& inner, const std::optional<QString>& gender) {
  // Text after "=" is kept exactly, blanks included. The sign has to be the very first character;
  // behind a blank it has no special meaning.
  if (inner.startsWith(u'=')) return inner.mid(1);
  qsizetype start = 0;
  while (start < inner.size() && isMarkerSpace(inner[start])) ++start;
  const QString rest = inner.mid(start);
  // The rest may hold markers of its own: "?:x [[g:er|sie]]" becomes "x sie" for "f".
  if (rest.startsWith(QLatin1String("?:")))
    return expandMarkersForWord(trimmedMarkerText(rest.mid(2)), gender);
  if (rest.startsWith(QLatin1String("g:"))) {
    const QStringList options = trimmedParts(rest.mid(2));
    if (options.size() == 2 && gender == QLatin1String("m")) return options[0];
    if (options.size() == 2 && gender == QLatin1String("f")) return options[1];
    // Another or no gender, or a number of options other than two, shows them side by side:
    // "g:er|sie" becomes "er/sie".
    return options.join(u'/');
  }
  // What stands before the first colon is a label and is dropped: "Seite: links | rechts" becomes
  // "links/rechts". Without a colon the whole text is the value.
  const qsizetype colon = inner.indexOf(u':');
  const QString value = trimmedMarkerText(colon < 0 ? inner : inner.mid(colon + 1));
  // An empty value or "Freitext" leaves a gap of six blanks to write in.
  if (!value.contains(u'|'))
    return value.isEmpty() || value == QLatin1String("Freitext") ? QStringLiteral("      ") : value;
  QStringList options = trimmedParts(value);
  options.removeAll(QString());
  return options.join(u'/');
}

// The order matters. Code entries are parsed from the untouched text, before markers and asterisks
// change it, and typography is folded before the Latin-1 filter could drop those signs. Trimming
// comes after the markers, so the blanks of an empty marker at either end are lost.
QString prepareSectionText(const QString& category, const QString& raw,
                           const std::optional<QString>& gender) {
  QString text = raw;
  if (const std::optional<QList<BillingCodeEntry>> entries = parseCodeFieldEntries(category, text))
    text = formatCodeEntryLines(*entries);
  text = expandMarkersForWord(text, gender);
  text.remove(u'*');
  text = stripNonLatin1(foldTypography(text));
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return expandTemplateBlocks(text.trimmed(), patientGenderFromText(gender.value_or(QString())));
}

}  // namespace

QString expandMarkersForWord(const QString& text, const std::optional<QString>& gender) {
  QString out;
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n) {
    if (!(i + 1 < n && text[i] == u'[' && text[i + 1] == u'[')) {
      out += text[i++];
      continue;
    }
    // Counts nested brackets so that the marker ends at its own closing pair: in "[[?:x
    // [[g:er|sie]]]]" the first "]]" lowers the depth to 1 and the second ends it.
    int depth = 1;
    qsizetype j = i + 2;
    qsizetype close = -1;
    // Two characters must remain, since each step looks at a pair.
    while (n - j >= 2) {
      if (text[j] == u'[' && text[j + 1] == u'[') {
        ++depth;
        j += 2;
      } else if (text[j] == u']' && text[j + 1] == u']') {
        if (--depth == 0) {
          close = j;
          break;
        }
        j += 2;
      } else {
        ++j;
      }
    }
    // Later markers stay unexpanded too, because the whole rest is returned at once.
    if (close < 0) return out + text.mid(i);  // unmatched: kept as written
    out += wordForm(text.mid(i + 2, close - i - 2), gender);
    i = close + 2;
  }
  return out;
}

// Sections named by the map take precedence, each with its one heading, and the gaps are then not
// looked at.
QList<WordSectionRequest> buildSections(const DocMap& map, const std::optional<QString>& gender,
                                        const QMap<QString, QString>& rawFields) {
  QList<std::pair<QString, QStringList>> headings;
  if (!map.sections.isEmpty()) {
    for (const auto& [category, heading] : map.sections) headings.append({category, {heading}});
  } else {
    for (const DocMapGap& gap : map.gaps) {
      const bool seen = std::any_of(headings.cbegin(), headings.cend(),
                                    [&](const auto& entry) { return entry.first == gap.category; });
      // A category with several gaps gives one section, at the place of its first gap.
      if (seen) continue;
      // A category without default headings is left out, as there is no heading to find its
      // section by.
      if (std::optional<QStringList> defaults = defaultHeadingsOf(gap.category))
        headings.append({gap.category, *defaults});
    }
  }
  QList<WordSectionRequest> sections;
  for (const auto& [category, categoryHeadings] : headings) {
    std::optional<QString> templateText;
    for (const auto& [key, body] : map.sectionBodies) {
      // The loop runs on after a hit, so the last body of a category counts. Without one the
      // template text stays unset.
      if (key == category) templateText = body;
    }
    // A category missing from the raw fields still gets its section, prepared from an empty text.
    sections.append({category, categoryHeadings,
                     prepareSectionText(category, rawFields.value(category), gender), templateText,
                     false});
  }
  return sections;
}

}  // namespace tirva
