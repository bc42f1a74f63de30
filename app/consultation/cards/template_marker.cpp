/*
 * Classifies the text inside a marker and builds the card's counting and replacing on that.
 * TemplateMarker::parse decides the kind, resolveGenderMarker picks a variant, and both replacing
 * functions share withMarkersReplaced, which differs only in the markers its callback answers.
 * Positions come from findPlaceholders and refer to the unchanged input text.
 */
#include "app/consultation/cards/template_marker.h"

#include "app/core/placeholder_spans.h"

#include <functional>

namespace tirva {

namespace {

QString withoutLeadingSpace(const QString& text) {
  qsizetype start = 0;
  while (start < text.size() && text.at(start).isSpace()) ++start;
  return text.mid(start);
}

// Empty parts are kept, so "g:|in" still has two variants, the first of them empty.
QStringList trimmedParts(const QString& text) {
  QStringList parts = text.split(u'|');
  for (QString& part : parts) part = part.trimmed();
  return parts;
}

// The text with each top-level marker for which `replacement` answers a text replaced by it.
QString withMarkersReplaced(
    const QString& text, const std::function<std::optional<QString>(const QString&)>& replacement) {
  QString result;
  qsizetype cursor = 0;
  for (const PlaceholderSpan& span : findPlaceholders(text)) {
    const std::optional<QString> replaced = replacement(span.inner);
    // The cursor stays where it is, so an unanswered marker is copied with the text around it by
    // the next append.
    if (!replaced) continue;
    result += QStringView(text).mid(cursor, span.start - cursor);
    result += *replaced;
    cursor = span.end;
  }
  // Copies what follows the last replaced marker, or the whole text when none was replaced.
  result += QStringView(text).mid(cursor);
  return result;
}

}  // namespace

QString templateGapKindText(TemplateGapKind kind) {
  switch (kind) {
    case TemplateGapKind::filled:
      return QStringLiteral("TemplateGapKind.filled");
    case TemplateGapKind::optional:
      return QStringLiteral("TemplateGapKind.optional");
    case TemplateGapKind::gender:
      return QStringLiteral("TemplateGapKind.gender");
    case TemplateGapKind::choice:
      return QStringLiteral("TemplateGapKind.choice");
    case TemplateGapKind::free:
      break;
  }
  return QStringLiteral("TemplateGapKind.free");
}

TemplateMarker TemplateMarker::parse(const QString& inner) {
  // Tested on the raw text: a blank before "=" makes the marker something else, and blanks after
  // it belong to the value.
  if (inner.startsWith(u'=')) return {TemplateGapKind::filled, {}, {}, inner.mid(1)};
  const QString stripped = withoutLeadingSpace(inner);
  if (stripped.startsWith(QLatin1String("?:")))
    return {TemplateGapKind::optional, stripped.mid(2).trimmed(), {}, {}};
  if (stripped.startsWith(QLatin1String("g:"))) {
    const QStringList variants = trimmedParts(stripped.mid(2));
    return {TemplateGapKind::gender, variants.join(u'/'), variants, {}};
  }
  // The prefixed kinds must be ruled out before this, because "?:" and "g:" contain a colon too.
  // "dose: 5 mg | 10 mg" becomes a choice labelled "5 mg / 10 mg"; "a | b" without a colon is a
  // free gap.
  const qsizetype colon = inner.indexOf(u':');
  if (colon < 0) return {TemplateGapKind::free, inner.trimmed(), {}, {}};
  // The text before the first ":" names the gap for the template's author only.
  const QString rest = inner.mid(colon + 1).trimmed();
  if (rest.contains(u'|')) {
    QStringList options = trimmedParts(rest);
    // An empty option is no choice: "dose: 5 mg |" keeps one option and falls through to a free
    // gap labelled "5 mg |".
    options.removeAll(QString());
    if (options.size() >= 2)
      return {TemplateGapKind::choice, options.join(QStringLiteral(" / ")), options, {}};
  }
  return {TemplateGapKind::free, rest, {}, {}};
}

std::optional<QString> resolveGenderMarker(const QString& inner,
                                           std::optional<PatientGender> gender) {
  const QString stripped = withoutLeadingSpace(inner);
  if (!stripped.startsWith(QLatin1String("g:")) || !gender) return std::nullopt;
  const QStringList variants = trimmedParts(stripped.mid(2));
  if (variants.size() != 2) return std::nullopt;
  return *gender == PatientGender::male ? variants.at(0) : variants.at(1);
}

int countOpenGaps(const QString& text, std::optional<PatientGender> gender) {
  // Spares texts without markers the search.
  if (!text.contains(QLatin1String("[["))) return 0;
  int open = 0;
  for (const PlaceholderSpan& span : findPlaceholders(text)) {
    const TemplateMarker marker = TemplateMarker::parse(span.inner);
    if (marker.kind == TemplateGapKind::filled || marker.kind == TemplateGapKind::optional)
      continue;
    // Tests whether a variant was found, not whether it has text, so an empty variant also closes
    // the gap. With the gender unknown or three variants, the marker counts as open.
    if (marker.kind == TemplateGapKind::gender && resolveGenderMarker(span.inner, gender)) continue;
    ++open;
  }
  return open;
}

QString withGenderMarkersResolved(const QString& text, std::optional<PatientGender> gender) {
  return withMarkersReplaced(
      text, [gender](const QString& inner) { return resolveGenderMarker(inner, gender); });
}

QString withFilledMarkersResolved(const QString& text) {
  return withMarkersReplaced(text, [](const QString& inner) -> std::optional<QString> {
    const TemplateMarker marker = TemplateMarker::parse(inner);
    if (marker.kind != TemplateGapKind::filled) return std::nullopt;
    // An empty value is still an answer: "[[=]]" disappears from the text.
    return marker.value;
  });
}

}  // namespace tirva
