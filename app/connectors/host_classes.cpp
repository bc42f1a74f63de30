/*
 * Classifies a host by its spelling alone; no name is looked up. Both checks trim and lower-case
 * the text first, and the network check reads an IPv4 address as four numbers so that ranges can
 * be compared. Text that fits no known form counts as neither.
 */
#include "app/connectors/host_classes.h"

#include <QStringList>

#include <array>
#include <optional>

namespace tirva {

namespace {

std::optional<std::array<int, 4>> dottedQuad(const QString& host) {
  const QStringList parts = host.split(QLatin1Char('.'));
  if (parts.size() != 4) return std::nullopt;
  std::array<int, 4> numbers{};
  for (int i = 0; i < 4; ++i) {
    const QString& part = parts[i];
    if (part.isEmpty() || part.size() > 3) return std::nullopt;
    // Digits are checked before toInt, which would also take a sign: "+10" is refused here, while
    // "010" passes and becomes 10.
    for (const QChar c : part) {
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    }
    numbers[i] = part.toInt();
    if (numbers[i] > 255) return std::nullopt;
  }
  return numbers;
}

}  // namespace

bool isLoopbackHost(const QString& host) {
  QString name = host.trimmed().toLower();
  if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
    name = name.mid(1, name.size() - 2);
  return name == QLatin1String("localhost") || name == QLatin1String("127.0.0.1") ||
         name == QLatin1String("::1");
}

bool isLanHost(const QString& host) {
  const QString name = host.trimmed().toLower();
  if (name.endsWith(QLatin1String(".local"))) return true;
  const std::optional<std::array<int, 4>> quad = dottedQuad(name);
  if (!quad) return false;
  const auto [first, second, third, fourth] = *quad;
  return first == 10 || (first == 172 && second >= 16 && second <= 31) ||
         (first == 192 && second == 168) || (first == 169 && second == 254);
}

}  // namespace tirva
