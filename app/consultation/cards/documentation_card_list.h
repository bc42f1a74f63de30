#pragma once

#include "app/consultation/screen/conversation_ui_state.h"
#include "app/documentation/category_configuration_service.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// Which documentation cards the consultation screen shows, in which order, with which text.
namespace tirva {

struct PatientFormData;

// The text a category's card shows, or none when the category gets no card: a standard field
// gives its form text, "transcript" never a card, a custom key present in the custom fields
// its text (none while its value is null), and any other key an empty card.
std::optional<QString> cardFieldValue(const PatientFormData& form, const QString& categoryKey);

// One element of the card area: a card, or the billing notices under a billing card.
struct DocumentationListEntry {
  enum class Kind { card, notices };
  Kind kind = Kind::card;
  QString key;    // the category key (of the billing card, for notices)
  QString title;  // the category's display name; empty for notices
  QString text;   // the card's text, or the stored billing messages

  bool operator==(const DocumentationListEntry&) const = default;
};

// The categories by ascending display order (equal orders keep the list's order): the billing
// card of the patient's insurance only, each billing card followed by its notices when there
// are any stored.
QList<DocumentationListEntry> buildDocumentationList(CategoryList categories,
                                                     const PatientFormData& form,
                                                     PatientType patientType);

// How long after a sweep began a card starts its highlight, so that the cards light up one
// after another.
std::chrono::milliseconds sweepStartDelay(const QString& categoryKey);

}  // namespace tirva
