// "/cdp/test" in the shell's window without stored settings, driven by keyboard: the first
// button, what a connection without an address shows, the disabled tests and Escape.
#include "app/core/app_strings.h"

#include "tests/browser_record/browser_record_window.h"

namespace tirva {
namespace {

using test::waitUntil;

const QString kCdpTestRoute = QStringLiteral("/cdp/test");

class CdpTestScreenTest : public BrowserRecordWindowTest {
protected:
  QString resultText() const { return item("testResults")->property("text").toString(); }
};

TEST_F(CdpTestScreenTest, EnterConnectsAndWithoutAnAddressSaysSoWhileTheTestsStayOff) {
  show(kCdpTestRoute);
  const AppStrings strings(QStringLiteral("en"));
  EXPECT_EQ(focusedName(), "connectButton");
  EXPECT_EQ(resultText(), strings.tr("automation.browser.noTestResultsYet"));
  for (const char* name : {"testReadPatientName", "testSendAllFields", "testClickButton"})
    EXPECT_FALSE(item(name)->isEnabled()) << name;
  EXPECT_FALSE(item("testReadEmail")->isVisible()) << "no preset with an e-mail field";

  QTest::keyClick(window.get(), Qt::Key_Return);
  ASSERT_TRUE(
      waitUntil([&] { return resultText() == strings.tr("automation.browser.noUrlConfigured"); }));
  EXPECT_EQ(item("connectionStatus")->property("text").toString(),
            strings.tr("automation.browser.notConnected"));
  test::saveScreenshot(window.get(), QStringLiteral("cdp_test"));

  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_TRUE(waitUntil([&] { return navigator.depth() == 1; }));
}

}  // namespace
}  // namespace tirva
