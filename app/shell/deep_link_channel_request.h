#pragma once

#include "app/shell/deep_link_queue.h"

#include <QByteArray>
#include <QString>

namespace tirva {

// The longest request line of the channel: a link and its line end.
inline constexpr qsizetype kMaxDeepLinkLineBytes = kMaxDeepLinkBytes + 1;

// What one line that a later start wrote to the channel asks for.
struct DeepLinkChannelRequest {
  enum class Kind {
    refused,     // too long, no UTF-8, or neither a link nor the show request
    showWindow,  // a start that brought no link
    link,
  };
  Kind kind = Kind::refused;
  QString link;  // for Kind::link: trimmed, starts with "tirva://" in any case
};

// The request of the show-yourself line.
inline constexpr char kShowWindowRequest[] = "show";

// Reads one request line (its line end included); a refusal is logged, the link only by its
// length.
DeepLinkChannelRequest readDeepLinkChannelRequest(const QByteArray& line);

}  // namespace tirva
