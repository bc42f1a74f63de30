/*
 * Turns a template text into what the card draws. buildTemplateSpans walks the markers from left
 * to right and yields text, separator and chip spans, plus a list of gaps that tappable chips
 * refer to by index. templateSpanPieces then cuts those spans into words, line breaks and chips
 * that can wrap. The indexes hold only for the gaps of the same TemplateSpans, so spans and gaps
 * must be replaced together.
 */
#include "app/consultation/cards/template_spans.h"

#include "app/core/placeholder_spans.h"
#include "app/ui/text_runs.h"

#include <QVariantMap>

#include <utility>

namespace tirva {

namespace {

constexpr qsizetype kMaxChipText = 36;
constexpr qsizetype kMaxOptionChips = 4;
constexpr qsizetype kMaxOptionLabel = 42;

void appendEmphasisSpans(QList<TemplateSpan>& spans, const QString& text) {
  for (const TextRun& run : buildMarkdownMarkerSpans(text)) {
    // The stars themselves are dropped; their effect survives in the styles of the runs between
    // them.
    if (run.style == TextRunStyle::emphasisMarker) continue;
    TemplateSpan span;
    span.text = text.mid(run.start, run.length);
    // Strong emphasis is drawn both underlined and bold, plain emphasis only bold.
    span.underlined = run.style == TextRunStyle::strongEmphasis;
    span.bold = span.underlined || run.style == TextRunStyle::emphasis;
    spans.append(span);
  }
}

TemplateSpan chip(const QString& text, GapStyle style, int gap) {
  TemplateSpan span;
  span.kind = TemplateSpan::Kind::chip;
  span.text = text;
  span.style = style;
  span.gap = gap;
  return span;
}

QString shortened(const QString& text) {
  // The ellipsis counts towards the limit: a label of 40 characters keeps 35 and ends up 36 long,
  // while one of exactly 36 stays whole.
  return text.size() > kMaxChipText ? text.left(kMaxChipText - 1) + u'\u2026' : text;
}

// Optional passages and unresolved gender markers are shown as chips but take no tap.
bool canBeTapped(TemplateGapKind kind) {
  return kind == TemplateGapKind::free || kind == TemplateGapKind::choice ||
         kind == TemplateGapKind::filled;
}

GapStyle chipStyle(TemplateGapKind kind) {
  if (kind == TemplateGapKind::filled) return GapStyle::filled;
  if (kind == TemplateGapKind::gender) return GapStyle::gender;
  // Free, choice and optional markers share this look.
  return GapStyle::open;
}

// A text span as words, each with the blanks after it, and its line breaks: the pieces a line
// may wrap between.
void appendWords(QVariantList& pieces, const TemplateSpan& span) {
  const auto word = [&span](const QString& text) {
    return QVariantMap{{QStringLiteral("kind"), QStringLiteral("word")},
                       {QStringLiteral("text"), text},
                       {QStringLiteral("bold"), span.bold},
                       {QStringLiteral("underlined"), span.underlined},
                       {QStringLiteral("muted"), span.kind == TemplateSpan::Kind::separator}};
  };
  QString current;
  for (const QChar character : span.text) {
    if (character == u'\n') {
      // The word before the break goes out first, so the pieces stay in reading order.
      if (!current.isEmpty()) pieces.append(word(std::exchange(current, QString())));
      // A break that starts a line ends an empty one, which keeps its height.
      const bool blank =
          pieces.isEmpty() ||
          pieces.back().toMap().value(QStringLiteral("kind")).toString() == QLatin1String("break");
      pieces.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("break")},
                                {QStringLiteral("blank"), blank}});
      continue;
    }
    // A word ends where the next one begins, not at its blank: "a  b" gives "a  " and "b". Leading
    // blanks form a piece of their own.
    if (!character.isSpace() && !current.isEmpty() && current.back().isSpace())
      pieces.append(word(std::exchange(current, QString())));
    current += character;
  }
  if (!current.isEmpty()) pieces.append(word(current));
}

}  // namespace

QString gapStyleName(GapStyle style) {
  switch (style) {
    case GapStyle::filled:
      return QStringLiteral("filled");
    case GapStyle::gender:
      return QStringLiteral("gender");
    case GapStyle::option:
      return QStringLiteral("option");
    case GapStyle::open:
      break;
  }
  return QStringLiteral("open");
}

QString gapStyleText(GapStyle style) {
  return QStringLiteral("_GapStyle.") + gapStyleName(style);
}

