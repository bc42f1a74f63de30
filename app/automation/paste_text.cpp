/*
 * Cleans documentation text for pasting in a fixed order of steps. preparePasteText is the full
 * route: it removes or folds characters, tidies line breaks and hands the trimmed text to
 * expandTemplateBlocks. That function finds each outermost block by counting brackets and lets
 * expandedBlock choose what replaces it, with resolveGenderVariant supplying the gender forms. The
 * functions keep no mutable state between calls, so each can also be used alone.
 */
#include "app/automation/paste_text.h"

#include <QRegularExpression>
#include <QStringList>

#include <utility>

namespace tirva {

namespace {

const QString kGapFiller = QStringLiteral("      ");  // where an unfilled gap stood

QString withoutLeadingSpace(const QString& text) {
  qsizetype start = 0;
  while (start < text.size() && text.at(start).isSpace()) ++start;
  return text.mid(start);
}

QString expandedBlock(const QString& inner, std::optional<PatientGender> gender) {
  if (inner.startsWith(QLatin1String("?:"))) return {};
  if (inner.startsWith(u'=')) return inner.mid(1);
  // The "?:" and "=" marks count only as the very first characters, while white space may precede
  // "g:".
  if (withoutLeadingSpace(inner).startsWith(QLatin1String("g:"))) {
    // A variant that is empty counts as resolved and adds nothing; only a missing result becomes
    // the filler.
    return resolveGenderVariant(inner, gender).value_or(kGapFiller);
  }
  return kGapFiller;
}

}  // namespace

std::optional<PatientGender> patientGenderFromText(const QString& text) {
  if (text == u"m") return PatientGender::male;
  if (text == u"f") return PatientGender::female;
  return std::nullopt;
}

QString preparePasteText(const QString& text, std::optional<PatientGender> gender) {
  static const QRegularExpression blankLines(QStringLiteral("\\n\\s*\\n+"));
  QString prepared = text;
  prepared.remove(u'*');
  // Folding must come first: stripping would drop dashes and curly quotes that folding can still
  // turn into ASCII.
  prepared = stripNonLatin1(foldTypography(prepared));
  prepared.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  // The pattern stops at the last line break of the run, so "a\n \n  b" becomes "a\n  b" and the
  // indent of the next line stays.
  prepared.replace(blankLines, QStringLiteral("\n"));
  // Trimming before the expansion lets filler spaces at either end of the text survive.
  return expandTemplateBlocks(prepared.trimmed(), gender);
}

QString foldTypography(const QString& text) {
  static const std::pair<const char16_t*, const char*> folds[] = {
      {u"\u2013\u2014\u2012\u2015", "-"},
      {u"\u2018\u2019\u201A", "'"},
      {u"\u201C\u201D\u201E", "\""},
      {u"\u00A0\u2002\u2003\u2009", " "},
      {u"\u2026", "..."},
      {u"\u2022", "-"},
      {u"\u2023", ">"},
      {u"\u2212", "-"},
      {u"\u00D7", "x"},
      {u"\u2264", "<="},
      {u"\u2265", ">="},
  };
  QString folded = text;
  for (const auto& [characters, replacement] : folds) {
    for (const char16_t* c = characters; *c; ++c) {
      folded.replace(QChar(*c), QLatin1String(replacement));
    }
  }
  return folded;
}

QString stripNonLatin1(const QString& text) {
  QString kept;
  kept.reserve(text.size());
  for (const QChar c : text) {
    if (c.unicode() <= 0xFF) kept.append(c);
  }
  return kept;
}

QString expandTemplateBlocks(const QString& text, std::optional<PatientGender> gender) {
  const QLatin1String open("[["), close("]]");
  QString result;
  qsizetype from = 0;
  while (true) {
    const qsizetype start = text.indexOf(open, from);
    if (start < 0) return result + text.mid(from);
    result += text.mid(from, start - from);
    qsizetype position = start + 2;
    int depth = 1;
    while (position < text.size() - 1 && depth > 0) {
      const QStringView pair = QStringView(text).mid(position, 2);
      if (pair == open) {
        ++depth;
        position += 2;
      } else if (pair == close) {
        --depth;
        position += 2;
      } else {
        ++position;
      }
    }
    if (depth > 0) return result + text.mid(start);
    // For "a[[x[[y]]z]]b", start is 1 and position ends at 12, so the inner text is the 7 units
    // from 3, "x[[y]]z". The output is not scanned again: "[[=a[[b]]]]" gives "a[[b]]".
    result += expandedBlock(text.mid(start + 2, position - 2 - (start + 2)), gender);
    from = position;
  }
}

std::optional<QString> resolveGenderVariant(const QString& inner,
                                            std::optional<PatientGender> gender) {
  const QString block = withoutLeadingSpace(inner);
  if (!block.startsWith(QLatin1String("g:")) || !gender) return std::nullopt;
  const QStringList parts = block.mid(2).split(u'|');
  if (parts.size() != 4) return std::nullopt;
  return (*gender == PatientGender::male ? parts[0] : parts[1]).trimmed();
}

}  // namespace tirva
