/*
 * Builds the JavaScript texts for filling and discovering fields from the resource files and their
 * arguments. Nothing runs here; a text takes effect when it is evaluated in the page.
 */
#include "app/connectors/browser/cdp_fill_programs.h"

#include "app/platform/browser/cdp_page_scripts.h"

namespace tirva::cdp_programs {

namespace {

// The programs' shared part, then their own body.
QString program(const char* name) {
  // The shared part comes first, so that it is in place when the program's own body runs.
  return cdp_scripts::resourceScript(QStringLiteral(":/page_programs/shared.js")) +
         cdp_scripts::resourceScript(
             QStringLiteral(":/page_programs/%1.js").arg(QLatin1String(name)));
}

}  // namespace

QString fillFields(const Json& targets, bool overwrite) {
  return cdp_scripts::invoked({{"targets", targets}, {"isOverwrite", overwrite}},
                              program("fill_fields"));
}

QString discoverFields() {
  return cdp_scripts::invoked({}, program("discover_fields"));
}

}  // namespace tirva::cdp_programs
