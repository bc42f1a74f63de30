/*
 * Turns the downloaded answer into two parallel lists by streaming its JSON through a handler.
 * readPatientRows hands the parser a RowsHandler, which holds the current row's columns and
 * appends them to the caller's rows when that row closes. Bad data leaves by exception, so a
 * partly filled result is not returned; a top level that is no array stops the parser instead.
 */
#include "app/patients/patient_rows_reader.h"

#include "app/platform/base/errors.h"
#include "app/platform/base/json.h"

#include <optional>
#include <string>

namespace tirva {

namespace {

QString textOf(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

[[noreturn]] void refuse(const QString& message) {
  throw DatabaseError({}, message);
}

// Follows the answer's events: depth 1 is the array, depth 2 a row; values nested deeper are
// passed over. Anything but an array at the top ends the reading with no rows.
class RowsHandler final : public nlohmann::json_sax<Json> {
public:
  explicit RowsHandler(StoredPatientRows& rows) : rows_(rows) {}

  bool null() override { return value(std::nullopt, false); }
  bool boolean(bool) override { return value(std::nullopt, false); }
  bool number_integer(number_integer_t number) override {
    return value(QString::number(number), false);
  }
  bool number_unsigned(number_unsigned_t number) override {
    return value(QString::number(number), false);
  }
  bool number_float(number_float_t, const string_t&) override { return value(std::nullopt, false); }
  bool string(string_t& text) override { return value(textOf(text), true); }
  bool binary(binary_t&) override { return value(std::nullopt, false); }

  bool start_object(std::size_t) override {
    // Cleared for each row, so a row lacking a column is refused rather than given the previous
    // row's value.
    if (depth_ == 1) {
      id_.reset();
      ciphertext_.reset();
    } else if (!value(std::nullopt, false)) {
      return false;
    }
    ++depth_;
    return true;
  }
  bool end_object() override {
    // Back at depth 1 the row is complete; both lists grow together, so one index means the same
    // patient in each.
    if (--depth_ == 1) {
      if (!id_ || !ciphertext_) refuse(QStringLiteral("A patient row lacks id or patientnumber"));
      rows_.ids.append(*id_);
      rows_.ciphertexts.append(*ciphertext_);
    }
    return true;
  }
  bool start_array(std::size_t) override {
    if (depth_ == 0) {
      isArray_ = true;
    } else if (!value(std::nullopt, false)) {
      return false;
    }
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool key(string_t& name) override {
    // Keys inside nested values are ignored: in {"id":7,"x":{"id":9}} the row's id stays 7.
    if (depth_ == 2) key_ = name;
    return true;
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception&) override {
    refuse(QStringLiteral("Malformed answer at byte %1").arg(position));
  }

  bool isArray() const { return isArray_; }

private:
  // A value where the reader is: a row's id as text, its ciphertext only when it is text;
  // an element of the array that is no object is refused.
  bool value(std::optional<QString> text, bool isText) {
    // Returning false ends the parse, so a top-level object, text or null leaves isArray_ false.
    if (depth_ == 0) return false;
    if (depth_ == 1) refuse(QStringLiteral("A patient row is no object"));
    if (depth_ != 2) return true;
    if (key_ == "id") {
      // An integer 7 becomes "7"; null, a boolean, a fraction or a nested value leaves it empty,
      // which end_object refuses.
      id_ = std::move(text);
    } else if (key_ == "patientnumber") {
      if (!isText) {
        // The id is known here only if it came before patientnumber in the row.
        refuse(QStringLiteral("patientnumber of patient %1 is no text")
                   .arg(id_.value_or(QStringLiteral("?"))));
      }
      ciphertext_ = std::move(text);
    }
    return true;
  }

  StoredPatientRows& rows_;
  int depth_ = 0;
  bool isArray_ = false;
  std::string key_;
  std::optional<QString> id_;
  std::optional<QString> ciphertext_;
};

}  // namespace

StoredPatientRows readPatientRows(const QByteArray& answer) {
  StoredPatientRows rows;
  if (answer.trimmed().isEmpty()) return rows;
  RowsHandler handler(rows);
  Json::sax_parse(answer.constBegin(), answer.constEnd(), &handler);
  if (!handler.isArray()) return {};
  return rows;
}

}  // namespace tirva
