#pragma once

#include <string>

namespace docfill {

// The work behind the exports; each runs on the COM worker and answers the complete JSON text.
std::string listOpenDocsJob();
std::string scanDocumentsJob(const std::string& request);
std::string readDocJob(const std::string& request);
std::string fillHighlightsJob(const std::string& request);
std::string replaceSectionsJob(const std::string& request);

}  // namespace docfill
