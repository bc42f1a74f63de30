// The browser-record filling and discovery against headless Chromium showing pages of our own.
#include "app/connectors/browser/cdp_filler.h"
#include "app/platform/base/errors.h"

#include "tests/support/browser_session.h"
#include "tests/support/log_capture.h"

namespace tirva {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::waitUntil;

// The key a target is stored under is the test's own choice; its result comes back under that same
// key, so it need not match anything in the page.
Json target(const QString& selector, const QString& value) {
  return {{"selector", selector}, {"value", value}};
}

// Every test starts with open(): until then filler is null and fill() would dereference it. The
// filler is declared after the browser, so it is destroyed before the client and the clock it was
// built on.
class CdpFillerTest : public ::testing::Test {
protected:
  void open(const QString& page, const QString& query = {}) {
    // The query is set apart from the path because fromLocalFile would take a "?" as part of the
    // file name and escape it.
    QUrl url = QUrl::fromLocalFile(QStringLiteral(TIRVA_BROWSER_PAGES "/") + page);
    url.setQuery(query);
    ASSERT_TRUE(browser.open(url, page));
    filler = std::make_unique<CdpFiller>(*browser.client, browser.clock);
  }

  // The 2 is the number of retries after the first attempt, so a field that never takes its text
  // is tried 1 + 2 = 3 times.
  CdpFieldResults fill(const Json& targets, CDPWriteMode mode = CDPWriteMode::append,
                       bool readFirst = false) {
    return browser.runAdvancing(filler->setFieldsWithVerification(targets, mode, 2, readFirst));
  }

  // A JSON string is returned without its quotes and anything else as JSON text, so null becomes
  // "null" and shows up in a failed comparison instead of ending the test with a type error.
  QString text(const QString& expression) {
    const Json value = browser.evaluate(expression);
    return value.is_string() ? value.get<QString>() : QString::fromStdString(value.dump());
  }

