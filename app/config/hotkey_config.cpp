#include "app/config/hotkey_config.h"

#include "app/core/value_text.h"

#include <QStringList>

namespace tirva {

namespace {

constexpr qint64 kKeyboardPage = 0x70000;

QString keyLabel(qint64 usage) {
  const qint64 id = usage - kKeyboardPage;
  if (id >= 0x04 && id <= 0x1D) return QString(QChar(static_cast<char16_t>(u'A' + id - 0x04)));
  if (id >= 0x1E && id <= 0x26) return QString::number(id - 0x1E + 1);
  if (id >= 0x3A && id <= 0x45) return QStringLiteral("F") + QString::number(id - 0x3A + 1);
  switch (id) {
    case 0x27:
      return QStringLiteral("0");
    case 0x28:
      return QStringLiteral("Eingabe");
    case 0x29:
      return QStringLiteral("Esc");
    case 0x2A:
      return QStringLiteral("Backspace");
    case 0x2B:
      return QStringLiteral("Tab");
    case 0x2C:
      return QStringLiteral("Leertaste");
    case 0x49:
      return QStringLiteral("Insert");
    case 0x4A:
      return QStringLiteral("Home");
    case 0x4B:
      return QStringLiteral("Page Up");
    case 0x4C:
      return QStringLiteral("Delete");
    case 0x4D:
      return QStringLiteral("End");
    case 0x4E:
      return QStringLiteral("Page Down");
    case 0x4F:
      return QStringLiteral("Right");
    case 0x50:
      return QStringLiteral("Left");
    case 0x51:
      return QStringLiteral("Down");
    case 0x52:
      return QStringLiteral("Up");
    default:
      return QStringLiteral("Unknown");
  }
}

}  // namespace

QString HotkeyConfig::toString() const {
  return ValueText(QStringLiteral("HotkeyConfig"))
      .field(u"key", key)
      .field(u"alt", alt)
      .field(u"shift", shift)
      .field(u"control", control)
      .field(u"meta", meta)
      .str();
}

size_t qHash(const HotkeyConfig& hotkey, size_t seed) {
  return qHashMulti(seed, hotkey.key, hotkey.alt, hotkey.shift, hotkey.control, hotkey.meta);
}

bool isKeyboardUsage(qint64 usage) {
  const qint64 id = usage - kKeyboardPage;
  return id >= 0x04 && id <= 0xE7;
}

QString hotkeyLabel(const HotkeyConfig& hotkey) {
  QStringList parts;
  if (hotkey.control) parts << QStringLiteral("Strg");
  if (hotkey.alt) parts << QStringLiteral("Alt");
  if (hotkey.shift) parts << QStringLiteral("Shift");
  if (hotkey.meta) parts << QStringLiteral("Win");
  parts << keyLabel(hotkey.key);
  return parts.join(QLatin1Char('+'));
}

}  // namespace tirva
