/*
 * Builds the clipboard text in a fixed order: strip emphasis or format the code entries, append
 * the category's extra line, then resolve the markers.
 */
#include "app/consultation/cards/field_card_copy.h"

#include "app/consultation/cards/template_marker.h"
#include "app/consultation/cards/template_spans.h"
#include "app/recording/form/code_list_text.h"

namespace tirva {

namespace {

QString withLine(const QString& text, bool show, const QString& line) {
  // The line is looked for anywhere in the text, so one the doctor already has there is not
  // repeated.
  if (!show || line.isEmpty() || text.contains(line)) return text;
  // An empty text gets no leading line break.
  return text.isEmpty() ? line : text + u'\n' + line;
}

}  // namespace

QString fieldCardCopyText(const FieldCardCopy& copy) {
  QString text =
      copy.entries ? formatCodeEntryLines(*copy.entries) : stripInlineEmphasis(copy.text);
  if (copy.categoryKey == QLatin1String("history"))
    text = withLine(text, copy.showConsent, copy.consentText);
  if (copy.categoryKey == QLatin1String("recommendation"))
    text = withLine(text, copy.showDuration, copy.durationText);
  // The card's two-variant gender markers first; the rest as every export expands them.
  return expandTemplateBlocks(withGenderMarkersResolved(text, copy.gender), copy.gender);
}

}  // namespace tirva
