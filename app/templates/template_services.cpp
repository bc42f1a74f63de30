/*
 * Builds the template repository and apply service from one set of dependencies and registers the
 * panel state.
 */
#include "app/templates/template_services.h"

#include "app/templates/quick_template_panel_state.h"

namespace tirva {

// dependencies_ is declared first, so both services read the filled member, not the moved-from
// parameter.
TemplateServices::TemplateServices(Dependencies dependencies)
    : dependencies_(std::move(dependencies)),
      repository_(dependencies_.client),
      applyService_(dependencies_.categories, dependencies_.fill) {}

QList<ScreenStateFactory> templateScreenStates(TemplateServices& services) {
  return {{QStringLiteral("QuickTemplatePanel"),
           [&services](const QVariant&) { return new QuickTemplatePanelState(services); }}};
}

}  // namespace tirva
