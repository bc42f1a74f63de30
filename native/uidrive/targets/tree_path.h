#pragma once

#include "native/uidrive/exports/uidrive_exports.h"
#include "native/uidrive/frame/library.h"

#include <string>

// A target's tree path: one level per control-view ancestor from the outermost (the desktop's
// own level is dropped) down to the element, at most kTargetPathLevels, each with its control
// type, class name and 1-based index among the parent's children of that type and class.
namespace uidrive {

// Overwrites the record's path with the element's (the element's nearest 20 levels when it lies
// deeper); true when at least one level remains. Needs the UI Automation object.
bool buildTreePath(Library& library, const UiElement& element, TargetInfo& target);

// The element's 1-based position among its parent's children of the control type (and of the
// class name, unless that is empty); 0 when not known.
int childIndex(Library& library, const UiElement& element, int controlType,
               const std::u16string& className);

// Whether a stored path may be walked: 1 to 20 levels, no negative control type or index, and
// every class name ends inside its field.
bool validateTreePath(Library& library, const TargetInfo* target);

}  // namespace uidrive
