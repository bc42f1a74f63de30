#pragma once

#include <QString>

#include <optional>

// What every route that hands documentation to a practice system pastes or writes: plain
// Latin-1 text without Markdown stars, typographic characters folded, blank lines collapsed and
// the template blocks "[[...]]" resolved. The automation engine, the consultation screen, the
// export files and the browser and word-processor routes all use this one implementation.
namespace tirva {

enum class PatientGender { male, female };

// The stored gender of a patient: "m" or "f"; any other text is unknown.
std::optional<PatientGender> patientGenderFromText(const QString& text);

// Stars removed, typography folded, characters above U+00FF dropped, CR LF made LF, every run
// of blank or white-space-only lines collapsed to one line break, trimmed, then the template
// blocks expanded for `gender`.
QString preparePasteText(const QString& text, std::optional<PatientGender> gender);

// Dashes, quotation marks, special spaces, ellipsis, bullets and mathematical signs as plain
// ASCII.
QString foldTypography(const QString& text);

// Drops every UTF-16 unit above U+00FF (both halves of a surrogate pair go).
QString stripNonLatin1(const QString& text);

// Resolves "[[...]]" blocks (they nest): "?:" optional blocks vanish, "=" blocks give their
// rest unchanged, "g:" blocks their gender variant, every other block (an unfilled gap) six
// spaces. From an opening "[[" without its match the rest stays as it is.
QString expandTemplateBlocks(const QString& text, std::optional<PatientGender> gender);

// The variant of a block "g:male|female|neutral|unknown" (white space before "g:" allowed,
// parts trimmed) for a known gender; nothing for an unknown gender or another number of parts.
std::optional<QString> resolveGenderVariant(const QString& inner,
                                            std::optional<PatientGender> gender);

}  // namespace tirva
