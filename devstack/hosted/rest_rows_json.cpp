#include "devstack/hosted/rest_rows_json.h"

namespace devstack {

namespace {

// A JSON string as PostgreSQL's escape_json writes it: quote, backslash and control characters
// escaped, every other byte as it is.
void appendText(QByteArray& out, const QByteArray& text) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += kHex[(c >> 4) & 0xf];
          out += kHex[c & 0xf];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void appendValue(QByteArray& out, const PgValue& value, JsonKind kind) {
  if (!value) {
    out += "null";
    return;
  }
  // Whole numbers are written by the database as JSON numbers already.
  if (kind == JsonKind::number)
    out += *value;
  else
    appendText(out, *value);
}

}  // namespace

QByteArray rowsAsJson(const PgResult& result, const std::vector<PlainColumn>& columns) {
  QByteArray out;
  out += '[';
  for (size_t r = 0; r < result.rows.size(); ++r) {
    if (r > 0) out += ", \n ";
    out += '{';
    for (size_t c = 0; c < columns.size() && c < result.rows[r].size(); ++c) {
      if (c > 0) out += ',';
      appendText(out, columns[c].name);
      out += ':';
      appendValue(out, result.rows[r][c], columns[c].kind);
    }
    out += '}';
  }
  out += ']';
  return out;
}

}  // namespace devstack
