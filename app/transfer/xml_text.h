#pragma once

#include <QString>
#include <QStringView>

// Values inside an XML 1.0 file that is written line by line.
namespace tirva {

// `text` as element content or attribute value: every character XML 1.0 forbids (control
// characters other than tab, LF and CR, unpaired surrogates, U+FFFE and U+FFFF) removed,
// then "&", "<", ">", the double quote and the apostrophe written as "&amp;", "&lt;", "&gt;",
// "&quot;" and "&apos;". The file stays well-formed whatever the text holds.
QString escapeXmlText(QStringView text);

// The same for a value that must stay on its line: CR and LF become blanks first.
QString escapeXmlLine(QString text);

}  // namespace tirva
