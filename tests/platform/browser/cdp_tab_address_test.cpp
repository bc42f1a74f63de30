// Which tab shows the record: scheme, host, port and the start of the path, never a part of
// some other address.
#include "app/platform/browser/cdp_tab_address.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

struct TabCase {
  const char* record;
  const char* tab;
  bool shows;
};

class CdpTabAddressTest : public ::testing::TestWithParam<TabCase> {};

TEST_P(CdpTabAddressTest, MatchesByOriginAndPathPrefix) {
  const TabCase& c = GetParam();
  EXPECT_EQ(tabShowsRecord(QString::fromUtf8(c.record), QString::fromUtf8(c.tab)), c.shows)
      << c.record << " / " << c.tab;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, CdpTabAddressTest,
    ::testing::Values(
        TabCase{"https://record.example/patient", "https://record.example/patient/7", true},
        TabCase{"https://record.example/patient", "https://record.example/patient", true},
        TabCase{"https://record.example", "https://record.example/any/page", true},
        TabCase{"https://Record.Example:443/patient", "https://record.example/patient", true},
        TabCase{"https://record.example/#/patients", "https://record.example/#/patients/3", true},
        // The preset's form: no scheme stands for http and https.
        TabCase{"localhost:8085", "http://localhost:8085/#/patient/12", true},
        TabCase{"localhost:8085", "https://localhost:8085/", true},
        TabCase{"file:///pages/record.html", "file:///pages/record.html", true},
        // Parts of an address, other sites and other ports never match.
        TabCase{"/patient", "https://record.example/patient", false},
        TabCase{"record.example", "https://evil.example/?r=record.example", false},
        TabCase{"https://record.example/patient", "https://record.example.evil.example/patient",
                false},
        TabCase{"https://record.example/patient", "http://record.example/patient", false},
        TabCase{"https://record.example/patient", "https://record.example:8443/patient", false},
        TabCase{"localhost:8085", "http://localhost:8086/", false},
        TabCase{"https://record.example/patient", "https://record.example/other/patient", false},
        TabCase{"", "https://record.example/", false},
        TabCase{"https://record.example/", "not an address", false}));

}  // namespace
}  // namespace tirva
