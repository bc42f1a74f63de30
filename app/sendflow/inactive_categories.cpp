/*
 * Lists or empties the documentation texts whose category key is not active. Both functions walk
 * the same slice of the form's text table, so what the first lists is the non-empty part of what
 * the second clears.
 */
#include "app/sendflow/inactive_categories.h"

#include <span>

namespace tirva {

namespace {

// The sixteen documentation fields: the form's texts after the two transcripts, before the
// error message.
std::span<const PatientFormText> documentationTexts() {
  // Covers indexes 2 to 17, so the table's order matters: a text inserted earlier would shift the
  // slice.
  return std::span<const PatientFormText>(patientFormTexts()).subspan(2, 16);
}

}  // namespace

QStringList inactiveCategoryFields(const PatientFormData& form, const QSet<QString>& activeKeys) {
  QStringList keys;
  // No active key switches the check off; without this return every set text would be listed.
  if (activeKeys.isEmpty()) return keys;
  for (const PatientFormText& text : documentationTexts()) {
    if (!(form.*text.member).isEmpty() && !activeKeys.contains(text.key)) keys.append(text.key);
  }
  return keys;
}

PatientFormData blankInactiveCategories(const PatientFormData& form,
                                        const QSet<QString>& activeKeys) {
  PatientFormData blanked = form;
  if (activeKeys.isEmpty()) return blanked;
  for (const PatientFormText& text : documentationTexts()) {
    if (!activeKeys.contains(text.key)) (blanked.*text.member).clear();
  }
  return blanked;
}

}  // namespace tirva
