/*
 * Tests scrubbing from single texts up to whole events: scrubPii and withoutUserFolders rewrite
 * one text, scrubBreadcrumb cleans one breadcrumb, and scrubEvent cleans an event or drops it as
 * noise. Patterns find mail addresses, dates and names that stand beside a date. KnownPatientTexts
 * adds patients the application has met, whose names are then found without a date. That store and
 * the crash report user are shared by the whole process, so the tests that fill them empty them
 * again; otherwise a leftover name would change the results of later tests.
 */
#include "app/crash/crash_scrubbing.h"
#include "app/crash/known_patient_texts.h"
#include "app/platform/base/json.h"

#include "tests/crash/crash_test_fixture.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

TEST(ScrubPiiTest, ReplacesPatientIdentifiersAddressesAndDatesInOrder) {
  // A name is recognised by the date beside it, so the patient form has to be handled before dates
  // alone: with 01.02.1980 already turned into [date], the name would have lost its mark. The
  // number after the date belongs to the match, so "Müller, Anna, 01.02.1980, 12345" becomes a
  // single [patient]. Digits directly around a date rule it out, which is why 101.02.19801 stays.
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"Opened Müller, Anna, 01.02.1980, 12345 now", "Opened [patient] now"},
      {"Opened Müller|Anna|01.02.1980|12345", "Opened [patient]"},
      {"Opened O'Brien-Łukasz , Zoë ,01.02.1980,A-7", "Opened [patient]"},
      {"Mail anna.m+x@praxis-1.example.de on 03.04.2025", "Mail [email] on [date]"},
      {"Mail anna.m+x@praxis-1.example.de, then 03.04.2025", "Mail [email], then [date]"},
      // The forms the application writes: window title, name key, display name with a date.
      {"Title Mustermann, Erika 05.03.1980 - Akte", "Title [patient] - Akte"},
      {"Key Müller | Jürgen | 5.3.1980", "Key [patient]"},
      {"Shown Erika Mustermann 05.03.1980", "Shown [patient]"},
      // d.m.yyyy is a date too; ISO dates are no form the patterns know.
      {"born 1.2.1980 or 2025-04-03 stay", "born [date] or 2025-04-03 stay"},
      {"code 101.02.19801 stays", "code 101.02.19801 stays"},
      {"plain text", "plain text"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scrubPii(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
  }
  // An absent text stays absent and does not turn into an empty one.
  EXPECT_EQ(scrubPii(std::optional<QString>()), std::nullopt);
  EXPECT_EQ(scrubPii(QString()), QString());
}

