/*
 * Builds the JavaScript text for a page: readFields and clickTarget load a script body from the
 * resources and hand it to invoked, which declares the caller's values as constants in front of
 * it.
 */
#include "app/platform/browser/cdp_page_scripts.h"

#include "app/platform/base/errors.h"

#include <QFile>

namespace tirva::cdp_scripts {

QString invoked(const QList<std::pair<const char*, Json>>& constants, const QString& body) {
  QString script = QStringLiteral("(() => {\n");
  // Name and value go in through one arg call, so a "%1" inside a value stays as it is.
  for (const auto& [name, value] : constants)
    script += QStringLiteral("  const %1 = %2;\n").arg(QLatin1String(name), toJsonText(value));
  return script + body + QStringLiteral("})()");
}

QString resourceScript(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw TirvaError(QStringLiteral("No page script ") + path);
  return QString::fromUtf8(file.readAll());
}

QString readFields(const Json& selectors) {
  return invoked({{"selectors", selectors},
                  {"EDITABLE_PENDING", kEditablePendingMarker},
                  {"INVALID_SELECTOR", kInvalidSelectorMarker}},
                 resourceScript(QStringLiteral(":/page_scripts/read_fields.js")));
}

QString clickTarget(const QString& target) {
  // "text:Labs" passes the label "Labs" to the script; 5 is the length of the prefix.
  if (target.startsWith(QLatin1String("text:")))
    return invoked({{"label", target.mid(5)}},
                   resourceScript(QStringLiteral(":/page_scripts/click_tab.js")));
  return invoked({{"selector", target}},
                 resourceScript(QStringLiteral(":/page_scripts/click_selector.js")));
}

}  // namespace tirva::cdp_scripts
