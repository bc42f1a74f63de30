#pragma once

#include <QString>
#include <QVariantList>

#include <vector>

namespace tirva {

// One configuration page a hub tab leads to.
struct AutomationRouteCard {
  QString icon;
  QString titleKey;
  QString descriptionKey;
  QString route;
};

// One tab of the automation hub: the mode it stores and what its content shows.
struct AutomationModeOption {
  QString mode;
  QString icon;
  QString titleKey;
  QString descriptionKey;
  // Cards side by side.
  int columns;
  std::vector<AutomationRouteCard> cards;
};

// The hub's five tabs, always in this order: native, cdp, file_transfer, word_com, api.
const std::vector<AutomationModeOption>& automationModeOptions();
// The tab showing a stored mode: "gdt" shows under file transfer, a text that names no tab
// under the first (native).
int automationModeTabIndex(const QString& mode);
// The mode a tab stores; an index outside the tabs gives the first tab's.
QString automationModeOfTab(int index);
// {"mode", "icon", "titleKey", "descriptionKey", "columns", "cards": [{"icon", "titleKey",
// "descriptionKey", "route"}]} per tab, for the page.
QVariantList automationModeOptionsForQml();

}  // namespace tirva
