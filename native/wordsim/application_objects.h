#pragma once

#include "native/wordsim/application_model.h"
#include "native/wordsim/sim_object.h"

#include <memory>

namespace wordsim {

// "Application", with "Documents", "ProtectedViewWindows", "UndoRecord" and "ScreenUpdating".
ObjectRef makeApplicationObject(std::shared_ptr<ApplicationModel> application);

// The object behind a document window, whose "Application" is its instance.
ObjectRef makeDocumentWindowObject(std::shared_ptr<ApplicationModel> application);

}  // namespace wordsim
