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

OutputModeState OutputModeState::withStyle(OutputModeSection section, const QString& style) const {
  OutputModeState copy = *this;
  (section == OutputModeSection::anamnese ? copy.outputMode : copy.recommendation) =
      normalizeOutputMode(style);
  return copy;
}

QString OutputModeState::toString() const {
  return ValueText(QStringLiteral("OutputModeState"))
      .field(u"outputMode", outputMode)
      .field(u"recommendation", recommendation)
      .field(u"isLoading", isLoading)
      .field(u"isSaving", isSaving)
      .str();
}

size_t qHash(const OutputModeState& state, size_t seed) {
  return qHashMulti(seed, state.outputMode, state.recommendation, state.isLoading, state.isSaving);
}

}  // namespace tirva
