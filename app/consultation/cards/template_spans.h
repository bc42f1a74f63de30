#pragma once

#include "app/consultation/cards/template_marker.h"
#include "app/core/value_record.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

// How a documentation card shows a text with template markers: the text between the markers
// with its inline emphasis, and each marker as a chip inside the running text.
namespace tirva {

// The look of one chip.
enum class GapStyle { filled, open, gender, option };

// "filled" and so on; gapStyleText gives "_GapStyle.filled".
QString gapStyleName(GapStyle style);
QString gapStyleText(GapStyle style);

// One gap the doctor can act on: where its marker stood in the card's text when the chip was
// drawn, and, for an option chip, the option to fill in at once.
struct TemplateGap {
  TemplateGapKind kind = TemplateGapKind::free;
  qsizetype start = 0;
  qsizetype end = 0;
  QString markerText;  // the whole marker, brackets included
  QString label;
  std::optional<QString> value;  // the value of a filled marker
  std::optional<QString> presetValue;

  auto fields() const {
    return std::tuple(field(u"kind", kind, templateGapKindText), field(u"start", start),
                      field(u"end", end), field(u"markerText", markerText), field(u"label", label),
                      field(u"value", value), field(u"presetValue", presetValue));
  }
  friend size_t qHash(const TemplateGap& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"TemplateGap", *this); }
  bool operator==(const TemplateGap&) const = default;
};

// One piece of the shown text, in order.
struct TemplateSpan {
  enum class Kind { text, chip, separator };
  Kind kind = Kind::text;
  QString text;
  bool bold = false;        // text between "*" or "**"
  bool underlined = false;  // text between "**"
  GapStyle style = GapStyle::open;
  int gap = -1;  // index of the chip's gap; -1 when the chip cannot be tapped

  bool operator==(const TemplateSpan&) const = default;
};

struct TemplateSpans {
  QList<TemplateSpan> spans;
  QList<TemplateGap> gaps;
};

// The spans of `text`; with `tappable`, free, choice and filled markers get a gap each (a short
// choice one gap per option). A chip's text longer than 36 characters is cut to 35 and "…",
// except a filled one's: the value is shown whole, so that the doctor reads what was filled in.
TemplateSpans buildTemplateSpans(const QString& text, bool tappable,
                                 std::optional<PatientGender> gender);

// The spans as the card lays them out, one map per piece in order: {"kind": "word", "text"
// (a word with the blanks after it), "bold", "underlined", "muted" (a separator)}, {"kind":
// "chip", "text", "chipKind" ("filled", "open", "option", "gender"), "gap" (-1: no tap),
// "check" (the filled mark after it)} or {"kind": "break", "blank"} for a line break ("blank":
// it ends an empty line). Blanks are kept. A filled chip comes as one chip piece per word of its
// value, so that a long value wraps with the text; only its last piece has the mark.
QVariantList templateSpanPieces(const TemplateSpans& spans);

// The text with each emphasis "*...*" or "**...**" replaced by its inner text.
QString stripInlineEmphasis(const QString& text);

}  // namespace tirva
