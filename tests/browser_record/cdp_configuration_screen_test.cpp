// "/cdp/configuration" in the shell's window, over stored settings and a stored discovery,
// driven by keyboard and mouse: the first field, the picker, the mapping rows and Save.
#include "app/config/cdp_configuration.h"

#include "tests/browser_record/browser_record_window.h"

namespace tirva {
namespace {

using test::runTask;
using test::waitUntil;

const QString kRoute = QStringLiteral("/cdp/configuration");

class CdpConfigurationScreenTest : public BrowserRecordWindowTest {
protected:
  // Hides the base method to fix the route, and also waits for the state to finish loading, since
  // the texts a test checks depend on the stored settings.
  void show() {
    BrowserRecordWindowTest::show(kRoute);
    ASSERT_TRUE(waitUntil([&] { return !screenState()->property("loading").toBool(); }));
  }
  // A dialog that cannot be found counts as closed.
  bool pickerOpen() const {
    QObject* dialog = page()->findChild<QObject*>(QStringLiteral("fieldPicker"));
    return dialog && dialog->property("opened").toBool();
  }
};

TEST_F(CdpConfigurationScreenTest, AFieldIsPickedByKeyboardShownInItsRowAndSaved) {
  // The settings go in before show(), which loads them; the two fields here give the count checked
  // below.
  runTask(preferences.setString(
      CdpConfiguration::kScrapedFieldsKey,
      R"([{"selector":"#reason","stableSelector":"#reason","label":"Reason","type":"INPUT"},)"
      R"({"selector":"#notes > textarea","stableSelector":"#notes > textarea","placeholder":"Notes"}])"));
  show();
  EXPECT_EQ(focusedName(), "emrUrl");
  EXPECT_EQ(item("mappedSummary")->property("text").toString(), "Mapped Fields: 0 / 12");
  EXPECT_EQ(item("scrapedCount")->property("text").toString(), "2 fields available");
  EXPECT_FALSE(item("scrape")->isEnabled()) << "nothing to discover before a connection";

  QMetaObject::invokeMethod(item("mapping:history"), "chosen");
  ASSERT_TRUE(waitUntil([&] { return pickerOpen(); }));
  EXPECT_EQ(focusedName(), "pickerSearch");
  // Nothing is selected yet, so confirming now would clear the mapping; the label changes once a
  // field is selected below.
  EXPECT_EQ(item("pickerConfirm")->property("text").toString(), "Clear Mapping");
  // Capitals, because Qt::Key values for letters equal the uppercase character codes. The search
  // ignores case: REAS matches the label Reason, leaving 1 of the 2 fields.
  for (const QChar key : QStringLiteral("REAS"))
    QTest::sendKeyEvent(QTest::Click, window.get(), Qt::Key(key.unicode()), QString(key),
                        Qt::NoModifier);
  ASSERT_TRUE(
      waitUntil([&] { return item("pickerCount")->property("text") == "1 fields available"; }));
  // The selection goes through the dialog's picker object; the Return key then confirms it.
  QObject* picker =
      page()->findChild<QObject*>("fieldPicker")->property("picker").value<QObject*>();
  QMetaObject::invokeMethod(picker, "select", Q_ARG(QString, "#reason"));
  EXPECT_EQ(item("pickerConfirm")->property("text").toString(), "Select Field");
  QTest::keyClick(window.get(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return !pickerOpen(); }));
  EXPECT_EQ(item("mappedSummary")->property("text").toString(), "Mapped Fields: 1 / 12");
  test::saveScreenshot(window.get(), QStringLiteral("cdp_configuration"));

  QMetaObject::invokeMethod(item("saveButton"), "clicked");
  // The counter raised by the backup callback tells when the save has got far enough to look at
  // the toast and the stored mappings.
  ASSERT_TRUE(waitUntil([&] { return backups == 1; }));
  EXPECT_TRUE(toasts.contains(test::ShownToast{"success", "Configuration saved"}));
  const std::optional<QString> mappings =
      runTask(preferences.getString(CdpConfiguration::kFieldMappingsKey));
  EXPECT_EQ(parseJson(mappings->toUtf8())->at("history"), "#reason");

  item("emrUrl")->forceActiveFocus();
  QTest::keyClick(window.get(), Qt::Key_Escape);
  // show() pushed the hub and this page, so depth 1 means Escape took this page off.
  EXPECT_TRUE(waitUntil([&] { return navigator.depth() == 1; }));
}

}  // namespace
}  // namespace tirva
