#pragma once

#include "app/platform/base/json.h"

#include <QString>

#include <optional>

// Strict readers of the bridge library's answers: a present field of the wrong type fails the
// whole answer (TirvaError), so that a malformed answer is never read as a harmless one.
namespace tirva::word_answer {

const Json* field(const Json& object, const char* key);
QString requiredText(const Json& object, const char* key);
std::optional<QString> optionalText(const Json& object, const char* key);
std::optional<qint64> optionalInteger(const Json& object, const char* key);
std::optional<bool> optionalBool(const Json& object, const char* key);
bool requiredBool(const Json& object, const char* key);
// An absent list reads as empty.
const Json& optionalList(const Json& object, const char* key);
const Json& requiredObject(const Json& value);

}  // namespace tirva::word_answer
