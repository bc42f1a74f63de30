// How a backend message merges into the form, the template-marker guard and the session
// address.
#include "app/recording/form/template_markers.h"
#include "app/recording/messages/session_protocol.h"
#include "tests/recording/recording_fixture.h"

namespace tirva::test {
namespace {

// The service takes the raw frame text, so messages are serialised first and each test also passes
// through the parser.
QString json(const Json& value) {
  return QString::fromUtf8(toJsonBytes(value));
}

// Works with one bound patient and feeds messages straight into the service, without a connection.
class ServerUpdateTest : public RecordingFixture {
protected:
  ServerUpdateTest() {
    store.addRow(QStringLiteral("p1"));
    service.setPatientId(QStringLiteral("p1"));
  }
  // The two kinds of "no keys" differ: nullopt means the categories are not loaded and the default
  // mapping applies, while an empty list means they are loaded and there are none.
  void apply(const Json& message, std::optional<QStringList> keys = std::nullopt) {
    service.applyServerUpdate(json(message), keys);
  }
};

// The default mapping goes by the message's own key names: temporarytranscript in lower case and
// op_indikation, not opIndikation. An unknown key is dropped instead of becoming a custom field,
// while billing_messages is accepted.
TEST_F(ServerUpdateTest, DefaultMappingWithoutCategories) {
  apply({{"transcript", "T"},
         {"temporarytranscript", "tmp"},
         {"op_indikation", "OP"},
         {"opIndikation", "ignored"},
         {"icd", "[]"},
         {"unknown", "x"},
         {"billing_messages", "B"}});
  EXPECT_EQ(service.form().transcript, QStringLiteral("T"));
  EXPECT_EQ(service.form().temporaryTranscript, QStringLiteral("tmp"));
  EXPECT_EQ(service.form().opIndikation, QStringLiteral("OP"));
  EXPECT_EQ(service.form().icd, QString());  // an empty code list is the empty text
  EXPECT_FALSE(service.form().customFields.contains("unknown"));
  EXPECT_EQ(service.fieldValue(QStringLiteral("billing_messages")), QStringLiteral("B"));
}

// Once loaded, the categories act as a filter: findings is sent but not listed, so it stays empty,
// and hno_befund is listed, so it is taken as a custom field.
TEST_F(ServerUpdateTest, LoadedCategoriesDecideTheFields) {
  apply({{"history", "H"}, {"hno_befund", "Ohr frei"}, {"findings", "F"}},
        QStringList{QStringLiteral("history"), QStringLiteral("hno_befund")});
  EXPECT_EQ(service.form().history, QStringLiteral("H"));
  EXPECT_EQ(service.fieldValue(QStringLiteral("hno_befund")), QStringLiteral("Ohr frei"));
  EXPECT_TRUE(service.form().findings.isEmpty());
  // With an empty list, "H2" is refused and "H" stays, but the transcript still arrives because it
  // does not depend on a category.
  apply({{"history", "H2"}, {"transcript", "T"}}, QStringList{});
  EXPECT_EQ(service.form().history, QStringLiteral("H"));
  EXPECT_EQ(service.form().transcript, QStringLiteral("T"));
}

// A code list arrives as JSON text inside the message's string and must come out as the same
// compact text, keeping code before description.
TEST_F(ServerUpdateTest, CodeFieldsAreNormalised) {
  apply({{"icd", R"([{"code":"J03.9","description":"Tonsillitis"}])"}});
  EXPECT_EQ(service.form().icd,
            QStringLiteral(R"([{"code":"J03.9","description":"Tonsillitis"}])"));
}

// The refused text is not lost: it is held as the pending AI version for the field.
TEST_F(ServerUpdateTest, LockedFieldKeepsTheDoctorsTextByDefault) {
  service.updateField(QStringLiteral("history"), QStringLiteral("Arzt"),
                      FieldUpdateSource::doctorTyping);
  apply({{"history", "Server"}});
  EXPECT_EQ(service.form().history, QStringLiteral("Arzt"));
  EXPECT_EQ(protection.pendingAiVersion(QStringLiteral("history")), QStringLiteral("Server"));
  // Apart from surrounding spaces this equals the doctor's text, so there is nothing left to offer
  // and the pending version is removed.
  apply({{"history", "  Arzt "}});
  EXPECT_EQ(protection.pendingAiVersion(QStringLiteral("history")), std::nullopt);
}

// Both sources overwrite a locked field, but they differ in what follows: a command leaves the
// lock in place, while a regenerate gives the field back to the backend.
TEST_F(ServerUpdateTest, SourceCommandAndRegenerateOverrideTheLock) {
  service.updateField(QStringLiteral("history"), QStringLiteral("Arzt"),
                      FieldUpdateSource::doctorTyping);
  apply({{"history", "Befehl"}, {"source", "command"}});
  EXPECT_EQ(service.form().history, QStringLiteral("Befehl"));
  EXPECT_TRUE(protection.isLocked(QStringLiteral("history")));
  apply({{"history", "Neu"}, {"source", "regenerate"}});
  EXPECT_EQ(service.form().history, QStringLiteral("Neu"));
  EXPECT_FALSE(protection.isLocked(QStringLiteral("history")));
}

// The text is set by the system source, so no lock is involved and only the template guard can
// refuse the update.
TEST_F(ServerUpdateTest, TemplateFieldsTakeOnlyMarkerPreservingUpdates) {
  service.updateField(QStringLiteral("findings"), QStringLiteral("Ohr [[links|rechts]] frei"),
                      FieldUpdateSource::system);
  protection.setTemplateFields({QStringLiteral("findings")});
  apply({{"findings", "Ohr ganz anders"}});
  EXPECT_EQ(service.form().findings, QStringLiteral("Ohr [[links|rechts]] frei"));
  EXPECT_TRUE(logs.contains(
      QStringLiteral("[TEMPLATE] merge guard dropped non-marker update for \"findings\"")));
  // Accepted because the text around the marker, "Ohr " and " frei", is unchanged and the marker
  // is still there in its filled form.
  apply({{"findings", "Ohr [[=links]] frei"}});
  EXPECT_EQ(service.form().findings, QStringLiteral("Ohr [[=links]] frei"));
}

// Observers redraw on every replacement: a shown error goes at once, before the update's texts;
// with no error shown the update is one replacement.
TEST_F(ServerUpdateTest, AnUpdateReplacesTheFormOnceUnlessItClearsAnError) {
  int replacements = 0;
  QObject::connect(&service, &PatientFormService::formChanged, [&] { ++replacements; });
  apply({{"transcript", "T"}});
  EXPECT_EQ(replacements, 1);
  apply({{"error", "E"}});
  // The error message itself also replaced the form; the count restarts so that only the next
  // update is measured: one replacement to clear the error, one for the text.
  replacements = 0;
  apply({{"transcript", "T2"}});
  EXPECT_EQ(replacements, 2);
  EXPECT_TRUE(service.errorMessage().isEmpty());
}

// The presence of the error key is enough: a null value still shows an error, with a general text.
// The next message without an error clears it.
TEST_F(ServerUpdateTest, ErrorsShowAndClear) {
  apply({{"error", nullptr}});
  EXPECT_EQ(service.errorMessage(), QStringLiteral("Unknown server error"));
  apply({{"transcript", "T"}});
  EXPECT_TRUE(service.errorMessage().isEmpty());
  // Cut-off JSON only sets the error text; the transcript from the message before must survive.
  service.applyServerUpdate(QStringLiteral("[1,2"), std::nullopt);
  EXPECT_EQ(service.errorMessage(), QStringLiteral("Error parsing server message."));
  EXPECT_EQ(service.form().transcript, QStringLiteral("T"));
}

// An update is kept only if the text outside the markers is the same and no marker is lost. "A
// changed B" loses the marker, "X [[=y]] B" changes the text before it, and a text without markers
// has nothing to preserve.
TEST(TemplateMarkers, PreservesMarkers) {
  struct Case {
    const char* current;
    const char* next;
    bool kept;
  } cases[] = {
      {"A [[x]] B", "A [[x]] B", true},
      {"A [[x]] B", "A [[=y]] B", true},
      {"A [[x]] B", "A changed B", false},
      {"A [[x]] B", "X [[=y]] B", false},
      {"A [[ g:er|sie]] B", "A [[=er]] B", false},
      {"plain", "other", false},
      {"A [[x]] [[y]]", "A [[=1]]", false},
      // Nested markers form one outer marker: filling the inner one keeps it, changing the text
      // around the inner one does not.
      {"[[a [[b]]]]", "[[a [[=c]]]]", true},
      {"[[a [[b]]]]", "[[z [[=c]]]]", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(preservesTemplateMarkers(QString::fromUtf8(c.current), QString::fromUtf8(c.next)),
              c.kept)
        << c.current << " -> " << c.next;
  }
}

// Options left unset add nothing to the query, and translate comes last. In the final case
// "detailed" with a recommendation is sent as output_mode=short, with the recommendation in its
// own parameter.
TEST(SessionAddress, QueryFollowsTheOptions) {
  const QString base = QStringLiteral("ws://127.0.0.1:8000");
  struct Case {
    SessionOptions options;
    const char* url;
  } cases[] = {
      {{}, "ws://127.0.0.1:8000/stream-ambient/42"},
      {{QStringLiteral("prosaic"), std::nullopt, true},
       "ws://127.0.0.1:8000/stream-ambient/42?output_mode=prosaic&translate=de"},
      {{std::nullopt, std::nullopt, true}, "ws://127.0.0.1:8000/stream-ambient/42?translate=de"},
      {{QStringLiteral("detailed"), QStringLiteral("prosaic"), false},
       "ws://127.0.0.1:8000/stream-ambient/"
       "42?output_mode=short&output_mode_recommendation=prosaic"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sessionAddress(base, QStringLiteral("42"), c.options).toString(),
              QString::fromUtf8(c.url));
  // The base's trailing slash is not doubled, and the slash in the id becomes %2F so the id stays
  // one path segment. FullyEncoded is needed because the default string form would show %20 as a
  // plain space.
  EXPECT_EQ(sessionAddress(QStringLiteral("wss://host/api/"), QStringLiteral("a/b c"), {})
                .toString(QUrl::FullyEncoded),
            QStringLiteral("wss://host/api/stream-ambient/a%2Fb%20c"));
}

}  // namespace
}  // namespace tirva::test
