#pragma once

#include "native/docfill/jobs/job_context.h"

#include <string>
#include <string_view>

namespace docfill {

// The work behind the exports; each runs on the COM worker and answers the complete JSON text.
std::string listOpenDocsJob(const JobContext& context);
std::string scanDocumentsJob(const JobContext& context, std::string_view request);
std::string readDocJob(const JobContext& context, std::string_view request);
std::string fillHighlightsJob(const JobContext& context, std::string_view request);
std::string replaceSectionsJob(const JobContext& context, std::string_view request);

// The same with the process's context, as the exports run them.
std::string listOpenDocsJob();
std::string scanDocumentsJob(const std::string& request);
std::string readDocJob(const std::string& request);
std::string fillHighlightsJob(const std::string& request);
std::string replaceSectionsJob(const std::string& request);

}  // namespace docfill
