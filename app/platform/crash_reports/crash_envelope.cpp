#include "app/platform/crash_reports/crash_envelope.h"

namespace tirva {

namespace {

// Reads one line (without its line break) starting at `position` and moves past it.
QByteArray takeLine(const QByteArray& bytes, qsizetype& position) {
  qsizetype end = bytes.indexOf('\n', position);
  if (end < 0) end = bytes.size();
  QByteArray line = bytes.mid(position, end - position);
  position = end + 1;
  return line;
}

}  // namespace

QByteArray CrashEnvelope::serialize() const {
  QByteArray out = toJsonBytes(header) + '\n';
  for (const Item& item : items) {
    Json itemHeader = item.header;
    itemHeader["length"] = item.payload.size();
    out += toJsonBytes(itemHeader) + '\n' + item.payload + '\n';
  }
  return out;
}

std::optional<CrashEnvelope> CrashEnvelope::parse(const QByteArray& bytes) {
  qsizetype position = 0;
  std::optional<Json> header = parseJson(takeLine(bytes, position));
  if (!header || !header->is_object()) return {};
  CrashEnvelope envelope{*header, {}};
  while (position < bytes.size()) {
    const QByteArray headerLine = takeLine(bytes, position);
    if (headerLine.trimmed().isEmpty()) continue;
    std::optional<Json> itemHeader = parseJson(headerLine);
    if (!itemHeader || !itemHeader->is_object()) return {};
    QByteArray payload;
    const auto length = itemHeader->find("length");
    if (length != itemHeader->end()) {
      if (!length->is_number_unsigned() || length->get<quint64>() > quint64(bytes.size()))
        return {};
      const auto size = static_cast<qsizetype>(length->get<quint64>());
      if (position + size > bytes.size()) return {};
      payload = bytes.mid(position, size);
      position += size + 1;
    } else {
      payload = takeLine(bytes, position);
    }
    envelope.items.push_back({std::move(*itemHeader), std::move(payload)});
  }
  return envelope;
}

}  // namespace tirva
