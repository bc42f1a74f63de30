#pragma once

#include <QByteArray>
#include <QString>

namespace tirva {

// IBM code page 850, the encoding "ibm850" of the file exchange: ASCII below 128, the code
// page's 128 characters above. One byte per UTF-16 code unit either way.
class Ibm850Codec {
public:
  static inline const QString kName = QStringLiteral("ibm850");

  // A code unit the code page lacks becomes "?"; a character outside the Basic Multilingual
  // Plane is two code units and so two "?". Never fails.
  static QByteArray encode(const QString& text);
  // Every byte is exactly one character. Never fails.
  static QString decode(const QByteArray& bytes);
};

}  // namespace tirva
