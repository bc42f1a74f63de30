/*
 * Holds at most one template binding and keeps three parties in step with it: the exempt keys
 * hook, the template id stored for the patient, and the backend behind the socket. bind(),
 * restore(), clear() and followPatient() change binding_ first and then sync the keys, so the hook
 * sees the new state. Sending comes last and does not decide whether a change holds: without a
 * socket the binding is still kept or dropped. replay() brings a new connection up to date from
 * the form.
 */
#include "app/recording/session/session_template_binding.h"

#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/messages/session_protocol.h"
#include "app/recording/services/recording_session_services.h"
#include "app/recording/socket/resilient_web_socket.h"

#include <QStringList>

namespace tirva {

namespace {

QString sentText(bool sent) {
  return sent ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

void SessionTemplateBinding::syncExemptKeys() {
  // Called with an empty binding too, which is how the hook learns that the template is gone. The
  // hook itself may be unset.
  if (services_.syncTemplateExemptKeys) services_.syncTemplateExemptKeys(binding_);
}

// Replaces the held binding whatever patient it was for. The result tells only whether
// template_applied went out; the binding holds even on false.
bool SessionTemplateBinding::bind(const QString& templateId, const QString& templateName,
                                  const Json& fieldTexts, std::optional<QString> docMap,
                                  std::optional<WordDocumentRef> wordDocument,
                                  const std::optional<QString>& patientId,
                                  ResilientWebSocket* socket) {
  TemplateBinding binding;
  binding.templateId = templateId;
  binding.templateName = templateName;
  // Only the keys are kept, not the texts. Anything but an object leaves fieldKeys empty, and
  // sendFieldUpdated() then refuses every field.
  if (fieldTexts.is_object()) {
    for (const auto& [key, value] : fieldTexts.items())
      binding.fieldKeys.insert(QString::fromStdString(key));
  }
  binding.patientId = patientId;
  binding.docMap = docMap;
  binding.wordDocument = std::move(wordDocument);
  // Must precede the next calls: syncExemptKeys() and sendApplied() both read binding_.
  binding_ = binding;
  syncExemptKeys();
  // Only a template with a document map is stored for the patient; for one without, an id stored
  // earlier stays untouched.
  if (docMap && patientId && !patientId->isEmpty() && services_.saveTemplateBinding)
    services_.saveTemplateBinding(*patientId, templateId);
  return sendApplied(fieldTexts, socket);
}

void SessionTemplateBinding::restore(const QSet<QString>& fieldKeys, std::optional<QString> docMap,
                                     const QString& templateId, const QString& templateName,
                                     const std::optional<QString>& patientId) {
  // Two missing ids compare equal as well, so a held binding without a patient is kept when
  // `patientId` is none.
  if (binding_ && binding_->patientId == patientId) return;
  // With neither field keys nor a document map there is nothing to restore, and binding_ stays as
  // it is.
  if (fieldKeys.isEmpty() && !docMap) return;
  binding_ = TemplateBinding{templateId, templateName,      fieldKeys,
                             patientId,  std::move(docMap), std::nullopt};
  syncExemptKeys();
  logInfo(QStringLiteral("[TEMPLATE] Restored persisted template binding"));
}

bool SessionTemplateBinding::sendApplied(const Json& fieldTexts, ResilientWebSocket* socket) {
  if (!binding_) return false;
  if (!socket) {
    logInfo(QStringLiteral("[TEMPLATE] template_applied not sent - no session socket"));
    return false;
  }
  const bool sent = socket->sendText(
      templateAppliedMessage(binding_->templateId, binding_->templateName, fieldTexts));
  logInfo(QStringLiteral("[TEMPLATE] template_applied \"[redacted]\" (%1 categories) sent=%2")
              .arg(fieldTexts.size())
              .arg(sentText(sent)));
  return sent;
}

bool SessionTemplateBinding::clear(const std::optional<QString>& patientId,
                                   ResilientWebSocket* socket) {
  // The local binding and the stored id go before the socket is looked at, so they are dropped
  // even when the message cannot be sent.
  binding_.reset();
  syncExemptKeys();
  if (patientId && !patientId->isEmpty() && services_.saveTemplateBinding)
    services_.saveTemplateBinding(*patientId, std::nullopt);
  if (!socket) {
    logInfo(QStringLiteral("[TEMPLATE] template_cleared not sent - no session socket"));
    return false;
  }
  try {
    const bool sent = socket->sendText(templateClearedMessage());
    logInfo(QStringLiteral("[TEMPLATE] template_cleared sent=") + sentText(sent));
    return sent;
  } catch (...) {
    // A throwing send ends here as false; sendApplied() and sendFieldUpdated() let such an
    // exception through to their caller.
    logWarning(QStringLiteral("[TEMPLATE] Error sending template_cleared: ") +
               describeError(std::current_exception()));
    return false;
  }
}

bool SessionTemplateBinding::sendFieldUpdated(const QString& field, const QString& text,
                                              ResilientWebSocket* socket) {
  // Edits to fields outside the template are not reported to the backend.
  if (!binding_ || !binding_->fieldKeys.contains(field)) return false;
  if (!socket) {
    logInfo(QStringLiteral("[TEMPLATE] template_field_updated not sent - no session socket"));
    return false;
  }
  const bool sent = socket->sendText(templateFieldUpdatedMessage(field, text));
  logInfo(QStringLiteral("[TEMPLATE] template_field_updated field=%1 (%2 chars) sent=%3")
              .arg(field)
              .arg(text.size())
              .arg(sentText(sent)));
  return sent;
}

void SessionTemplateBinding::replay(const std::optional<QString>& sessionPatient,
                                    ResilientWebSocket* socket) {
  if (!binding_) return;
  // Only two known, differing ids stop the replay; a missing id on either side lets it go on.
  if (binding_->patientId && sessionPatient && *binding_->patientId != *sessionPatient) {
    logInfo(QStringLiteral("[TEMPLATE] replay skipped - template belongs to another patient"));
    return;
  }
  // A binding made without a patient takes on the session's patient, so that followPatient() can
  // later drop it when another patient comes.
  if (!binding_->patientId) binding_ = binding_->withPatientId(sessionPatient);
  // The texts are read from the form rather than remembered from bind(), so edits made since then
  // are included.
  const Json columns = services_.form.form().toDatabaseMap();
  const Json custom = columns.value("custom_fields", Json::object());
  Json texts = Json::object();
  QStringList keys(binding_->fieldKeys.begin(), binding_->fieldKeys.end());
  // QSet iterates in no fixed order; sorting makes the texts build up in the same order each time.
  keys.sort();
  for (const QString& key : keys) {
    const std::string name = key.toStdString();
    // A key with a column of its own is read from there, the others from custom_fields. A key that
    // is itself named custom_fields is looked up inside that container, so the container is never
    // sent as one text.
    if (name != "custom_fields" && columns.contains(name)) {
      texts[name] = memberText(columns, name.c_str());
    } else {
      // The key is still sent, with an empty text, when custom_fields is not an object.
      texts[name] = custom.is_object() ? memberText(custom, name.c_str()) : QString();
    }
  }
  sendApplied(texts, socket);
}

void SessionTemplateBinding::followPatient(const std::optional<QString>& patientId) {
  // A binding without a patient stays, for replay() to assign. A none `patientId` differs from a
  // held id, so it drops the binding too. Unlike clear(), this sends nothing and leaves the stored
  // template id alone.
  if (!binding_ || !binding_->patientId || *binding_->patientId == patientId) return;
  binding_.reset();
  syncExemptKeys();
}

}  // namespace tirva
