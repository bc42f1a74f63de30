#pragma once

#include "app/platform/base/json.h"
#include "app/recording/session_state/recording_state.h"

#include <QSet>
#include <QString>

#include <optional>

namespace tirva {

class ResilientWebSocket;
struct RecordingSessionServices;

// The quick template bound to the recording session: which fields it fills, for which patient,
// and the frames that tell the backend of it. Every (re)connect replays it; the field
// protection learns its fields on every change. `socket` is the session socket, or null.
class SessionTemplateBinding {
public:
  explicit SessionTemplateBinding(const RecordingSessionServices& services) : services_(services) {}

  const std::optional<TemplateBinding>& current() const { return binding_; }

  // `fieldTexts`: field key -> text as the template apply service hands them over.
  bool bind(const QString& templateId, const QString& templateName, const Json& fieldTexts,
            std::optional<QString> docMap, std::optional<WordDocumentRef> wordDocument,
            const std::optional<QString>& patientId, ResilientWebSocket* socket);
  // The binding stored for `patientId`, unless the patient's binding is already held.
  void restore(const QSet<QString>& fieldKeys, std::optional<QString> docMap,
               const QString& templateId, const QString& templateName,
               const std::optional<QString>& patientId);
  bool sendApplied(const Json& fieldTexts, ResilientWebSocket* socket);
  // Drops the binding, forgets the patient's letter template and tells the socket
  // "template_cleared"; true when that went out.
  bool clear(const std::optional<QString>& patientId, ResilientWebSocket* socket);
  bool sendFieldUpdated(const QString& field, const QString& text, ResilientWebSocket* socket);
  // A new connection: "template_applied" once more with the form's current texts, unless the
  // binding belongs to another patient than `sessionPatient`.
  void replay(const std::optional<QString>& sessionPatient, ResilientWebSocket* socket);
  // The session is bound to `patientId`: a binding of another patient goes.
  void followPatient(const std::optional<QString>& patientId);

private:
  void syncExemptKeys();

  const RecordingSessionServices& services_;
  std::optional<TemplateBinding> binding_;
};

}  // namespace tirva
