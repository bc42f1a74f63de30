#pragma once

#include "app/core/value_record.h"
#include "app/platform/base/json.h"

#include <QHash>
#include <QString>

#include <optional>
#include <variant>

namespace tirva {

// "Max length must be greater than 0" for a length of 0 or less.
std::optional<QString> validateSplitLength(qint64 maxLength);
// The two flags exclude each other; the message names them as the group screen shows them.
std::optional<QString> validateSendEachJsonKeyFlags(bool removePlusSigns, bool extractIcdCodesOnly);

// Sends a long text in pieces of at most `maxLength` characters. Reading keeps any length (the
// stored file is not repaired); `validate` tells the screens and the runner what is wrong.
struct SplitLongTextConfig {
  static inline const QString kType = QStringLiteral("split_long_text");
  qint64 maxLength = 255;

  static SplitLongTextConfig fromJson(const Json& json);  // throws ConfigFormatError
  Json toJson() const;
  std::optional<QString> validate() const { return validateSplitLength(maxLength); }
  auto fields() const { return std::tuple(field(u"maxLength", maxLength)); }
  friend size_t qHash(const SplitLongTextConfig& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"SplitLongTextConfig", *this); }
  bool operator==(const SplitLongTextConfig&) const = default;
};

// Sends each key of a JSON field on its own.
struct SendEachJsonKeyConfig {
  static inline const QString kType = QStringLiteral("send_each_json_key");
  bool removePlusSigns = false;
  bool extractIcdCodesOnly = false;
  bool albisIcdFormat = false;

  static SendEachJsonKeyConfig fromJson(const Json& json);  // throws ConfigFormatError
  Json toJson() const;
  std::optional<QString> validate() const {
    return validateSendEachJsonKeyFlags(removePlusSigns, extractIcdCodesOnly);
  }
  auto fields() const {
    return std::tuple(field(u"removePlusSigns", removePlusSigns),
                      field(u"extractIcdCodesOnly", extractIcdCodesOnly),
                      field(u"albisIcdFormat", albisIcdFormat));
  }
  friend size_t qHash(const SendEachJsonKeyConfig& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"SendEachJsonKeyConfig", *this); }
  bool operator==(const SendEachJsonKeyConfig&) const = default;
};

// The repetition rule of one group of a sequence. Two rules are equal only when they are of the
// same variant with equal fields.
using MultiSendConfig = std::variant<SplitLongTextConfig, SendEachJsonKeyConfig>;

// "split_long_text" or "send_each_json_key".
QString multiSendType(const MultiSendConfig& config);
// {"type": ..., then the variant's fields in order}.
Json multiSendToJson(const MultiSendConfig& config);
QString valueText(const MultiSendConfig& config);
// The variant's validation message; nothing when the rule can run.
std::optional<QString> validateMultiSend(const MultiSendConfig& config);
size_t qHash(const MultiSendConfig& config, size_t seed = 0);

}  // namespace tirva
