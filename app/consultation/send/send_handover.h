#pragma once

#include "app/core/app_strings.h"
#include "app/core/value_record.h"
#include "app/recording/form/patient_form_data.h"

#include <QString>

#include <chrono>
#include <optional>

// The values the consultation screen hands to the send flow: which transfer modes send without
// the confirmation dialog, the consent and duration lines that only the sent copy carries, and
// the patient check and ICD line the confirmation dialog shows.
namespace tirva {

// "file_transfer", "gdt", "api" and "word_com" send at once, without the confirmation dialog.
bool isDirectTransferMode(const QString& mode);
// The direct modes and "cdp" need no recorded automation sequence.
bool isNonSequenceMode(const QString& mode);

// A copy of `form` with `line` added to the history: unchanged when `enabled` is false or the
// history already contains the line; the line alone for an empty history; else the history,
// "\n" and the line.
PatientFormData appendToHistory(const QString& line, const PatientFormData& form, bool enabled);
// The same for the recommendation, always enabled.
PatientFormData appendToRecommendation(const QString& line, const PatientFormData& form);

// What the screen adds to the documentation it sends, read when a send is handed over: the
// consent line when the doctor ticked the consent box, and the recorded duration when the
// preference "show_duration_documentation" asks for it.
struct SendLines {
  bool consentGiven = false;
  bool showDuration = false;
  std::chrono::milliseconds elapsed{0};

  // The consent line, then the duration line; `form` itself stays as it is.
  PatientFormData applyTo(const PatientFormData& form, const AppStrings& strings) const;

  auto fields() const {
    return std::tuple(field(u"consentGiven", consentGiven), field(u"showDuration", showDuration),
                      field(u"elapsed", elapsed));
  }
  friend size_t qHash(const SendLines& record, size_t seed = 0) { return recordHash(record, seed); }
  QString toString() const { return recordText(u"SendLines", *this); }
  bool operator==(const SendLines&) const = default;
};

// Whether the patient open in the practice system is the screen's patient: both names known
// and equal after the name key, lower-cased and trimmed.
bool patientNamesMatch(const QString& screenName, const std::optional<QString>& practiceName);

// The ICD line of the confirmation dialog: "AD: " and the codes joined by ","; the raw text
// when it holds no code list; the text of "ui.noIcdCodes" when the field is empty.
QString icdLine(const QString& icd, const AppStrings& strings);

}  // namespace tirva
