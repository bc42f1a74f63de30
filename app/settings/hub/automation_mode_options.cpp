/*
 * Holds the fixed table of the hub's tabs and translates between a tab's index and the mode it
 * stores. A tab's index is simply its position in the table, so both lookups and the list for the
 * page must read the same table. Input that matches no tab falls back to the first entry instead
 * of failing.
 */
#include "app/settings/hub/automation_mode_options.h"

#include "app/config/automation_modes.h"

#include <QVariantMap>

namespace tirva {

namespace {

// Derives the description key from the title key. A trailing "Title" is replaced by cutting its 5
// characters: "automation.modeSelection.api.configTitle" gives
// "automation.modeSelection.api.configDescription". Any other key is extended:
// "automation.native.setup" gives "automation.native.setupDescription". The test is
// case-sensitive.
AutomationRouteCard card(const char* icon, const char* key, const char* route) {
  const QString title = QString::fromLatin1(key);
  const QString description = title.endsWith(QLatin1String("Title"))
                                  ? title.chopped(5) + QStringLiteral("Description")
                                  : title + QStringLiteral("Description");
  return {QString::fromLatin1(icon), title, description, QString::fromLatin1(route)};
}

// The order sets the tab indexes, and the first entry is also the fallback of both lookups, so
// moving an entry changes what they return. The table must not be empty, since automationModeOfTab
// reads its front.
std::vector<AutomationModeOption> makeOptions() {
  return {
      {QStringLiteral("native"),
       QStringLiteral("desktop_windows"),
       QStringLiteral("automation.modeSelection.native.title"),
       QStringLiteral("automation.modeSelection.native.description"),
       3,
       {card("tune", "automation.native.setup", "/automatisierung/setup"),
        card("account_tree", "automation.native.sequenceBuilder",
             "/automatisierung/sequence-builder"),
        card("play_circle", "automation.native.execution", "/automatisierung/execution")}},
      {QStringLiteral("cdp"),
       QStringLiteral("language"),
       QStringLiteral("automation.modeSelection.browser.title"),
       QStringLiteral("automation.modeSelection.browser.description"),
       2,
       {card("settings", "automation.browser.configuration", "/cdp/configuration"),
        card("science", "automation.browser.test", "/cdp/test")}},
      {QStringLiteral("file_transfer"),
       QStringLiteral("folder_shared"),
       QStringLiteral("automation.modeSelection.fileTransfer.title"),
       QStringLiteral("automation.modeSelection.fileTransfer.description"),
       1,
       {card("settings", "automation.modeSelection.fileTransfer.configTitle",
             "/file-transfer/configuration")}},
      {QStringLiteral("word_com"),
       QStringLiteral("description"),
       QStringLiteral("automation.modeSelection.wordCom.title"),
       QStringLiteral("automation.modeSelection.wordCom.description"),
       1,
       {card("settings", "automation.modeSelection.wordCom.configTitle",
             "/word-com/configuration")}},
      {QStringLiteral("api"),
       QStringLiteral("api"),
       QStringLiteral("automation.modeSelection.api.title"),
       QStringLiteral("automation.modeSelection.api.description"),
       1,
       {card("settings", "automation.modeSelection.api.configTitle",
             "/api-integrations/configuration")}},
  };
}

}  // namespace

const std::vector<AutomationModeOption>& automationModeOptions() {
  // Built once at the first call; the returned reference stays valid for the rest of the run.
  static const std::vector<AutomationModeOption> options = makeOptions();
  return options;
}

// "cdp" gives 1 and "api" gives 4. A GDT mode is looked up as "file_transfer" and gives 2, so
// going back through automationModeOfTab yields "file_transfer" and not the GDT mode.
int automationModeTabIndex(const QString& mode) {
  const QString shown = isGdtMode(mode) ? QStringLiteral("file_transfer") : mode;
  const std::vector<AutomationModeOption>& options = automationModeOptions();
  for (std::size_t index = 0; index < options.size(); ++index) {
    if (options[index].mode == shown) return static_cast<int>(index);
  }
  return 0;
}

QString automationModeOfTab(int index) {
  const std::vector<AutomationModeOption>& options = automationModeOptions();
  // With five tabs, -1 and 5 both give "native". The negative case must be caught before the cast
  // below, which would turn it into a huge index.
  if (index < 0 || index >= static_cast<int>(options.size())) return options.front().mode;
  return options[static_cast<std::size_t>(index)].mode;
}

// Titles and descriptions go out as translation keys, not as finished texts. The map names are
// what the page reads by, so a renamed one has to change there too.
QVariantList automationModeOptionsForQml() {
  QVariantList tabs;
  for (const AutomationModeOption& option : automationModeOptions()) {
    QVariantList cards;
    for (const AutomationRouteCard& card : option.cards) {
      cards.append(QVariantMap{{QStringLiteral("icon"), card.icon},
                               {QStringLiteral("titleKey"), card.titleKey},
                               {QStringLiteral("descriptionKey"), card.descriptionKey},
                               {QStringLiteral("route"), card.route}});
    }
    tabs.append(QVariantMap{{QStringLiteral("mode"), option.mode},
                            {QStringLiteral("icon"), option.icon},
                            {QStringLiteral("titleKey"), option.titleKey},
                            {QStringLiteral("descriptionKey"), option.descriptionKey},
                            {QStringLiteral("columns"), option.columns},
                            {QStringLiteral("cards"), cards}});
  }
  return tabs;
}

}  // namespace tirva
