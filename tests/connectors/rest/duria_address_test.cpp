/*
 * Checks the address rules of the Duria connection: how an endpoint is joined to the configured
 * base, which URLs may carry a login, and how an address is shortened for texts that people read.
 * The functions are called directly with strings and URLs, without a network. Refusals are
 * expected as DuriaException, whereas an accepted URL passes without a result.
 */
#include "app/connectors/rest/duria_address.h"
#include "app/connectors/rest/duria_exception.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

struct AddressCase {
  const char* base;
  const char* endpoint;
  const char* expected;
};

class DuriaEndpointUriTest : public testing::TestWithParam<AddressCase> {};

// The base may end in a slash or not and may have a path or none; one slash must separate the
// endpoint in each case. A query on the base moves behind the joined path: /rest?tenant=1 with
// write-casefile gives /rest/write-casefile?tenant=1.
TEST_P(DuriaEndpointUriTest, JoinsTheEndpointBelowTheBasePath) {
  const AddressCase& c = GetParam();
  EXPECT_EQ(duriaEndpointUri(QString::fromUtf8(c.base), QString::fromUtf8(c.endpoint)).toString(),
            QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Bases, DuriaEndpointUriTest,
    testing::Values(AddressCase{"https://duria.praxis.local:8443/api/duria/", "login",
                                "https://duria.praxis.local:8443/api/duria/login"},
                    AddressCase{"http://10.0.0.5/api/", "login", "http://10.0.0.5/api/login"},
                    AddressCase{"http://10.0.0.5", "login", "http://10.0.0.5/login"},
                    AddressCase{"http://10.0.0.5/rest?tenant=1", "write-casefile",
                                "http://10.0.0.5/rest/write-casefile?tenant=1"},
                    // A percent-encoded id stays one path component.
                    AddressCase{"http://10.0.0.5/", "get-medical-record/12%2F3",
                                "http://10.0.0.5/get-medical-record/12%2F3"}));

TEST(DuriaEndpointUriTest, ABaseWithoutSchemeOrHostIsRefused) {
  for (const char* base : {"", "praxis-server:8080", "/api/duria", "http://"}) {
    try {
      duriaEndpointUri(QString::fromUtf8(base), QStringLiteral("login"));
      // ADD_FAILURE records the failure without leaving the test, so the remaining bases are still
      // tried.
      ADD_FAILURE() << base;
    } catch (const DuriaException& error) {
      EXPECT_EQ(error.message(), QStringLiteral("Duria base URL is invalid.")) << base;
    }
  }
}

// The field trusted is the expected outcome: true means the check must not throw for this URI and
// opt-in.
struct TransportCase {
  const char* uri;
  bool optIn;
  bool trusted;
};

class DuriaTransportTest : public testing::TestWithParam<TransportCase> {};

TEST_P(DuriaTransportTest, SendsTokensOnlyOverATrustedTransport) {
  const TransportCase& c = GetParam();
  const QUrl uri(QString::fromUtf8(c.uri));
  if (c.trusted) {
    EXPECT_NO_THROW(checkDuriaTransport(uri, c.optIn)) << c.uri;
  } else {
    EXPECT_THROW(checkDuriaTransport(uri, c.optIn), DuriaException) << c.uri;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, DuriaTransportTest,
    // Plain http into the practice's network carries the login readable on the wire: only
    // with the opt-in.
    testing::Values(TransportCase{"https://duria.example.com/login", false, true},
                    TransportCase{"http://192.168.1.20/login", false, false},
                    TransportCase{"http://10.1.2.3/login", false, false},
                    TransportCase{"http://172.16.0.1/login", false, false},
                    TransportCase{"http://169.254.10.1/login", false, false},
                    TransportCase{"http://praxis-server.local/login", false, false},
                    TransportCase{"http://192.168.1.20/login", true, true},
                    TransportCase{"http://praxis-server.local/login", true, true},
                    TransportCase{"http://localhost:8080/login", false, true},
                    TransportCase{"http://[::1]:8080/login", false, true},
                    TransportCase{"http://172.32.0.1/login", false, false},
                    TransportCase{"http://8.8.8.8/login", false, false},
                    TransportCase{"http://192.168.1.256/login", false, false},
                    TransportCase{"http://[fe80::1]/login", false, false},
                    TransportCase{"http://duria.example.com/login", false, false},
                    TransportCase{"http://8.8.8.8/login", true, true},
                    TransportCase{"ftp://192.168.1.20/login", true, false},
                    TransportCase{"ws://localhost/login", false, false}));

// The label keeps the operation name and drops what follows the slash. A path whose first part is
// not a known operation becomes "unknown" as a whole instead of being passed on, since that part
// could hold anything.
TEST(DuriaOperationLabelTest, PatientIdsInPathsNeverReachTheLabel) {
  EXPECT_EQ(duriaOperationLabel(QStringLiteral("get-medical-record/4711")),
            QStringLiteral("get-medical-record"));
  EXPECT_EQ(duriaOperationLabel(QStringLiteral("write-casefile")),
            QStringLiteral("write-casefile"));
  EXPECT_EQ(duriaOperationLabel(QStringLiteral("patients/4711")), QStringLiteral("unknown"));
}

// The port is written out even where the URL leaves it to the scheme, so https gives 443. IPv6
// hosts keep their brackets, without which the port could not be told from the address.
TEST(DuriaEndpointTextTest, NamesSchemeHostAndPortOnly) {
  EXPECT_EQ(duriaEndpointText(QUrl(QStringLiteral("https://duria.local/api/x?id=1"))),
            QStringLiteral("https://duria.local:443"));
  EXPECT_EQ(duriaEndpointText(QUrl(QStringLiteral("http://[::1]:8080/x"))),
            QStringLiteral("http://[::1]:8080"));
}

}  // namespace
}  // namespace tirva
