/*
 * Checks the service that binds the UI automation library and calls it on behalf of the
 * application. Loading happens on demand: a call on an unbound service tries to load the library
 * first, and answers with a fallback value if that fails. Binding the library and setting up UI
 * Automation through initializeAutomation() are separate steps, and dispose() undoes both, so the
 * setup must be repeated afterwards while the binding comes back by itself. Pages that share the
 * service count themselves in and out with acquire() and release(). The last test covers the
 * wording for result codes.
 */
#include "tests/automation/library_fixture.h"

#include "app/automation/target_info.h"

#include <QFile>
#include <QFileInfo>

namespace tirva::test {
namespace {

TEST_F(LibraryFixture, AMissingLibraryAnswersItsFallbacksUntilTheFileIsPlaced) {
  // The real library's file name in a folder that does not hold it yet, so that copying it there
  // later is enough for the same service object to succeed.
  const QString file = folder.filePath(QFileInfo(UIDRIVE_LIBRARY_FILE).fileName());
  NativeAutomationService missing(file);

  EXPECT_EQ(missing.sendCtrlV(), -3);
  ASSERT_TRUE(missing.lastError());
  EXPECT_TRUE(missing.lastError()->startsWith(
      QStringLiteral("Failed to load %1: ").arg(QFileInfo(file).fileName())))
      << missing.lastError()->toStdString();
  EXPECT_EQ(missing.initializeAutomation(), -3);
  EXPECT_TRUE(missing.lastError()->startsWith(QStringLiteral("Failed to load ")));
  // Calls that return no result code have their own fallbacks: no text, or false.
  EXPECT_FALSE(missing.getTargetText(*allocateTargetInfo(), std::nullopt));
  EXPECT_FALSE(missing.isCancelled());
  EXPECT_FALSE(missing.isInitialized());

  ASSERT_TRUE(QFile::copy(UIDRIVE_LIBRARY_FILE, file));
  EXPECT_EQ(missing.sendCtrlV(), 0);  // opened on this call, no restart
  EXPECT_TRUE(missing.isInitialized());
  EXPECT_FALSE(missing.lastError());
  missing.dispose();
}

TEST_F(LibraryFixture, ALibraryWithoutOneOfItsExportsIsRefused) {
  NativeAutomationService foreign(QStringLiteral(UIDRIVE_LACKING_LIBRARY_FILE));
  EXPECT_FALSE(foreign.initialize());
  ASSERT_TRUE(foreign.lastError());
  EXPECT_TRUE(foreign.lastError()->contains("waitForTargetContainsText"));
  // clickTarget is refused too, although another export is the missing one: the library is bound
  // completely or not at all.
  EXPECT_EQ(foreign.clickTarget(*allocateTargetInfo(), 0), -3);
  EXPECT_FALSE(foreign.isInitialized());
}

TEST_F(LibraryFixture, ALibraryIsNeverLookedForByTheSystemSearchOrder) {
  // A bare file name without a folder is refused, even though the library of that name exists
  // elsewhere.
  NativeAutomationService byName(QFileInfo(UIDRIVE_LIBRARY_FILE).fileName());
  EXPECT_FALSE(byName.initialize());
  EXPECT_EQ(byName.sendCtrlA(), -3);
}

// A practice window with one edit, found by its automation id.
desktop_sim::Handle addWindowWithField(desktop_sim::Desktop& desktop, const std::u16string& id,
                                       std::u16string shown) {
  const auto window = desktop.addWindow({.title = u"Praxis"});
  desktop.setWindowBounds(window, {0, 0, 800, 600});
  desktop.addElement(window, {.controlType = desktop_sim::kEditControlType,
                              .automationId = id,
                              .value = std::move(shown),
                              .bounds = {10, 10, 210, 30}});
  return window;
}

// Only the automation id is filled in, so the search has nothing else to match on.
AutomationTargetData byAutomationId(const QString& id) {
  AutomationTargetData target;
  target.automationId = id;
  return target;
}

TEST_F(LibraryFixture, AFieldsTextIsReadOnceAndOnlyItsLengthIsLogged) {
  const auto window = addWindowWithField(desktop, u"txtName", u"Erika Mustermann");
  const AutomationTargetData name = byAutomationId(QStringLiteral("txtName"));
  const AutomationTargetData absent = byAutomationId(QStringLiteral("txtFehlt"));
  ASSERT_EQ(automation.initializeAutomation(), 0);

  // The 16 characters of this name are the length that the log line below reports.
  EXPECT_EQ(automation.getTargetText(name, window), QStringLiteral("Erika Mustermann"));
  EXPECT_EQ(automation.getTargetText(absent, window), std::nullopt);
  // Counts the native records still allocated. Zero after one hit and one miss shows that both
  // paths free theirs.
  EXPECT_EQ(liveTargetInfoRecords(), 0);
  EXPECT_TRUE(log.contains("Converted text: 16 characters"));
  for (const QString& line : log.lines())
    EXPECT_FALSE(line.contains("Mustermann")) << line.toStdString();
}

TEST_F(LibraryFixture, AfterDisposeTheNextCallBindsTheLibraryAgain) {
  ASSERT_TRUE(automation.initialize());
  automation.dispose();
  EXPECT_FALSE(automation.isInitialized());
  // The service's own fallback would be -3, so -2 proves that the library was loaded again and
  // rejected the empty target.
  EXPECT_EQ(automation.clickTarget(*allocateTargetInfo(), 0), -2);  // the library's own answer
  EXPECT_TRUE(automation.isInitialized());
}

// Two setup pages at once: the library stays set up until the last of them lets go.
TEST_F(LibraryFixture, TheLastUserToReleaseTheLibraryDisposesIt) {
  const auto window = addWindowWithField(desktop, u"txtBefund", u"Husten");
  const AutomationTargetData field = byAutomationId(QStringLiteral("txtBefund"));
  // Must come before reading the field; binding alone is not enough to find a target.
  ASSERT_EQ(automation.initializeAutomation(), 0);
  automation.acquire();
  automation.acquire();

  // Two users minus one leaves one, so the setup survives and the field can still be read.
  automation.release();
  EXPECT_EQ(automation.getTargetText(field, window), QStringLiteral("Husten"));
  automation.release();
  EXPECT_FALSE(automation.isInitialized());
  automation.release();  // one release too many changes nothing
  // This call binds the library again, but initializeAutomation() has not been repeated since the
  // dispose, so the field that was readable before gives no text.
  EXPECT_EQ(automation.getTargetText(field, window), std::nullopt);  // no UI Automation yet
}

struct ResultCase {
  int code;
  QString action;
  QString text;
};

class ResultCodeTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultCodeTest, NamesTheFailureAndTheAction) {
  EXPECT_EQ(describeResultCode(GetParam().code, GetParam().action), GetParam().text);
}

// The code -1 is worded by action: a failed verification for verifySimple, a missing target for
// clickTarget. With -2 the same verifySimple gets the general wording. An unknown code such as 7
// is printed, so that it can be traced.
INSTANTIATE_TEST_SUITE_P(
    Codes, ResultCodeTest,
    ::testing::Values(ResultCase{-1, "verifySimple",
                                 "Text verification failed for action: verifySimple"},
                      ResultCase{-1, "clickTarget", "Target not found for action: clickTarget"},
                      ResultCase{-2, "verifySimple", "Invalid parameter for action: verifySimple"},
                      ResultCase{-3, "sendKey", "System error for action: sendKey"},
                      ResultCase{-4, "pasteText", "Cancelled by user for action: pasteText"},
                      ResultCase{kTextNotInTarget, "targetContainsPartialText",
                                 "Text not found in target for action: "
                                 "targetContainsPartialText"},
                      ResultCase{7, "delay", "Unknown error (code: 7) for action: delay"}));

}  // namespace
}  // namespace tirva::test
