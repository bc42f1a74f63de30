#pragma once

#include "app/platform/base/json.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace tirva {

// The crash-report service's envelope: a JSON header line, then per item a JSON header line
// (with the payload's "length") and the payload itself, each followed by a line break.
struct CrashEnvelope {
  struct Item {
    Json header;
    QByteArray payload;
  };

  Json header = Json::object();
  std::vector<Item> items;

  // Each item header gets the payload's exact "length".
  QByteArray serialize() const;
  // Answers nothing for malformed input: bad JSON, a length past the end, a missing header.
  static std::optional<CrashEnvelope> parse(const QByteArray& bytes);
};

}  // namespace tirva
