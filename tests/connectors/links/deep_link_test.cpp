/*
 * Checks how link texts are read and how addresses are compared, with plain function calls and
 * neither network nor storage. The parser gets the link, the saved address and the present time,
 * and either returns a request for one provider or throws an exception with a message. A separate
 * comparison decides whether an address belongs to the saved one, and two helpers form the birth
 * date and the patient identifier used for the import. Most cases sit in tables that pair an input
 * with its expected outcome.
 */
#include "app/connectors/links/deep_link.h"
#include "app/connectors/fhir/fhir_address.h"
#include "app/connectors/links/tirva_deep_link_service.h"

#include <gtest/gtest.h>

namespace tirva::test {
namespace {

// Passed in as the present time, so the received time of a context can be compared exactly.
const QDateTime kNow(QDate(2025, 3, 4), QTime(10, 0));
const std::optional<QString> kNoTrustedHost;

// The expected values are listed as first name, surname, birth date and patient id.
struct DuriaLinkCase {
  const char* link;
  DuriaDeepLinkParams expected;
};

class DuriaLinkTest : public testing::TestWithParam<DuriaLinkCase> {};

TEST_P(DuriaLinkTest, ReadsTheNamesInAnyCaseTheLaterSpellingWinning) {
  const DeepLinkRequest request = parseDeepLink(GetParam().link, kNoTrustedHost, kNow);
  // Checked with ASSERT because the fields below are of use only if the link was recognised as a
  // Duria link.
  ASSERT_EQ(request.provider, ApiProvider::duria);
  const DuriaDeepLinkParams& expected = GetParam().expected;
  EXPECT_EQ(request.duriaParams.vorname, expected.vorname);
  EXPECT_EQ(request.duriaParams.nachname, expected.nachname);
  EXPECT_EQ(request.duriaParams.geburtsdatum, expected.geburtsdatum);
  EXPECT_EQ(request.duriaParams.patientId, expected.patientId);
}

// The second row names its provider in the query and not in the host. In the third, the outer
// blanks and the encoded blanks around Anna are trimmed, the plus sign becomes a space, and of
// patient_id=1 and Patient_Id=2 the later value 2 is kept.
INSTANTIATE_TEST_SUITE_P(
    Links, DuriaLinkTest,
    testing::Values(DuriaLinkCase{"TIRVA://duria?patient_id=7", {"", "", "", "7"}},
                    DuriaLinkCase{"tirva://open?provider=Duria&PATIENT_ID=7", {"", "", "", "7"}},
                    DuriaLinkCase{
                        " tirva://DURIA?Vorname=%20Anna%20&nachname=M%C3%BCller+Lang&geburtsdatum="
                        "1980-05-04&patient_id=1&Patient_Id=2 ",
                        {"Anna", "Müller Lang", "1980-05-04", "2"}}));

struct RefusedLinkCase {
  const char* link;
  const char* trustedHost;  // nullptr: none stored
  const char* message;
};

class RefusedLinkTest : public testing::TestWithParam<RefusedLinkCase> {};

TEST_P(RefusedLinkTest, NamesWhatIsWrong) {
  const RefusedLinkCase& c = GetParam();
  // Keeps "none stored" apart from a stored text: a null pointer becomes an empty optional, not an
  // empty string.
  const std::optional<QString> trusted =
      c.trustedHost ? std::optional<QString>(c.trustedHost) : std::nullopt;
  try {
    parseDeepLink(c.link, trusted, kNow);
    FAIL() << "accepted " << c.link;
  } catch (const DeepLinkException& error) {
    EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << c.link;
  }
}

// The rows also fix the order of the checks: the link with only x=1 lacks both parameters and is
// answered for kontextId. A saved host without a scheme stands for https, so the http address is
// refused although the host matches, and port 8443 does not match a saved 443.
INSTANTIATE_TEST_SUITE_P(
    Links, RefusedLinkTest,
    testing::Values(
        RefusedLinkCase{"https://duria?patient_id=7", nullptr, "Invalid Tirva deep link."},
        RefusedLinkCase{"tirva://duria?vorname=Anna", nullptr, "Missing Duria patient_id."},
        RefusedLinkCase{"tirva://t2med?x=1", nullptr, "Missing kontextId."},
        RefusedLinkCase{"tirva://t2med?kontextId=K1", nullptr, "Missing fhirBasisUrl."},
        RefusedLinkCase{"tirva://t2med?kontextId=K1&fhirBasisUrl=fhir-only", nullptr,
                        "Invalid fhirBasisUrl."},
        RefusedLinkCase{"tirva://t2med?kontextId=K1&fhirBasisUrl=https://t2.praxis.example/fhir",
                        nullptr, "Untrusted fhirBasisUrl host."},
        RefusedLinkCase{"tirva://t2med?kontextId=K1&fhirBasisUrl=http://t2.praxis.example/fhir",
                        "t2.praxis.example", "Untrusted fhirBasisUrl host."},
        RefusedLinkCase{
            "tirva://t2med?kontextId=K1&fhirBasisUrl=https://t2.praxis.example:8443/fhir",
            "t2.praxis.example:443", "Untrusted fhirBasisUrl host."}));

struct LinkFieldCase {
  const char* name;
  QString link;
  bool accepted;
};

// GoogleTest finds this function through the namespace of its argument and prints the row's name;
// otherwise it would dump the object's raw bytes.
void PrintTo(const LinkFieldCase& c, std::ostream* out) {
  *out << c.name;
}

class LinkFieldTest : public testing::TestWithParam<LinkFieldCase> {};

// A field's bytes are UTF-8 without control characters, or the link is refused with a text that
// carries no value; the refusal comes before any check of the provider's parameters.
TEST_P(LinkFieldTest, RefusesInvalidUtf8AndControlCharacters) {
  const LinkFieldCase& c = GetParam();
  try {
    const DeepLinkRequest request = parseDeepLink(c.link, kNoTrustedHost, kNow);
    // Reaching this line means the link was accepted, so a row that should be refused fails here;
    // the handler below does the reverse for rows that should be accepted.
    EXPECT_TRUE(c.accepted) << "accepted " << c.link.toStdString();
    EXPECT_EQ(request.duriaParams.nachname, QStringLiteral("Müller"));
  } catch (const DeepLinkException& error) {
    EXPECT_FALSE(c.accepted) << error.message().toStdString();
    EXPECT_EQ(error.message(), QStringLiteral("Invalid characters in a deep-link parameter."));
  }
}

// Valid by itself, so when a row appends a field, only that field can cause the refusal.
const QString kDuriaLink = QStringLiteral("tirva://duria?patient_id=7&nachname=M%C3%BCller");

// C3 opens a two-byte sequence, so %C3%28 breaks it and a final %C3 leaves it unfinished, while
// %C0%AF is an overlong spelling of the slash. Other rows are well-formed UTF-8 and refused for
// their content: %C2%85 is the control character U+0085, and %EF%BF%BD is the replacement
// character, which is also what the lossily decoded argument contains. Parameter names are held to
// the same rule as values.
INSTANTIATE_TEST_SUITE_P(
    Fields, LinkFieldTest,
    testing::Values(
        LinkFieldCase{"Umlaut", kDuriaLink, true},
        LinkFieldCase{"UmlautUnencoded",
                      QStringLiteral("tirva://duria?patient_id=7&nachname=Müller"), true},
        LinkFieldCase{"Nul", kDuriaLink + "&vorname=An%00na", false},
        LinkFieldCase{"ByteFF", kDuriaLink + "&vorname=%FF", false},
        LinkFieldCase{"BrokenSequence", kDuriaLink + "&vorname=M%C3%28", false},
        LinkFieldCase{"Overlong", kDuriaLink + "&vorname=%C0%AF", false},
        LinkFieldCase{"LoneContinuation", kDuriaLink + "&vorname=A%80", false},
        LinkFieldCase{"TruncatedSequence", kDuriaLink + "&vorname=A%C3", false},
        LinkFieldCase{"ControlInIdentifier", "tirva://duria?patient_id=7%01&nachname=M%C3%BCller",
                      false},
        LinkFieldCase{"UnitSeparator", kDuriaLink + "&vorname=A%1Fb", false},
        LinkFieldCase{"LineFeed", kDuriaLink + "&geburtsdatum=1980-05-04%0A%7C", false},
        LinkFieldCase{"Delete", kDuriaLink + "&vorname=A%7Fb", false},
        LinkFieldCase{"C1Control", kDuriaLink + "&vorname=A%C2%85b", false},
        LinkFieldCase{"ReplacementCharacter", kDuriaLink + "&vorname=%EF%BF%BD", false},
        // A command line decoded with replacement characters for its invalid bytes.
        LinkFieldCase{"LossilyDecodedArgument", kDuriaLink + QString::fromUtf8("&vorname=A\xFF"),
                      false},
        LinkFieldCase{"ParameterName", kDuriaLink + "&x%00=1", false},
        LinkFieldCase{"FhirContext",
                      "tirva://t2med?kontextId=K%001&fhirBasisUrl=https://127.0.0.1/fhir", false}),
    [](const testing::TestParamInfo<LinkFieldCase>& info) { return info.param.name; });

// The link's address has no final slash while the saved one does; they still match, and the
// context keeps the link's spelling. The blanks around K-77 are trimmed.
TEST(FhirLinkTest, HandsOverTheContextReceivedNow) {
  const DeepLinkRequest request = parseDeepLink(
      "tirva://t2med?kontextId=%20K-77%20&fhirBasisUrl=https%3A%2F%2F127.0.0.1%3A9443%2Ffhir"
      "&oAuthToken=tok",
      QStringLiteral("https://127.0.0.1:9443/fhir/"), kNow);
  EXPECT_EQ(request.provider, ApiProvider::t2med);
  EXPECT_EQ(request.fhirContext.kontextId, QStringLiteral("K-77"));
  EXPECT_EQ(request.fhirContext.fhirBasisUrl, QStringLiteral("https://127.0.0.1:9443/fhir"));
  EXPECT_EQ(request.fhirContext.oAuthToken, QStringLiteral("tok"));
  EXPECT_EQ(request.fhirContext.receivedAt, kNow);
}

struct OriginCase {
  const char* base;
  const char* saved;  // nullptr: no saved address
  bool accepted;
};

class SavedFhirOriginTest : public testing::TestWithParam<OriginCase> {};

// Loopback is no longer trusted by itself: on a shared terminal server any user can listen on a
// local port.
TEST_P(SavedFhirOriginTest, OnlyTheSavedSchemeHostAndPort) {
  const OriginCase& c = GetParam();
  const std::optional<QString> saved = c.saved ? std::optional<QString>(c.saved) : std::nullopt;
  EXPECT_EQ(isSavedFhirOrigin(QString::fromUtf8(c.base), saved), c.accepted)
      << c.base << " against " << (c.saved ? c.saved : "nothing");
}

// A saved address without a scheme means https on port 443, with case and outer blanks ignored;
// without a path it admits any path. A saved path must match whole segments: /fhir admits
// /fhir/r4/ but not /fhirx, and /fhir/../../ is refused because it resolves to a place above
// /fhir, also when the dots or slashes are percent-encoded. Hosts are compared as written and not
// looked up, so localhost and [::1] do not equal 127.0.0.1. The ftp row fails although both sides
// name the same host.
INSTANTIATE_TEST_SUITE_P(
    Bases, SavedFhirOriginTest,
    testing::Values(
        OriginCase{"http://127.0.0.1:8080/fhir", nullptr, false},
        OriginCase{"ftp://LOCALHOST/fhir", "ftp://localhost", false},
        OriginCase{"https://[::1]:9443/fhir", "https://[::1]:9443", true},
        OriginCase{"https://T2.Praxis.example/fhir", " t2.praxis.EXAMPLE ", true},
        OriginCase{"https://t2.praxis.example/fhir", "t2.praxis.example:443", true},
        OriginCase{"https://t2.praxis.example:8443/fhir", "t2.praxis.example:8443", true},
        OriginCase{"https://t2.praxis.example:8443/fhir", "t2.praxis.example", false},
        OriginCase{"http://t2.praxis.example/fhir", "t2.praxis.example", false},
        OriginCase{"https://t2.praxis.example/fhir", "other.example", false},
        OriginCase{"https://evil.example/fhir", "t2.praxis.example.evil.example", false},
        // A saved path is a prefix the base must keep, after its dot segments are resolved.
        OriginCase{"http://127.0.0.1:8080/other/", "http://127.0.0.1:8080/fhir", false},
        OriginCase{"http://127.0.0.1:8080/fhir/r4/", "http://127.0.0.1:8080/fhir/", true},
        OriginCase{"http://127.0.0.1:8080/fhir/./", "http://127.0.0.1:8080/fhir", true},
        OriginCase{"http://127.0.0.1:8080/fhirx", "http://127.0.0.1:8080/fhir", false},
        OriginCase{"https://t2.praxis.example/fhir/../../", "https://t2.praxis.example/fhir",
                   false},
        OriginCase{"https://t2.praxis.example/fhir/%2e%2e/admin", "https://t2.praxis.example/fhir",
                   false},
        OriginCase{"https://t2.praxis.example/fhir/..%2F..%2F", "https://t2.praxis.example/fhir",
                   false},
        OriginCase{"https://t2.praxis.example/any/path", "t2.praxis.example", true},
        OriginCase{"http://127.0.0.1/fhir", "http://127.0.0.1:80", true},
        OriginCase{"http://127.0.0.1:8081/fhir", "http://127.0.0.1:8080", false},
        OriginCase{"https://127.0.0.1:8080/fhir", "http://127.0.0.1:8080", false},
        OriginCase{"http://localhost:8080/fhir", "http://127.0.0.1:8080", false},
        OriginCase{"http://[::1]:8080/fhir", "http://127.0.0.1:8080", false},
        OriginCase{"http://user:pw@127.0.0.1:8080/fhir", "http://127.0.0.1:8080", false},
        OriginCase{"http://127.0.0.%31:8080/fhir", "http://127.0.0.1:8080", false},
        OriginCase{"http://127.0.0.1:8080/fhir", "not an address", false}));

// Only the forms 1980-05-04 and 04051980 are rewritten; anything else is merely trimmed, so
// 1980-5-4 comes back unchanged and an empty text stays empty.
TEST(DeepLinkIdentifierTest, BirthDatesOfTheCasefileSystem) {
  const std::pair<const char*, const char*> cases[] = {{"1980-05-04", "04.05.1980"},
                                                       {"04051980", "04.05.1980"},
                                                       {" 4.5.1980 ", "4.5.1980"},
                                                       {"1980-5-4", "1980-5-4"},
                                                       {"", ""}};
  for (const auto& [given, expected] : cases)
    EXPECT_EQ(duriaIdentifierBirthDate(given), QString::fromUtf8(expected)) << given;
}

// Of several names the first is used, and its given names are joined with a space. Unlike the
// casefile helper, this one pads single digits, so 1980-5-4 becomes 04.05.1980.
TEST(DeepLinkIdentifierTest, FhirPatientNeedsAllFourParts) {
  const Json complete{{"resourceType", "Patient"},
                      {"id", "p-9"},
                      {"birthDate", "1980-5-4"},
                      {"name", Json::array({{{"family", " Müller "}, {"given", {"Anna", "Lena"}}},
                                            {{"family", "Alt"}}})}};
  EXPECT_EQ(fhirPatientIdentifier(complete),
            QStringLiteral("Müller | Anna Lena | 04.05.1980 | p-9"));

  // A given name may also be plain text in place of a list; it is then trimmed and used as it is.
  Json textGiven = complete;
  textGiven["name"][0]["given"] = " Anna ";
  EXPECT_EQ(fhirPatientIdentifier(textGiven), QStringLiteral("Müller | Anna | 04.05.1980 | p-9"));

  // A missing part yields an empty string and not a shortened identifier, so callers can test for
  // emptiness. The copy is made anew in the loop, so exactly one part is missing at a time.
  for (const char* missing : {"id", "birthDate", "name"}) {
    Json partial = complete;
    partial.erase(missing);
    EXPECT_EQ(fhirPatientIdentifier(partial), QString()) << missing;
  }
  // A date of year and month has no day to put into the identifier, so it counts as missing.
  Json twoPartDate = complete;
  twoPartDate["birthDate"] = "1980-05";
  EXPECT_EQ(fhirPatientIdentifier(twoPartDate), QString());
}

}  // namespace
}  // namespace tirva::test
