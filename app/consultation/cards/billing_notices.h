#pragma once

#include <QString>
#include <QStringList>

namespace tirva {

struct PatientFormData;

// The backend's hints on the billing of a consultation, kept in the form's custom fields as a
// JSON array. The messages in array order, each in its text form; empty for an empty text and
// for any other JSON value. A text that is no JSON logs the decoder's error and gives none.
QStringList parseBillingMessages(const QString& text);

// The stored messages shown under a billing card: for "ebmleistung" "ebm_billing_messages", or
// "billing_messages" while that is missing or null; for "privatleistung"
// "privat_billing_messages"; "" otherwise.
QString billingMessagesText(const PatientFormData& form, const QString& billingKey);

}  // namespace tirva
