#pragma once

#include "app/config/multi_send_config.h"

#include <QList>
#include <QString>

#include <variant>

namespace tirva {

// One code of a code list sent on its own: the code and its description.
struct JsonKeyEntry {
  QString code;
  QString description;
  bool operator==(const JsonKeyEntry&) const = default;
};

// One repetition of a multi-send group: a piece of a long text or one code-list entry.
using MultiSendValue = std::variant<QString, JsonKeyEntry>;

// The values a group is repeated for. Throws AutomationArgumentError ("Invalid multi-send
// configuration: ..." for a rule that cannot run, or the rule's own message). A blank content
// gives one value, the content itself.
QList<MultiSendValue> applyMultiSendStrategy(const QString& content, const MultiSendConfig& config);

// Pieces of at most `maxLength` characters, cut at the last space that fits (the space is
// dropped) or hard where none does; pieces are not trimmed. Throws AutomationArgumentError for a
// length below 1.
QStringList splitLongText(const QString& text, qint64 maxLength);

// The entries of a JSON array (objects by "code"/"description", other elements as text) or
// object (key, value), in order, each code shaped by the rule's flags. A content stored as a
// quoted JSON text is unquoted first. Throws AutomationArgumentError.
QList<JsonKeyEntry> extractJsonKeyEntries(const QString& content,
                                          const SendEachJsonKeyConfig& config);

// An ICD code with its side letter (R, L, B) before its certainty letter (A, G, V, Z), each once
// and "+"-joined; other letters are dropped. A text that is no code is returned unchanged.
QString formatIcdForAlbis(const QString& code);

}  // namespace tirva
