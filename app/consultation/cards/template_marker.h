#pragma once

#include "app/automation/paste_text.h"
#include "app/core/value_record.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The markers "[[...]]" of template texts as a documentation card reads them: what each one
// is, whether it still needs the doctor, and the gender choice resolved for the patient.
namespace tirva {

enum class TemplateGapKind {
  filled,    // "[[=value]]": already holds its value
  optional,  // "[[?:label]]": a passage that may stay out
  gender,    // "[[g:his|her]]": the variant by the patient's gender
  choice,    // "[[label: a | b]]": one of two or more options
  free,      // anything else: a gap to fill in
};

// "TemplateGapKind.filled" and so on.
QString templateGapKindText(TemplateGapKind kind);

// One marker, parsed from the text between its outer brackets.
struct TemplateMarker {
  TemplateGapKind kind = TemplateGapKind::free;
  QString label;
  QStringList options;  // only for gender and choice markers
  QString value;        // only for filled markers, untrimmed

  static TemplateMarker parse(const QString& inner);

  auto fields() const {
    return std::tuple(field(u"kind", kind, templateGapKindText), field(u"label", label),
                      field(u"options", options), field(u"value", value));
  }
  friend size_t qHash(const TemplateMarker& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"TemplateMarker", *this); }
  bool operator==(const TemplateMarker&) const = default;
};

// The variant of a gender marker "g:first|second" (white space before "g:" allowed, parts
// trimmed) for a known gender: the first for male, the second for female; nothing for an
// unknown gender or any other number of variants.
std::optional<QString> resolveGenderMarker(const QString& inner,
                                           std::optional<PatientGender> gender);

// The top-level markers that still need the doctor: neither filled, nor optional, nor a gender
// marker that resolves for `gender`. Nested markers count with their outer one.
int countOpenGaps(const QString& text, std::optional<PatientGender> gender);

// The text with every top-level gender marker that resolves for `gender` replaced by its
// variant; all other markers stay.
QString withGenderMarkersResolved(const QString& text, std::optional<PatientGender> gender);

// The text with every top-level filled marker replaced by its value, as the doctor reads it;
// all other markers stay.
QString withFilledMarkersResolved(const QString& text);

}  // namespace tirva
