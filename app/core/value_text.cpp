/*
 * Plain overloads behind `valueText`; the `QVariant` one picks a form by the stored type and
 * recurses, so nested maps and lists are written out to their leaves.
 */
#include "app/core/value_text.h"

namespace tirva {

QString valueText(const QString& value) {
  return value;
}

QString valueText(const char* value) {
  return QString::fromUtf8(value);
}

QString valueText(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString valueText(double value) {
  return QString::number(value);
}

QString valueText(const QStringList& value) {
  return u'[' + value.join(QStringLiteral(", ")) + u']';
}

QString valueText(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return QStringLiteral("null");
  switch (value.typeId()) {
    case QMetaType::Bool:
      return valueText(value.toBool());
    case QMetaType::QVariantMap:
      return valueText(value.toMap());
    case QMetaType::QVariantList: {
      QStringList items;
      for (const QVariant& item : value.toList()) items << valueText(item);
      return u'[' + items.join(QStringLiteral(", ")) + u']';
    }
    // Other types, numbers and strings among them, rely on `QVariant`'s own conversion, which
    // yields an empty string where none exists.
    default:
      return value.toString();
  }
}

}  // namespace tirva
