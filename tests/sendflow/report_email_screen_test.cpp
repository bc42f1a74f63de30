// The report e-mail from the consultation screen in the shell's window: what the doctor sees
// once the report has gone out.
#include "tests/consultation/consultation_screen_fixture.h"
#include "tests/sendflow/send_flow_fixture.h"

#include "app/consultation/report_email/report_email_dialog.h"
#include "app/consultation/send/send_control_state.h"

#include <QColor>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>

using namespace std::chrono_literals;

namespace tirva {
namespace {

using test::waitUntil;

// The send flow as the application composes it, under the consultation screen's window.
class ReportEmailScreenTest : public test::SendFlowFixture, public test::ConsultationScreenFixture {
protected:
  void SetUp() override {
    SendFlowFixture::SetUp();
    setUpScreen();
  }
  void TearDown() override {
    tearDownScreen();
    SendFlowFixture::TearDown();
  }
  QQuickItem* inBar(const char* name) {
    QQuickItem* found = test::findItem(item(QStringLiteral("pageMessageBar")), name);
    EXPECT_TRUE(found) << name;
    return found;
  }
  QFont fontOf(const char* name) { return inBar(name)->property("font").value<QFont>(); }
  // Every character as wide as every other, as the font draws them.
  static bool monospaced(const QFont& font) {
    const QFontMetricsF metrics(font);
    return metrics.horizontalAdvance(u'i') == metrics.horizontalAdvance(u'W') &&
           metrics.horizontalAdvance(u'1') == metrics.horizontalAdvance(u'W');
  }
};

TEST_F(ReportEmailScreenTest, ThePasswordStandsLargeBoldAndMonospaceOnBlueWithAKeyForEightSeconds) {
  showConsultation(seedPatient({{"patientnumber", encrypted(test::kSchmidt)}}));
  QCoro::Task<> run = flow.runReportEmail(state());
  ReportEmailDialogState& dialog = state()->send().reportDialog();
  ASSERT_TRUE(waitUntil([&] { return dialog.isOpen(); }));
  dialog.setEmail(QStringLiteral("eva@praxis.test"));
  dialog.setConsent(true);
  dialog.send();
  QQuickItem* bar = item(QStringLiteral("pageMessageBar"));
  ASSERT_TRUE(waitUntil([&] { return inBar("messageBarCode")->isVisible(); }));
  ASSERT_EQ(reportEndpoint.passwords().size(), 1u);

  EXPECT_EQ(bar->property("color").value<QColor>(), QColor("#1A73E8"));
  EXPECT_TRUE(inBar("messageBarIcon")->isVisible());
  EXPECT_EQ(inBar("messageBarIcon")->property("name").toString(), QStringLiteral("key"));
  EXPECT_TRUE(test::isBundledIcon(engine, "key"));
  EXPECT_EQ(inBar("messageBarText")->property("text").toString(),
            QStringLiteral("Passwort für Patientenbericht:"));
  EXPECT_EQ(inBar("messageBarCode")->property("text").toString(), reportEndpoint.passwords()[0]);
  // Under the label (once the bar's layout has placed the code it just showed), and larger
  // than it.
  EXPECT_TRUE(waitUntil([&] {
    return inBar("messageBarCode")->mapToScene({0, 0}).y() >
           inBar("messageBarText")->mapToScene({0, 0}).y();
  }));
  const QFont code = fontOf("messageBarCode");
  EXPECT_TRUE(code.bold());
  EXPECT_TRUE(monospaced(code)) << QFontInfo(code).family().toStdString();
  EXPECT_FALSE(monospaced(fontOf("messageBarText")));
  EXPECT_GT(QFontInfo(code).pixelSize(), QFontInfo(fontOf("messageBarText")).pixelSize());
  EXPECT_EQ(inBar("messageBarAction")->property("text").toString(), QStringLiteral("OK"));
  test::saveScreenshot(window.get(), "report_email_password");

  clock.advance(7999ms);
  EXPECT_TRUE(bar->isVisible());
  clock.advance(1ms);
  EXPECT_FALSE(bar->isVisible());
}

// Another message after the password shows as before: grey, without the key or a code.
TEST_F(ReportEmailScreenTest, TheNextMessageShowsWithoutTheCode) {
  showConsultation(seedPatient({{"patientnumber", encrypted(test::kSchmidt)}}));
  MessageBarState& messages = state()->messageBar();
  messages.showCode(QStringLiteral("Passwort:"), QStringLiteral("K7-QX2P"), 8s);
  messages.show(QStringLiteral("Kopiert"), QStringLiteral("info"), 2s);
  QQuickItem* bar = item(QStringLiteral("pageMessageBar"));
  EXPECT_EQ(bar->property("color").value<QColor>(), QColor("#323232"));
  EXPECT_FALSE(inBar("messageBarIcon")->isVisible());
  EXPECT_FALSE(inBar("messageBarCode")->isVisible());
  EXPECT_EQ(inBar("messageBarCode")->property("text").toString(), QString());
  EXPECT_EQ(inBar("messageBarText")->property("text").toString(), QStringLiteral("Kopiert"));
}

}  // namespace
}  // namespace tirva
