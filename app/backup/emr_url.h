#pragma once

#include <QString>

namespace tirva {

// A browser-record address as backups keep it: without query and fragment, and with every path
// segment that looks like a record number or id (two or more digits, or eight or more
// hexadecimal digits and hyphens among them a digit) replaced by "000000", so that no patient's
// record address leaves the practice.
QString normalizeEmrUrl(const QString& url);

// The host of an address for a summary line ("http://" assumed without a scheme); the text as
// it is when it names no host.
QString hostLabel(const QString& url);

}  // namespace tirva
