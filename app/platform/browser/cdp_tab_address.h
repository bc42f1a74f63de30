#pragma once

#include <QString>

namespace tirva {

// Whether a browser tab shows the record at `recordAddress` (the stored "cdp_emr_url"): the same
// scheme, host and port, and an address whose path (with query and fragment) starts with the
// stored one. A stored address without a scheme ("localhost:8085/patients") stands for http
// and https. A part of an address is no match: "/patient" must not pick some other site's tab.
bool tabShowsRecord(const QString& recordAddress, const QString& tabAddress);

}  // namespace tirva
