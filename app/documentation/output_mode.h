#pragma once

#include "app/core/value_record.h"

#include <QHash>
#include <QString>

namespace tirva {

// The two parts of the documentation whose writing style the user chooses: the history
// ("output_mode") and the recommendation ("output_mode_recommendation").
enum class OutputModeSection { anamnese, empfehlung };

// "OutputModeSection.anamnese".
QString outputModeSectionText(OutputModeSection section);

inline const QString kShortStyle = QStringLiteral("short");
inline const QString kProsaicStyle = QStringLiteral("prosaic");

// "prosaic" stays, every other text is "short".
QString normalizeOutputMode(const QString& style);

// The writing style of new documentation, as the profile page and the recording start see it.
struct OutputModeState {
  QString outputMode = kShortStyle;
  QString recommendation = kShortStyle;
  bool isLoading = false;
  bool isSaving = false;

  bool operator==(const OutputModeState&) const = default;

  // The style of one section.
  const QString& style(OutputModeSection section) const;
  // A copy with one section's style, normalised.
  OutputModeState withStyle(OutputModeSection section, const QString& style) const;
  auto fields() const {
    return std::tuple(field(u"outputMode", outputMode), field(u"recommendation", recommendation),
                      field(u"isLoading", isLoading), field(u"isSaving", isSaving));
  }
  friend size_t qHash(const OutputModeState& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  // "OutputModeState(outputMode: ..., recommendation: ..., isLoading: ..., isSaving: ...)".
  QString toString() const { return recordText(u"OutputModeState", *this); }
};

}  // namespace tirva