// Every form in which a name stands beside a birth date, or a known patient's name stands alone
// or in its other spelling, loses the name with the date.
TEST(ScrubPiiFormsTest, EveryFormOfANameBesideADateOrAKnownNameLosesTheName) {
  const struct {
    const char* known;  // the patient the application knows, or nullptr
    const char* input;
    // A name matched together with its date gives one placeholder. Parts of a known patient are
    // replaced one by one, so "Erika Mustermann" gives "[patient] [patient]" and the comma in
    // "Mustermann, Erika" stays. Spelling and case do not matter: Müller also finds MUELLER,
    // Mueller finds Müller, and Gross finds Groß.
    const char* expected;
  } cases[] = {
      {nullptr, "Opened Erika Mustermann, 05.03.1980 now", "Opened [patient] now"},
      {nullptr, "Opened Mustermann, Erika (05.03.1980) now", "Opened [patient] now"},
      {nullptr, "Mustermann, Erika, geb. 05.03.1980", "[patient]"},
      {nullptr, "Erika Mustermann, geb. 05.03.1980", "[patient]"},
      {nullptr, "Erika Mustermann geb 05.03.1980", "[patient]"},
      {nullptr, "Erika Mustermann geboren am 05.03.1980", "[patient]"},
      {nullptr, "Erika Mustermann *05.03.1980", "[patient]"},
      {nullptr, "Mustermann, Erika *05.03.1980", "[patient]"},
      {nullptr, "Erika Mustermann 05.03.80", "[patient]"},
      {nullptr, "Mustermann | Erika | 5.3.80 | 4711", "[patient]"},
      {nullptr, "born 05.03.80 here", "born [date] here"},
      {nullptr, "Windows 10.0.19045, Qt 6.4.2, 192.168.1.10",
       "Windows 10.0.19045, Qt 6.4.2, 192.168.1.10"},
      {"Mustermann | Erika | 05.03.1980 | 4711", "Anruf von Erika Mustermann",
       "Anruf von [patient] [patient]"},
      {"Mustermann | Erika | 05.03.1980 | 4711", "Mustermann, Erika", "[patient], [patient]"},
      {"Müller | Jürgen | 07.11.1953", "Mueller, Juergen angelegt",
       "[patient], [patient] angelegt"},
      {"Müller | Jürgen | 07.11.1953", "MUELLER", "[patient]"},
      {"Mueller | Juergen | 07.11.1953", "Müller, Jürgen", "[patient], [patient]"},
      {"Gross | Anna | 01.02.1990", "Frau Groß", "Frau [patient]"},
      {"Schön | Björn | 01.02.1990", "Schoen, Bjoern", "[patient], [patient]"},
  };
  KnownPatientTexts& known = KnownPatientTexts::instance();
  for (const auto& c : cases) {
    // Clearing before each row keeps the patient of one row out of the next; the clear after the
    // loop does the same for later tests.
    known.clear();
    if (c.known) known.rememberPatient(QString::fromUtf8(c.known));
    EXPECT_EQ(scrubPii(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
  }
  known.clear();
}

// The user's folder leaves every path of a breadcrumb or an event, whatever kind of profile
// holds it.
TEST(UserFolderScrubTest, EveryKindOfProfileFolderLosesTheAccountsName) {
  // The list holds only weber, yet "Dr. Weber" and "anna.weber" go as well: the folder directly
  // below Users or home is replaced as a whole, whatever it is called. Case does not matter
  // either, so H:\WEBER loses the name too.
  const QStringList accounts{QStringLiteral("weber")};
  // The last rows must stay as they are. Neither the gdt share nor Program Files holds a user's
  // folder, and "Weber called" has the account's name outside any path.
  const std::pair<const char*, const char*> cases[] = {
      {R"(Config read from C:\Users\Dr. Weber\AppData\Roaming\Tirva\automation.json)",
       R"(Config read from C:\Users\[user]\AppData\Roaming\Tirva\automation.json)"},
      {R"(Saved to "C:\Documents and Settings\weber\Desktop")",
       R"(Saved to "C:\Documents and Settings\[user]\Desktop")"},
      {"Loading /home/weber failed", "Loading /home/[user] failed"},
      {"/Users/anna.weber/Library/Tirva", "/Users/[user]/Library/Tirva"},
      {R"(\\fs01\profiles$\weber.V6\AppData\Roaming\Tirva)",
       R"(\\fs01\profiles$\[user]\AppData\Roaming\Tirva)"},
      {R"(\\fs01\UserHomes\a.weber\Documents)", R"(\\fs01\UserHomes\[user]\Documents)"},
      {R"(\\fs01\daten$\weber\Dokumente\brief.docx)",
       R"(\\fs01\daten$\[user]\Dokumente\brief.docx)"},
      {R"(H:\WEBER\Desktop\setup.exe)", R"(H:\[user]\Desktop\setup.exe)"},
      {R"(\\fs01\gdt\import\a.gdt)", R"(\\fs01\gdt\import\a.gdt)"},
      {R"(C:\Program Files\Tirva\scribe_app.exe)", R"(C:\Program Files\Tirva\scribe_app.exe)"},
      {"Weber called", "Weber called"},
  };
  for (const auto& [input, expected] : cases)
    EXPECT_EQ(withoutUserFolders(QString::fromUtf8(input), accounts), QString::fromUtf8(expected))
        << input;

  CrashBreadcrumb breadcrumb;
  breadcrumb.message =
      QStringLiteral(R"(Update saved to C:\Users\Dr. Weber\AppData\Local\Temp\setup.exe)");
  // No account list is passed here, so the folder below Users has to be replaced without one.
  EXPECT_EQ(scrubBreadcrumb(breadcrumb)->message,
            QStringLiteral(R"(Update saved to C:\Users\[user]\AppData\Local\Temp\setup.exe)"));
}

TEST(ScrubBreadcrumbTest, ScrubsTheMessageAndDropsTheDataMap) {
  CrashBreadcrumb breadcrumb;
  breadcrumb.message = QStringLiteral("Loaded Müller, Anna, 01.02.1980, 12345");
  // The name in the data map needs no scrubbing of its own, since the whole map is removed.
  breadcrumb.data = {{"name", "Müller"}};
  const auto scrubbed = scrubBreadcrumb(breadcrumb);
  ASSERT_TRUE(scrubbed);
  EXPECT_EQ(scrubbed->message, u"Loaded [patient]");
  EXPECT_TRUE(scrubbed->data.is_null());
  EXPECT_FALSE(scrubBreadcrumb(std::nullopt));
}

using test::runtimeLibraryFrame;
using test::socketErrorEvent;

TEST(ClosedSocketNoiseTest, DropsOnlyALoneClosedSocketErrorFromTheRuntime) {
  // These frames are set beside a runtime frame in turn. The gap marker does not count against the
  // runtime, but a frame naming the application, one with a path to its binary, or one with
  // nothing in it is enough to keep the event.
  const CrashStackFrame gap{{}, QStringLiteral("<asynchronous suspension>"), {}, {}, {}};
  const CrashStackFrame ours{QStringLiteral("scribe_app"), {}, {}, {}, 0x10};
  const CrashStackFrame foreignPath{{}, QStringLiteral("/opt/tirva/scribe_app"), {}, {}, 0x10};
  const CrashStackFrame bare{};
  const QString closed = QStringLiteral("SocketError: The remote host closed the connection");

  // The closing text is recognised behind the "SocketError: " prefix and, in the next check,
  // without the prefix and with spaces around it.
  EXPECT_TRUE(isClosedSocketNoise(socketErrorEvent(closed, {runtimeLibraryFrame(), gap})));
  EXPECT_TRUE(isClosedSocketNoise(
      socketErrorEvent(QStringLiteral(" Connection closed "), {runtimeLibraryFrame()})));
  EXPECT_FALSE(isClosedSocketNoise(socketErrorEvent(closed, {runtimeLibraryFrame(), ours})));
  EXPECT_FALSE(isClosedSocketNoise(socketErrorEvent(closed, {runtimeLibraryFrame(), foreignPath})));
  EXPECT_FALSE(isClosedSocketNoise(socketErrorEvent(closed, {runtimeLibraryFrame(), bare})));
  // Without frames nothing shows that the error came from the runtime, so the event is kept.
  EXPECT_FALSE(isClosedSocketNoise(socketErrorEvent(closed, {})));
  EXPECT_FALSE(isClosedSocketNoise(
      socketErrorEvent(QStringLiteral("Connection refused"), {runtimeLibraryFrame()})));

  // Each of the two exceptions would be noise by itself; together they must be reported.
  CrashEvent twoExceptions = socketErrorEvent(closed, {runtimeLibraryFrame()});
  twoExceptions.exceptions.push_back(twoExceptions.exceptions.front());
  EXPECT_FALSE(isClosedSocketNoise(twoExceptions));
  CrashEvent otherType = socketErrorEvent(closed, {runtimeLibraryFrame()});
  otherType.exceptions.front().type = QStringLiteral("TimeoutError");
  EXPECT_FALSE(isClosedSocketNoise(otherType));

  // scrubEvent applies the same noise check and answers with an empty optional, so a caller has to
  // test the result before using it.
  EXPECT_FALSE(scrubEvent(socketErrorEvent(closed, {runtimeLibraryFrame()})));
}

TEST(ScrubEventTest, KeepsOnlyTheCrashReportUserAndScrubsEveryText) {
  setCrashReportUser(QStringLiteral("user-1"));
  CrashEvent event = socketErrorEvent(QStringLiteral("Upload for a@b.de failed"), {});
  event.message = QStringLiteral("Saving 01.02.2024");
  // The event arrives with an id of its own, which must give way to the one set through
  // setCrashReportUser.
  event.userId = QStringLiteral("someone else");
  CrashBreadcrumb breadcrumb;
  breadcrumb.message = QStringLiteral("Müller|Anna|01.02.1980|12345");
  event.breadcrumbs = {breadcrumb};

  const auto scrubbed = scrubEvent(event);
  ASSERT_TRUE(scrubbed);
  EXPECT_EQ(scrubbed->userId, u"user-1");
  EXPECT_EQ(scrubbed->message, u"Saving [date]");
  EXPECT_EQ(scrubbed->exceptions.front().value, u"Upload for [email] failed");
  EXPECT_EQ(scrubbed->breadcrumbs.front().message, u"[patient]");

  setCrashReportUser(QString());
  EXPECT_EQ(crashReportUserId(), std::nullopt);
  // The same event still carries its own id, and that must not serve as a fallback when no user is
  // set.
  EXPECT_EQ(scrubEvent(event)->userId, std::nullopt);
}

// A consultation's patient with a name no pattern would recognise alone, in every form the
// application writes it: none of its parts reaches the event.
TEST(KnownPatientScrubTest, NoPartOfAKnownPatientReachesTheEnvelope) {
  KnownPatientTexts& known = KnownPatientTexts::instance();
  // The key supplies surname, first name, birth date and number. The next call adds a whole window
  // title as it was shown.
  known.rememberPatient(QStringLiteral("Zwiebelmeier | Quirinus | 07.11.1953 | 4711"));
  known.rememberText(QStringLiteral("PVS Praxis - Zwiebelmeier, Quirinus (07.11.1953)"));
  // The forms vary what surrounds a part and how it is written: digits run straight into a name or
  // number, the birth date appears as 07111953 and 1953-11-07 too, and the surname comes in lower
  // and upper case.
  const QStringList forms{QStringLiteral("Zwiebelmeier | Quirinus | 07.11.1953 | 4711"),
                          QStringLiteral("zwiebelmeier | quirinus | 07.11.1953"),
                          QStringLiteral("Quirinus Zwiebelmeier"),
                          QStringLiteral("PVS Praxis - Zwiebelmeier, Quirinus (07.11.1953)"),
                          QStringLiteral("0193101Zwiebelmeier"),
                          QStringLiteral("0153102Quirinus"),
                          QStringLiteral("017310307111953"),
                          QStringLiteral("01130004711"),
                          QStringLiteral("birthDate 1953-11-07, born 7.11.1953"),
                          QStringLiteral("Sehr geehrter Herr ZWIEBELMEIER,"),
                          QStringLiteral("Patient 4711 opened")};
  // The same forms go in as one text of many lines, as one long line and as single breadcrumbs, so
  // a match may not depend on where a line starts or ends.
  CrashEvent event = test::socketErrorEvent(forms.join(u'\n'), {});
  event.message = forms.join(u' ');
  for (const QString& form : forms) {
    CrashBreadcrumb breadcrumb;
    breadcrumb.message = form;
    event.breadcrumbs.push_back(breadcrumb);
  }

  const std::optional<CrashEvent> scrubbed = scrubEvent(event);
  ASSERT_TRUE(scrubbed);
  // Searching the serialised event covers each field that would be sent, and ignoring case also
  // catches ZWIEBELMEIER.
  const QString envelope = toJsonText(scrubbed->toJson());
  for (const char* part : {"Zwiebelmeier", "Quirinus", "1953", "4711"})
    EXPECT_FALSE(envelope.contains(QLatin1String(part), Qt::CaseInsensitive))
        << part << " in " << envelope.toStdString();
  // The words around the name must survive, so simply emptying the texts would not pass.
  EXPECT_TRUE(envelope.contains(QStringLiteral("Sehr geehrter Herr [patient],")));

  // Sign-out forgets the patient; a neighbour of a name part keeps its own letters.
  known.clear();
  // With the store empty, a name without a date matches nothing, which shows that the replacements
  // above came from the store.
  EXPECT_EQ(scrubPii(QStringLiteral("Quirinus Zwiebelmeier")), u"Quirinus Zwiebelmeier");
  // A part matches only as a whole word among letters: Annabell begins with Anna and Link with Li,
  // yet both stay, while "Anna Li" becomes two placeholders.
  known.rememberPatient(QStringLiteral("Li | Anna | 01.02.1990"));
  EXPECT_EQ(scrubPii(QStringLiteral("Annabell Link, Anna Li")),
            u"Annabell Link, [patient] [patient]");
  known.clear();
}

TEST(ScrubEventTest, TheUsersFolderLeavesFramePaths) {
  CrashEvent event = test::socketErrorEvent(QStringLiteral("boom"), {});
  const QStringList paths{
      QStringLiteral("C:\\Users\\Dr. Weber\\AppData\\Local\\Tirva\\scribe_app.exe"),
      QStringLiteral("/home/weber/tirva/build/app/scribe_app"),
      QStringLiteral("/usr/lib/x86_64-linux-gnu/libQt6Core.so.6")};
  // The path is put into two fields of the frame, so the checks below can show that absPath and
  // fileName are both cleaned.
  for (const QString& path : paths)
    event.exceptions.front().frames.push_back(CrashStackFrame{{}, path, path, {}, 0x10});

  const std::optional<CrashEvent> scrubbed = scrubEvent(event);
  ASSERT_TRUE(scrubbed);
  const std::vector<CrashStackFrame>& frames = scrubbed->exceptions.front().frames;
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].absPath, u"C:\\Users\\[user]\\AppData\\Local\\Tirva\\scribe_app.exe");
  EXPECT_EQ(frames[1].absPath, u"/home/[user]/tirva/build/app/scribe_app");
  EXPECT_EQ(frames[1].fileName, frames[1].absPath);
  // A library path without a user's folder has to come out unchanged.
  EXPECT_EQ(frames[2].absPath, paths[2]);
}

}  // namespace
}  // namespace tirva
