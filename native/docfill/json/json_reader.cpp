/*
 * Parses a JSON text into a tree of JsonValue by recursive descent and gives callers two lookups
 * on the result. One cursor goes through the parse functions and only moves forward; on success
 * each leaves it just behind what it read, and a failure in one ends the whole parse. Numbers are
 * limited to 64-bit integers, and nesting to MAX_JSON_DEPTH.
 */
#include "native/docfill/json/json_reader.h"

#include "native/docfill/text/utf_conversion.h"

#include <cstdint>
#include <limits>

namespace docfill {
namespace {

// A read position in the request; after a failure it is of no further use.
struct JsonCursor {
  // A view, not a copy: the text must outlive the cursor. `position` counts bytes.
  std::string_view text;
  std::size_t position = 0;

  bool atEnd() const { return position >= text.size(); }
  // Needs atEnd() to be false; it does not check this itself.
  char peek() const { return text[position]; }
  bool take(char expected) {
    if (atEnd() || peek() != expected) return false;
    ++position;
    return true;
  }
  bool takeWord(std::string_view word) {
    if (text.substr(position, word.size()) != word) return false;
    position += word.size();
    return true;
  }
};

// Declared ahead because objects and arrays call it for their contents while it calls them.
bool parseJsonValue(JsonCursor& cursor, JsonValue& value, int depth);

void skipJsonWhitespace(JsonCursor& cursor) {
  while (!cursor.atEnd()) {
    const char c = cursor.peek();
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return;
    ++cursor.position;
  }
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the four hex digits of a \u escape.
bool parseHexQuad(JsonCursor& cursor, std::uint32_t& unit) {
  // Builds the value digit by digit: "00e9" gives 0, 0, 14 and then 14 * 16 + 9 = 233.
  unit = 0;
  for (int i = 0; i < 4; ++i) {
    if (cursor.atEnd()) return false;
    const int digit = hexDigitValue(cursor.peek());
    if (digit < 0) return false;
    unit = unit * 16 + static_cast<std::uint32_t>(digit);
    ++cursor.position;
  }
  return true;
}

// After "\u": one code point, a surrogate pair spelled as two escapes.
bool parseUnicodeEscape(JsonCursor& cursor, std::string& text) {
  std::uint32_t unit = 0;
  if (!parseHexQuad(cursor, unit)) return false;
  // A low surrogate cannot come first; a high one must be followed at once by a second escape
  // holding a low one.
  if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    std::uint32_t low = 0;
    if (!cursor.take('\\') || !cursor.take('u') || !parseHexQuad(cursor, low)) return false;
    if (low < 0xDC00 || low > 0xDFFF) return false;
    unit = 0x10000 + (unit - 0xD800) * 0x400 + (low - 0xDC00);
  }
  appendUtf8(unit, text);
  return true;
}

bool parseEscape(JsonCursor& cursor, std::string& text) {
  if (cursor.atEnd()) return false;
  const char escape = cursor.peek();
  ++cursor.position;
  switch (escape) {
    case '"':
      text.push_back('"');
      return true;
    case '\\':
      text.push_back('\\');
      return true;
    case '/':
      text.push_back('/');
      return true;
    case 'b':
      text.push_back('\b');
      return true;
    case 'f':
      text.push_back('\f');
      return true;
    case 'n':
      text.push_back('\n');
      return true;
    case 'r':
      text.push_back('\r');
      return true;
    case 't':
      text.push_back('\t');
      return true;
    case 'u':
      return parseUnicodeEscape(cursor, text);
    default:
      return false;
  }
}

bool parseJsonString(JsonCursor& cursor, std::string& text) {
  text.clear();
  if (!cursor.take('"')) return false;
  while (!cursor.atEnd()) {
    const char c = cursor.peek();
    ++cursor.position;
    if (c == '"') return true;
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be
    // negative and be refused as control characters.
    if (static_cast<unsigned char>(c) < 0x20) return false;
    if (c == '\\') {
      if (!parseEscape(cursor, text)) return false;
    } else {
      text.push_back(c);
    }
  }
  return false;
}

bool parseJsonInteger(JsonCursor& cursor, JsonValue& value) {
  const bool negative = cursor.take('-');
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t magnitude = 0;
  std::size_t digits = 0;
  while (!cursor.atEnd() && cursor.peek() >= '0' && cursor.peek() <= '9') {
    const int digit = cursor.peek() - '0';
    // Tested before multiplying, so that nothing overflows: after 922337203685477580 a 7 still
    // fits and an 8 is refused. The lowest 64-bit value is refused too, its magnitude being one
    // above kMax.
    if (magnitude > (kMax - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
    ++cursor.position;
    ++digits;
  }
  if (digits == 0) return false;
  // A fraction or exponent is refused, not cut off: neither 1.5 nor 1e3 yields a value.
  if (!cursor.atEnd() && (cursor.peek() == '.' || cursor.peek() == 'e' || cursor.peek() == 'E')) {
    return false;
  }
  value.kind = JsonKind::integer;
  value.integer = negative ? -magnitude : magnitude;
  return true;
}

// Steps over a comma and the blanks after it; fails at the end of the text.
bool continuesAfterComma(JsonCursor& cursor) {
  ++cursor.position;
  skipJsonWhitespace(cursor);
  return !cursor.atEnd();
}

bool parseJsonObject(JsonCursor& cursor, JsonValue& value, int depth) {
  value.kind = JsonKind::object;
  ++cursor.position;
  skipJsonWhitespace(cursor);
  if (cursor.atEnd()) return false;
  if (cursor.take('}')) return true;
  for (;;) {
    std::string key;
    if (!parseJsonString(cursor, key)) return false;
    skipJsonWhitespace(cursor);
    if (!cursor.take(':')) return false;
    skipJsonWhitespace(cursor);
    JsonValue member;
    if (!parseJsonValue(cursor, member, depth)) return false;
    value.members.try_emplace(std::move(key), std::move(member));  // the first one counts
    skipJsonWhitespace(cursor);
    if (cursor.take('}')) return true;
    if (cursor.atEnd() || cursor.peek() != ',') return false;
    // After a comma another key is required: for {"a":1,} the next round meets the brace where a
    // quote must be, and fails.
    if (!continuesAfterComma(cursor)) return false;
  }
}

bool parseJsonArray(JsonCursor& cursor, JsonValue& value, int depth) {
  value.kind = JsonKind::array;
  ++cursor.position;
  skipJsonWhitespace(cursor);
  if (cursor.atEnd()) return false;
  if (cursor.take(']')) return true;
  for (;;) {
    JsonValue element;
    if (!parseJsonValue(cursor, element, depth)) return false;
    value.elements.push_back(std::move(element));
    skipJsonWhitespace(cursor);
    if (cursor.take(']')) return true;
    if (cursor.atEnd() || cursor.peek() != ',') return false;
    if (!continuesAfterComma(cursor)) return false;
  }
}

// Literals are matched by their bytes; what follows them is the container's business.
bool parseJsonLiteral(JsonCursor& cursor, JsonValue& value) {
  if (cursor.takeWord("true")) {
    value.kind = JsonKind::boolean;
    value.boolean = true;
    return true;
  }
  if (cursor.takeWord("false")) {
    value.kind = JsonKind::boolean;
    value.boolean = false;
    return true;
  }
  if (cursor.takeWord("null")) {
    value.kind = JsonKind::null;
    return true;
  }
  // Whatever is none of the three words is tried as an integer, so a stray character fails there
  // for want of digits.
  return parseJsonInteger(cursor, value);
}

bool parseJsonValue(JsonCursor& cursor, JsonValue& value, int depth) {
  // `depth` is the number of containers around the value: in [[1]] the number has depth 2. The
  // limit keeps deep nesting from using up the stack.
  if (depth > MAX_JSON_DEPTH || cursor.atEnd()) return false;
  switch (cursor.peek()) {
    case '{':
      return parseJsonObject(cursor, value, depth + 1);
    case '[':
      return parseJsonArray(cursor, value, depth + 1);
    case '"':
      value.kind = JsonKind::string;
      return parseJsonString(cursor, value.text);
    default:
      return parseJsonLiteral(cursor, value);
  }
}

}  // namespace

std::optional<JsonValue> parseJsonDocument(std::string_view text) {
  JsonCursor cursor{text};
  skipJsonWhitespace(cursor);
  JsonValue value;
  if (!parseJsonValue(cursor, value, 0)) return std::nullopt;
  skipJsonWhitespace(cursor);
  // Anything but blanks after the value fails the whole text, as in "1 2".
  if (!cursor.atEnd()) return std::nullopt;
  return value;
}

// The pointer leads into `value` and holds only while that is neither destroyed nor changed. Null
// stands for a missing key and for a value that is no object.
const JsonValue* jsonMember(const JsonValue& value, std::string_view key) {
  if (value.kind != JsonKind::object) return nullptr;
  const auto found = value.members.find(key);
  return found == value.members.end() ? nullptr : &found->second;
}

// Made to take jsonMember's result: null means absent, which passes unless `required` and leaves
// `target` as it was. A JSON null is present but no string, so it fails even when optional.
bool jsonStringMember(const JsonValue* member, std::string& target, bool required) {
  if (!member) return !required;
  if (member->kind != JsonKind::string) return false;
  target = member->text;
  return true;
}

}  // namespace docfill
