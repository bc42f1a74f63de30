#pragma once

#include "app/platform/base/json.h"

#include <QList>
#include <QString>

#include <utility>

// The JavaScript the DevTools client evaluates in a browser tab, from the .js files of
// page_scripts/ (resources under ":/page_scripts/"). Every value from outside (selectors,
// labels) reaches the page as a JSON literal, never as script text.
namespace tirva::cdp_scripts {

// An immediately invoked function that declares each constant as the JSON literal of its value
// and then runs `body`. A script that throws fails its evaluation.
QString invoked(const QList<std::pair<const char*, Json>>& constants, const QString& body);

// The text of a script of the program's resources, such as ":/page_scripts/read_fields.js".
// Throws when there is none: a fault of the build.
QString resourceScript(const QString& path);

// The field values the marker texts stand for.
inline const QString kInvalidSelectorMarker = QStringLiteral("ERROR: Invalid selector");
inline const QString kEditablePendingMarker = QStringLiteral("[[X_EDITABLE_PENDING]]");

// An object with one property per name of `selectors` (a JSON object of name to a selector
// text, or to an object with "stableSelector"/"selector"): the field's cleaned text, null when
// nothing matches, or one of the markers.
QString readFields(const Json& selectors);

// true when an element was found and clicked: "text:<label>" clicks the first ".nav-tabs a"
// whose trimmed text is the label, anything else is a CSS selector.
QString clickTarget(const QString& target);

}  // namespace tirva::cdp_scripts
