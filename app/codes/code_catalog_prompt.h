#pragma once

#include "app/codes/icd_register_rows.h"
#include "app/platform/base/json.h"

#include <QString>

#include <optional>

// The register's text form inside the "icd" category's prompt: a block of "code": "text"
// lines between double braces, which the backend's prompt and the client's register share.
namespace tirva {

// The category's system prompt with the block of its `code_catalog` (an array of {"code",
// "description"}) in place of the marker "$code_catalog", else appended on a line of its own.
// A catalogue value that is not an array leaves the prompt as it is.
QString buildCodeCatalogPrompt(const std::optional<QString>& systemPrompt, const Json& catalog);

// The pairs of the first block in `text` ("{{...}}", else the outermost "{...}"), keyed by
// code: when more values than names look like codes, the block was written text first.
// Empty when there is no block or it does not decode to a non-empty object.
CodeTextPairs parseCodeCatalogBlock(const QString& text);

// Short, without spaces, and mostly upper-case letters, or digits only: H66.9, J30.1G, 03230.
bool looksLikeCode(const QString& text);

}  // namespace tirva