  // Declared first so that it is constructed before the browser and destroyed after it.
  test::LogCapture log;
  test::BrowserSession browser;
  std::unique_ptr<CdpFiller> filler;
};

TEST_F(CdpFillerTest, AppendLeavesTheOldTextABlankLineAndTheNewOne) {
  open("record.html");
  // The four targets go out in one call but need different ways of writing, which the statuses
  // tell apart. The blanks around " new " must not survive: the field ends as "old new", where the
  // one blank is the joint.
  const CdpFieldResults results =
      fill({{"reason", target("#reason", " new ")},
            {"notes", target("textarea.notes", "new")},
            {"summary", target("#summary", "new")},
            {"result", target(".tab-pane.active #result.ng-pristine", "new")}});
  EXPECT_EQ(results.value("reason").setStatus, "SUCCESS (append)");
  EXPECT_EQ(results.value("notes").setStatus, "SUCCESS (append)");
  EXPECT_EQ(results.value("summary").setStatus, "SUCCESS (editable-text textnode append)");
  for (const char* key : {"reason", "notes", "summary"}) EXPECT_TRUE(results.value(key).verified);
  // Found again only without its state classes; written, but the read-back cannot find it.
  EXPECT_EQ(results.value("result").setStatus, "SUCCESS (simplified append)");
  EXPECT_FALSE(results.value("result").verified);
  // One "Setting" line means one attempt: a write that succeeded is not repeated just because it
  // could not be verified. A repeat in append mode would put a second "new" behind the first.
  EXPECT_EQ(log.lines().filter(QStringLiteral("[CDP] Setting ")).size(), 1) << "nothing retried";
  // A single-line input cannot hold the blank line: the texts are joined by a blank.
  EXPECT_EQ(text("document.querySelector('#reason').value"), "old new");
  EXPECT_EQ(text("document.querySelector('#result').value"), "new");
  EXPECT_EQ(text("document.querySelector('textarea.notes').value"), "old\n\nnew");
  EXPECT_EQ(text("document.querySelector('#summary').textContent"), "old\n\nnew");
  // The line break belongs to the probe: it finds a logged line that ends with the field's text,
  // while a bare "new" could also match inside other words.
  EXPECT_FALSE(log.contains("new\n")) << "field texts never reach the log";
}

TEST_F(CdpFillerTest, DictatedTextArrivesVerbatim) {
  open("record.html");
  // Each piece would break a different careless way of putting text into a script: quotes and the
  // backslash end or alter a string literal, the closing tag ends a script block, ${x} and
  // backticks act in template literals, and the umlaut shows a wrong encoding.
  const QString dictated = QStringLiteral(
      "He said \"stop\" \\ 'now' </script><script>window.injected = 1</script> ${x} `y` \u00e4");
  // Overwrite mode, so that the whole value can be compared with the dictated text, with no old
  // text or joint in front.
  const CdpFieldResults results =
      fill({{"result", target("#result", dictated)}}, CDPWriteMode::overwrite);
  EXPECT_TRUE(results.value("result").success());
  EXPECT_EQ(text("document.querySelector('#result').value"), dictated);
  // typeof answers with the string "undefined", which can be compared as JSON; the value undefined
  // itself has no JSON form.
  EXPECT_EQ(browser.evaluate("typeof window.injected"), Json("undefined"));
}

TEST_F(CdpFillerTest, AReadOnlyFieldIsTriedThreeTimesAndEndsReadOnly) {
  open("record.html");
  const CdpFieldResults results = fill({{"locked", target("#locked", "new")}});
  EXPECT_EQ(results.value("locked").setStatus, "READONLY");
  EXPECT_FALSE(results.value("locked").success());
  // The first attempt and both retries log a line with the number of fields they set, here 1.
  EXPECT_EQ(log.lines().filter(QStringLiteral("[CDP] Setting 1 fields")).size(), 3);
  EXPECT_EQ(text("document.querySelector('#locked').value"), "old");
}

TEST_F(CdpFillerTest, ABlockedPageTimesOutAndTheNextAttemptWritesNothingTwice) {
  open("record.html");
  // Started without fill(), because the test has to move the clock itself while the evaluation
  // hangs. With 0 retries the first timeout is the final result.
  auto running = filler->setFieldsWithVerification({{"slow", target("#slow", "new")}},
                                                   CDPWriteMode::append, 0);
  // The clock may move only once the evaluation is pending; an advance made before its time limit
  // starts to run would not count towards it.
  ASSERT_TRUE(waitUntil([&] { return browser.client->pendingEvaluationCount() == 1; }));
  browser.clock.advance(CdpClient::kEvaluateLimit);
  const CdpFieldResults timedOut = runTask(std::move(running));
  EXPECT_EQ(timedOut.value("slow").setStatus, "ERROR");
  EXPECT_EQ(timedOut.value("slow").error, "Evaluation timeout after 4 seconds");
  // The page finishes the write it had started; reading first finds it there.
  ASSERT_TRUE(
      waitUntil([&] { return text("document.querySelector('#slow').value") == "new"; }, 15s));
  // Reading first is what prevents the double entry: the field already holds "new", so nothing is
  // sent, whereas a plain append would add a second "new".
  const CdpFieldResults again =
      fill({{"slow", target("#slow", "new")}}, CDPWriteMode::append, true);
  EXPECT_EQ(again.value("slow").setStatus, CdpFiller::kAlreadyPresent);
  EXPECT_EQ(text("document.querySelector('#slow').value"), "new");
}

TEST_F(CdpFillerTest, ADisconnectFailsEveryPendingEvaluation) {
  open("record.html");
  // The loop keeps the page's script thread busy for two real seconds, so neither evaluation can
  // answer before the disconnect.
  const QString busy = QStringLiteral(
      "(() => { const end = Date.now() + 2000; "
      "while (Date.now() < end) {} return 1; })()");
  // A QCoro task runs up to its first suspension when it is called, so both evaluations are
  // already pending before anything waits for them.
  auto first = browser.client->evaluate(busy);
  auto second = browser.client->evaluate(busy);
  EXPECT_EQ(browser.client->pendingEvaluationCount(), 2);
  browser.client->disconnect();
  // Pointers, because a task can be moved but not copied into the list. ADD_FAILURE does not leave
  // the test, so the second task is checked even if the first one did not throw.
  for (auto* pending : {&first, &second}) {
    try {
      runTask(std::move(*pending));
      ADD_FAILURE() << "a pending evaluation survived the disconnect";
    } catch (const TirvaError& error) {
      EXPECT_EQ(QString::fromUtf8(error.what()), "Connection closed");
    }
  }
  EXPECT_EQ(browser.client->pendingEvaluationCount(), 0);
}

TEST_F(CdpFillerTest, DiscoveryListsTheOpenPaneAndEverySelectorFindsItsField) {
  open("record.html");
  const QList<Json> fields = browser.runAdvancing(filler->discoverFields());
  QStringList selectors;
  for (const Json& field : fields) {
    const QString selector = field["selector"].get<QString>();
    const QString stable = field["stableSelector"].get<QString>();
    selectors << selector;
    // Compares the elements, not the selector texts. Without the !!a check two selectors that both
    // find nothing would pass, since null === null. The two-argument arg() replaces both places in
    // one pass, so a "%2" inside the first selector would stay untouched.
    const QString same = QStringLiteral(
                             "(() => { const a = document.querySelector(%1); "
                             "return !!a && a === document.querySelector(%2); })()")
                             .arg(toJsonText(Json(selector)), toJsonText(Json(stable)));
    EXPECT_EQ(browser.evaluate(same), Json(true)) << selector.toStdString();
  }
  // The notes textarea is addressed by a path from an ancestor with an id, the others by their own
  // id. The order counts too, as the checks below go by index.
  EXPECT_EQ(selectors, QStringList({"#reason", "#locked", "#slow",
                                    "#history > div.form-group:nth-child(2) > "
                                    "textarea.form-control.notes:nth-child(2)",
                                    "#summary"}));
  EXPECT_EQ(fields[0]["nearbyLabel"], Json("Reason"));
  // A read-only field is still listed, but marked as not editable.
  EXPECT_EQ(fields[1]["isEditable"], Json(false));
}

// The inline editor with and without Angular's debug information (which hides the scopes).
class InlineEditableTest : public CdpFillerTest, public ::testing::WithParamInterface<QString> {};

TEST_P(InlineEditableTest, AppendWritesTheModelInDisplayAndInEditMode) {
  open("xeditable.html", GetParam());
  const CdpFieldResults shown = fill({{"anamnesis", target("#anamnesis", "new")}});
  EXPECT_EQ(shown.value("anamnesis").setStatus, "SUCCESS (editable-text model append)");
  EXPECT_TRUE(shown.value("anamnesis").verified);
  // Asks the page's model instead of its text, since a changed display alone would not show that
  // the model took the value.
  EXPECT_EQ(text("recordModel().anamnesis"), "old\n\nnew");

  // The input exists only while the editor is open and appears some time after the click, so the
  // test polls for it before aiming at it.
  browser.evaluate("document.querySelector('#therapy').click()");
  ASSERT_TRUE(waitUntil([&] {
    return browser.evaluate(
               "!!document.querySelector("
               "'.editable-wrap input')") == Json(true);
  }));
  const CdpFieldResults editing = fill({{"therapy", target(".editable-wrap input", "new")}});
  EXPECT_TRUE(editing.value("therapy").isXEditable())
      << editing.value("therapy").setStatus.toStdString();
  // The model is read after the editor is submitted. A missing button is passed over here, and the
  // model check below then decides.
  browser.evaluate(
      "(() => { const b = document.querySelector('.editable-wrap button[type=submit]');"
      " if (b) b.click(); })()");
  // The editor is a single-line input: the texts are joined by a blank.
  EXPECT_EQ(text("recordModel().therapy"), "old new");
}

INSTANTIATE_TEST_SUITE_P(DebugInfo, InlineEditableTest,
                         ::testing::Values(QString(), QStringLiteral("debug=off")));

}  // namespace
}  // namespace tirva
