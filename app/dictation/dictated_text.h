#pragma once

#include <QString>

namespace tirva {

// Whether a text block's markup marks at least one bold part: single asterisks around one or
// more characters that are neither an asterisk nor a line feed.
bool containsBoldMarkup(const QString& markup);

// The clipboard's HTML fragment of a text block's markup: escaped, bold parts as <b>, stray
// asterisks removed, line breaks as <br>, all in one Arial 11 pt span.
QString toClipboardHtml(const QString& markup);

}  // namespace tirva
