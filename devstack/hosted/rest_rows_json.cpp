#include "devstack/hosted/rest_rows_json.h"

namespace devstack {

namespace {

// A JSON string as PostgreSQL's escape_json writes it: quote, backslash and control characters
// escaped, every other byte as it is. Runs of plain bytes are copied at once.
void appendText(QByteArray& out, const QByteArray& text) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  const char* const begin = text.constData();
  const qsizetype size = text.size();
  qsizetype plainFrom = 0;
  for (qsizetype i = 0; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(begin[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(begin + plainFrom, i - plainFrom);
    plainFrom = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xf];
    }
  }
  out.append(begin + plainFrom, size - plainFrom);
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
  // About the database's own length: the values, their names and the punctuation.
  qsizetype estimate = 2;
  for (const std::vector<PgValue>& row : result.rows) {
    estimate += 8;
    for (const PgValue& value : row) estimate += (value ? value->size() : 4) + 24;
  }
  out.reserve(estimate);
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
