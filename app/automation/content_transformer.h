#pragma once

#include "app/automation/preprocessing_config.h"

#include <QString>

namespace tirva {

// Applies an action's transformation to one text.
class ContentTransformer {
public:
  // "newline_replacement": every line break (CR LF or LF) becomes the replacement text; empty
  // and JSON content stay as they are. "join_json_keys": the codes of a JSON array (an object
  // element's "code", any other element's text) or the keys of a JSON object, suffix mode
  // applied, joined with the delimiter between prefix and suffix; a lone placeholder stays as it
  // is. Throws AutomationArgumentError for an invalid configuration or content that cannot be
  // joined; the messages never quote the content.
  QString apply(const QString& content, const PreprocessingConfig& config) const;
};

// Adjusts the certainty letter (G, Z, V or A, with or without "+") at the very end of an ICD
// code: `strip` removes it with its "+", `addPlus` puts a "+" before it; a code without one
// stays as it is.
QString applyIcdSuffixMode(const QString& code, IcdSuffixMode mode);

}  // namespace tirva