TemplateSpans buildTemplateSpans(const QString& text, bool tappable,
                                 std::optional<PatientGender> gender) {
  TemplateSpans result;
  qsizetype cursor = 0;
  for (const PlaceholderSpan& placeholder : findPlaceholders(text)) {
    appendEmphasisSpans(result.spans, text.mid(cursor, placeholder.start - cursor));
    cursor = placeholder.end;
    const TemplateMarker marker = TemplateMarker::parse(placeholder.inner);
    if (marker.kind == TemplateGapKind::gender) {
      if (const std::optional<QString> variant = resolveGenderMarker(placeholder.inner, gender)) {
        // A resolved variant becomes ordinary text: it has no chip and no gap, and its stars, if
        // any, are not read as emphasis.
        result.spans.append({TemplateSpan::Kind::text, *variant});
        continue;
      }
    }
    // Start and end are positions in the text passed in, and the raw marker is kept beside them
    // with its brackets.
    TemplateGap gap{
        marker.kind,
        placeholder.start,
        placeholder.end,
        text.mid(placeholder.start, placeholder.end - placeholder.start),
        marker.label,
        marker.kind == TemplateGapKind::filled ? std::optional(marker.value) : std::nullopt,
        std::nullopt};
    const bool canTap = tappable && canBeTapped(marker.kind);
    // Short choices show each option as a chip. "5 mg" and "10 mg" join to a 12-character label
    // and qualify; five options, or a label above 42 characters, give one chip for the whole
    // marker.
    if (canTap && marker.kind == TemplateGapKind::choice &&
        marker.options.size() <= kMaxOptionChips && marker.label.size() <= kMaxOptionLabel) {
      for (qsizetype i = 0; i < marker.options.size(); ++i) {
        if (i > 0) result.spans.append({TemplateSpan::Kind::separator, QStringLiteral(" \u00B7 ")});
        // Each option gets its own gap entry with the same range and a different preset, so three
        // options add three entries for one marker.
        gap.presetValue = marker.options.at(i);
        result.gaps.append(gap);
        result.spans.append(
            chip(marker.options.at(i), GapStyle::option, int(result.gaps.size()) - 1));
      }
      continue;
    }
    // Stays -1 for a chip that cannot be tapped, which marks it as having no gap entry.
    int index = -1;
    if (canTap) {
      result.gaps.append(gap);
      index = int(result.gaps.size()) - 1;
    }
    // A filled value is shown in full, since it is part of the documentation; only labels are
    // shortened.
    const QString shown =
        marker.kind == TemplateGapKind::filled ? marker.value : shortened(marker.label);
    result.spans.append(chip(shown, chipStyle(marker.kind), index));
  }
  // Adds the text after the last marker; without markers the cursor is still 0 and this is the
  // whole text.
  appendEmphasisSpans(result.spans, text.mid(cursor));
  return result;
}

QVariantList templateSpanPieces(const TemplateSpans& spans) {
  QVariantList pieces;
  for (const TemplateSpan& span : spans.spans) {
    if (span.kind != TemplateSpan::Kind::chip) {
      appendWords(pieces, span);
      continue;
    }
    const auto chipPiece = [&span](const QString& text, bool check) {
      return QVariantMap{{QStringLiteral("kind"), QStringLiteral("chip")},
                         {QStringLiteral("text"), text},
                         {QStringLiteral("chipKind"), gapStyleName(span.style)},
                         {QStringLiteral("gap"), span.gap},
                         {QStringLiteral("check"), check}};
    };
    if (span.style != GapStyle::filled) {
      pieces.append(chipPiece(span.text, false));
      continue;
    }
    // A filled value word by word, its line breaks kept; the mark after its last word.
    const qsizetype first = pieces.size();
    // Reuses the word splitting, then turns the new word pieces into chips in place. Pieces before
    // `first` belong to other spans and must stay untouched.
    appendWords(pieces, span);
    qsizetype last = -1;
    for (qsizetype i = first; i < pieces.size(); ++i) {
      const QVariantMap word = pieces.at(i).toMap();
      // Breaks stay breaks, so a value of several lines keeps its layout.
      if (word.value(QStringLiteral("kind")).toString() != u"word") continue;
      pieces[i] = chipPiece(word.value(QStringLiteral("text")).toString(), false);
      last = i;
    }
    // A value without any word, such as an empty one, still gets a chip to carry the mark.
    if (last < 0) {
      pieces.append(chipPiece(QString(), true));
    } else {
      // toMap() returns a copy, so the changed map has to be written back.
      QVariantMap lastPiece = pieces.at(last).toMap();
      lastPiece.insert(QStringLiteral("check"), true);
      pieces[last] = lastPiece;
    }
  }
  return pieces;
}

QString stripInlineEmphasis(const QString& text) {
  QString stripped;
  // Uses the same runs as the card's display, so the copied text loses exactly the stars that the
  // card hides.
  for (const TextRun& run : buildMarkdownMarkerSpans(text)) {
    if (run.style != TextRunStyle::emphasisMarker) stripped += text.mid(run.start, run.length);
  }
  return stripped;
}

}  // namespace tirva
