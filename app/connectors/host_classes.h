#pragma once

#include <QString>

namespace tirva {

// "localhost", "127.0.0.1" or "::1" (brackets allowed).
bool isLoopbackHost(const QString& host);
// A ".local" name or a private or link-local dotted quad (10/8, 172.16/12, 192.168/16,
// 169.254/16).
bool isLanHost(const QString& host);

}  // namespace tirva
