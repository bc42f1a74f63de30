#pragma once

#include "native/wordsim/document_model.h"
#include "native/wordsim/sim_object.h"

#include <memory>

namespace wordsim {

// "Find" of a range. It searches forward and stops at the end (Wrap 0); on a match it moves
// its range onto the match. Without text and with "Format" and "Highlight" set it finds the
// next run of highlighted text, whatever its colours. Other search modes answer E_NOTIMPL
// rather than a made-up result.
ObjectRef makeFindObject(std::shared_ptr<DocumentModel> document, std::shared_ptr<Span> span);

}  // namespace wordsim
