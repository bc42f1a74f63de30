#pragma once

#include "app/automation/paste_text.h"
#include "app/recording/form/billing_code_entry.h"

#include <QList>
#include <QString>

#include <optional>

namespace tirva {

// What a documentation card copies from.
struct FieldCardCopy {
  QString categoryKey;
  QString text;  // the card's current text
  // The card's code entries while it shows them; their lines are copied instead of the text.
  std::optional<QList<BillingCodeEntry>> entries{};
  bool showConsent = false;  // "history": the consent line belongs to the copy
  QString consentText{};
  bool showDuration = false;  // "recommendation": the duration line belongs to the copy
  QString durationText{};
  std::optional<PatientGender> gender{};
};

// The text a card puts on the clipboard: without emphasis stars (or the code lines), with the
// consent or duration line appended once, and its template markers expanded for the gender.
QString fieldCardCopyText(const FieldCardCopy& copy);

}  // namespace tirva
