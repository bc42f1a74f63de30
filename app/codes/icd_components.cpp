#include "app/codes/icd_components.h"

#include "app/core/value_text.h"

#include <QHash>

namespace tirva {

QString IcdComponents::toString() const {
  return ValueText(QStringLiteral("IcdComponents"))
      .field(u"baseCode", baseCode)
      .field(u"sicherheit", sicherheit)
      .field(u"seite", seite)
      .str();
}

size_t qHash(const IcdComponents& components, size_t seed) {
  return qHashMulti(seed, components.baseCode, components.sicherheit.value_or(QString()),
                    components.sicherheit.has_value(), components.seite.value_or(QString()),
                    components.seite.has_value());
}

}  // namespace tirva
