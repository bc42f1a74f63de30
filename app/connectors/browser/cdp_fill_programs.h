#pragma once

#include "app/platform/base/json.h"

#include <QString>

// The page programs of the browser-record filling, from the .js files of page_programs/
// (resources under ":/page_programs/"). Targets and texts reach the page only as JSON
// literals; a program that throws fails its evaluation.
namespace tirva::cdp_programs {

// Writes every target (key -> {"selector", "value", optional "stableSelector"}) and answers an
// object of key -> set status. `overwrite` replaces a field's text instead of appending to it.
QString fillFields(const Json& targets, bool overwrite);

// Answers the list of field descriptions of the open tab pane (or the whole page).
QString discoverFields();

}  // namespace tirva::cdp_programs
