/*
 * Maps documentation sections to their text form and to their style field, and lets only the two
 * known styles through.
 */
#include "app/documentation/output_mode.h"

#include "app/core/value_text.h"

namespace tirva {

QString outputModeSectionText(OutputModeSection section) {
  return enumText(u"OutputModeSection",
                  section == OutputModeSection::anamnese ? u"anamnese" : u"empfehlung");
}

QString normalizeOutputMode(const QString& style) {
  return style == kProsaicStyle ? kProsaicStyle : kShortStyle;
}

const QString& OutputModeState::style(OutputModeSection section) const {
  return section == OutputModeSection::anamnese ? outputMode : recommendation;
}

// The original stays unchanged. For empfehlung with "prosaic" just recommendation changes; an
// unknown text such as "long" becomes "short".
OutputModeState OutputModeState::withStyle(OutputModeSection section, const QString& style) const {
  OutputModeState copy = *this;
  (section == OutputModeSection::anamnese ? copy.outputMode : copy.recommendation) =
      normalizeOutputMode(style);
  return copy;
}

}  // namespace tirva
