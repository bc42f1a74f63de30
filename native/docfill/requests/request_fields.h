#pragma once

#include "native/docfill/json/json_value.h"
#include "native/docfill/requests/document_target.h"

#include <string>

namespace docfill {

// Field readers that the request parsers share. Each fails on a wrong JSON type, null included.

bool isOfKind(const JsonValue* value, JsonKind kind);

// A required string, converted to UTF-16; invalid UTF-8 fails.
bool readWideText(const JsonValue* value, std::u16string& text);

// An optional boolean: absent gives `absent`.
bool readOptionalBool(const JsonValue* value, bool absent, bool& flag);

// The request's "doc": an object with "name" and "path".
bool readDocumentMember(const JsonValue& request, DocumentTarget& target);

}  // namespace docfill
