/*
 * Breaks a template text into spans for display, and writes those spans as rich text. Placeholders
 * become chips, and the text between them is split by its emphasis markers. Chips that can be
 * tapped carry an index into the list of gaps, which the HTML repeats as the link "gap:<index>"; a
 * click can thus be led back to the gap and its place in the source text. The indexes belong to
 * one build result and must not be used with another.
 */
#include "app/consultation/template_spans.h"

#include "app/core/placeholder_spans.h"
#include "app/core/value_text.h"
#include "app/ui/text_runs.h"

namespace tirva {

namespace {

// Limits in characters and options: longer chip texts are cut, and a choice beyond either of the
// other two limits is shown as one chip instead of one per option.
constexpr qsizetype kMaxChipText = 36;
constexpr qsizetype kMaxOptionChips = 4;
constexpr qsizetype kMaxOptionLabel = 42;

struct ChipColors {
  const char* text;
  const char* background;
  const char* hovered;
};

ChipColors chipColors(GapStyle style) {
  switch (style) {
    case GapStyle::filled:
      return {"#0F6E56", "#E1F5EE", "#C5EBDC"};
    // Hovering changes nothing, since gender chips cannot be tapped and so never have a gap index.
    case GapStyle::gender:
      return {"#5B3E99", "#EFE9FB", "#EFE9FB"};
    case GapStyle::option:
      return {"#1A56A6", "#E8F0FC", "#CFDFF8"};
    case GapStyle::open:
      break;
  }
  return {"#8A5A00", "#FBF2DF", "#F3E1BA"};
}

// The marker characters themselves are left out. Strong emphasis becomes bold and underlined,
// plain emphasis bold alone.
void appendEmphasisSpans(QList<TemplateSpan>& spans, const QString& text) {
  for (const TextRun& run : buildMarkdownMarkerSpans(text)) {
    if (run.style == TextRunStyle::emphasisMarker) continue;
    TemplateSpan span;
    span.text = text.mid(run.start, run.length);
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

// The ellipsis counts towards the limit: 40 characters become 35 plus the ellipsis, 36 in all,
// while a text of 36 stays whole.
QString shortened(const QString& text) {
  return text.size() > kMaxChipText ? text.left(kMaxChipText - 1) + u'\u2026' : text;
}

bool canBeTapped(TemplateGapKind kind) {
  return kind == TemplateGapKind::free || kind == TemplateGapKind::choice ||
         kind == TemplateGapKind::filled;
}

GapStyle chipStyle(TemplateGapKind kind) {
  if (kind == TemplateGapKind::filled) return GapStyle::filled;
  if (kind == TemplateGapKind::gender) return GapStyle::gender;
  return GapStyle::open;
}

QString escapedText(const QString& text) {
  // Escaping comes first; the other way round, the inserted line breaks would be escaped and shown
  // as text.
  return text.toHtmlEscaped().replace(u'\n', QLatin1String("<br/>"));
}

QString chipHtml(const TemplateSpan& span, bool hovered) {
  const ChipColors colors = chipColors(span.style);
  QString text = span.text.toHtmlEscaped();
  text.replace(u' ', QChar(0x00A0));  // a chip stays on one line
  // All three values go in with one call, so a "%1" inside the chip's own text is not taken for a
  // place to fill.
  const QString body = QStringLiteral(
                           "<span style=\"background-color:%1; color:%2; font-weight:600\">"
                           "&nbsp;%3&nbsp;</span>")
                           .arg(QLatin1String(hovered ? colors.hovered : colors.background),
                                QLatin1String(colors.text), text);
  if (span.gap < 0) return body;
  // The number is put in first and the body last, again so that percent signs in the body are left
  // alone.
  return QStringLiteral("<a href=\"gap:%1\" style=\"color:%2; text-decoration:none\">%3</a>")
      .arg(span.gap)
      .arg(QLatin1String(colors.text), body);
}

}  // namespace

QString gapStyleText(GapStyle style) {
  switch (style) {
    case GapStyle::filled:
      return QStringLiteral("_GapStyle.filled");
    case GapStyle::gender:
      return QStringLiteral("_GapStyle.gender");
    case GapStyle::option:
      return QStringLiteral("_GapStyle.option");
    case GapStyle::open:
      break;
  }
  return QStringLiteral("_GapStyle.open");
}

QString TemplateGap::toString() const {
  return ValueText(QStringLiteral("TemplateGap"))
      .field(u"kind", templateGapKindText(kind))
      .field(u"start", start)
      .field(u"end", end)
      .field(u"markerText", markerText)
      .field(u"label", label)
      .field(u"value", value)
      .field(u"presetValue", presetValue)
      .str();
}

size_t qHash(const TemplateGap& gap, size_t seed) {
  // The has_value flags set a missing value apart from an empty one, which value_or() alone would
  // make equal.
  return qHashMulti(seed, static_cast<int>(gap.kind), gap.start, gap.end, gap.markerText, gap.label,
                    gap.value.value_or(QString()), gap.value.has_value(),
                    gap.presetValue.value_or(QString()), gap.presetValue.has_value());
}

// Walks the placeholders in text order, with the cursor at the end of the last one. If a
// placeholder covers positions 5 to 12, the text before 5 is split for emphasis, the chip follows,
// and the walk goes on at 12. Gaps keep positions of the source text, whatever the chip shows.
TemplateSpans buildTemplateSpans(const QString& text, bool tappable,
                                 std::optional<PatientGender> gender) {
  TemplateSpans result;
  qsizetype cursor = 0;
  for (const PlaceholderSpan& placeholder : findPlaceholders(text)) {
    appendEmphasisSpans(result.spans, text.mid(cursor, placeholder.start - cursor));
    // Moved before the branches below, as two of them leave the round early.
    cursor = placeholder.end;
    const TemplateMarker marker = TemplateMarker::parse(placeholder.inner);
    if (marker.kind == TemplateGapKind::gender) {
      // A marker that the gender resolves becomes plain text without a gap; otherwise it goes on
      // as a chip.
      if (const std::optional<QString> variant = resolveGenderMarker(placeholder.inner, gender)) {
        result.spans.append({TemplateSpan::Kind::text, *variant});
        continue;
      }
    }
    TemplateGap gap{
        marker.kind,
        placeholder.start,
        placeholder.end,
        text.mid(placeholder.start, placeholder.end - placeholder.start),
        marker.label,
        marker.kind == TemplateGapKind::filled ? std::optional(marker.value) : std::nullopt,
        std::nullopt};
    const bool canTap = tappable && canBeTapped(marker.kind);
    if (canTap && marker.kind == TemplateGapKind::choice &&
        marker.options.size() <= kMaxOptionChips && marker.label.size() <= kMaxOptionLabel) {
      // The options share one range and differ in the preset value. Three options give three gaps
      // with successive indexes, and five spans: three chips and two separators.
      for (qsizetype i = 0; i < marker.options.size(); ++i) {
        if (i > 0) result.spans.append({TemplateSpan::Kind::separator, QStringLiteral(" \u00B7 ")});
        gap.presetValue = marker.options.at(i);
        result.gaps.append(gap);
        result.spans.append(
            chip(marker.options.at(i), GapStyle::option, int(result.gaps.size()) - 1));
      }
      continue;
    }
    // Stays -1 for a chip that cannot be tapped, which chipHtml() then writes without a link.
    int index = -1;
    if (canTap) {
      result.gaps.append(gap);
      index = int(result.gaps.size()) - 1;
    }
    const QString shown = marker.kind == TemplateGapKind::filled ? marker.value : marker.label;
    result.spans.append(chip(shortened(shown), chipStyle(marker.kind), index));
  }
  // The rest after the last placeholder, or the whole text if there was none.
  appendEmphasisSpans(result.spans, text.mid(cursor));
  return result;
}

QString templateSpansHtml(const TemplateSpans& spans, int hoveredGap) {
  // Keeps runs of spaces, which HTML would otherwise fold into one.
  QString html = QStringLiteral("<span style=\"white-space:pre-wrap\">");
  for (const TemplateSpan& span : spans.spans) {
    switch (span.kind) {
      case TemplateSpan::Kind::text: {
        QString text = escapedText(span.text);
        if (span.underlined) text = QStringLiteral("<u>") + text + QStringLiteral("</u>");
        if (span.bold) text = QStringLiteral("<b>") + text + QStringLiteral("</b>");
        html += text;
        break;
      }
      case TemplateSpan::Kind::separator:
        html += QStringLiteral("<span style=\"color:#9AA0A6\">") + escapedText(span.text) +
                QStringLiteral("</span>");
        break;
      case TemplateSpan::Kind::chip:
        // The first test is needed because a hoveredGap of -1 would otherwise match all chips
        // without a gap.
        html += chipHtml(span, span.gap >= 0 && span.gap == hoveredGap);
        break;
    }
  }
  return html + QStringLiteral("</span>");
}

// Uses the same marker runs as the spans do, so the same characters are dropped, but placeholders
// are left as they are written.
QString stripInlineEmphasis(const QString& text) {
  QString stripped;
  for (const TextRun& run : buildMarkdownMarkerSpans(text)) {
    if (run.style != TextRunStyle::emphasisMarker) stripped += text.mid(run.start, run.length);
  }
  return stripped;
}

}  // namespace tirva
