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
    refused,     // too long, no UTF-8, or neither a link nor one of the requests
    showWindow,  // a start that brought no link
    link,
    refusedLink,  // a start that refused its link, or a link with a refused character: the
                  // user is told why
  };
  Kind kind = Kind::refused;
  QString link;  // for Kind::link: trimmed, starts with "tirva://" in any case
  DeepLinkRefusal refusal = DeepLinkRefusal::unreadable;  // for Kind::refusedLink
};

// The request of the show-yourself line.
inline constexpr char kShowWindowRequest[] = "show";
// The line of a refused link: this word, a blank and the refusal's name ("tooLong",
// "characters").
inline constexpr char kRefusedLinkRequest[] = "refused";
QByteArray refusedLinkRequest(DeepLinkRefusal refusal);

// Reads one request line (its line end included); a refusal is logged, the link only by its
// length.
DeepLinkChannelRequest readDeepLinkChannelRequest(const QByteArray& line);

}  // namespace tirva
