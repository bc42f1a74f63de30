#pragma once

#include "native/wordsim/document_model.h"
#include "native/wordsim/sim_object.h"

#include <memory>

namespace wordsim {

// "Document": its properties, "Content", "Range", "Paragraphs", "Undo" and "Application".
ObjectRef makeDocumentObject(std::shared_ptr<DocumentModel> document);

}  // namespace wordsim
