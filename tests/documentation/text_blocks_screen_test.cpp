/*
 * Drives the text blocks screen through its controls and compares what the user sees with the rows
 * that end up in the users and user_snippets tables. A test seeds its rows, or removes them,
 * before it calls open(), because the screen reads them while it is shown; rows added later need
 * another load. Writes finish asynchronously, so a test first waits for a stored row, a control or
 * a log line to change and only then checks the rest. Failure cases make one request answer with
 * 500, or take away the profile row or the user, and look for the reverted switch and the message
 * bar.
 */
#include "tests/documentation/documentation_screen_fixture.h"

#include "app/config/hotkey_preferences.h"
#include "app/documentation/text_blocks_screen_state.h"

#include "tests/support/log_capture.h"

#include <QTest>

using namespace std::chrono_literals;

namespace tirva {
namespace {

class TextBlocksScreenTest : public test::DocumentationScreenFixture {
protected:
  // Either argument may be null: the column is then stored as JSON null, not left out, which
  // stands for a user who has not chosen yet.
  void seedSwitches(const Json& normalFindings, const Json& quickTemplates) {
    seedRows("users", Json::array({Json{{"user_id", account.id},
                                        {"use_normalbefund_textbausteine", normalFindings},
                                        {"use_schnellvorlagen_textbausteine", quickTemplates}}}));
  }
  // Stored as the owner; answers the new row's id.
  qint64 seedBlock(const QString& name, const QString& body, const QStringList& synonyms = {},
                   bool enabled = true) {
    // Starts as an explicit array, because a default Json that nothing is pushed to stays null and
    // a block without synonyms would then be stored with null instead of [].
    Json synonymList = Json::array();
    for (const QString& synonym : synonyms) synonymList.push_back(synonym);
    const Json stored = devstack.control("POST", "/rows",
                                         Json{{"table", "user_snippets"},
                                              {"rows", Json::array({Json{{"user_id", account.id},
                                                                         {"name", name},
                                                                         {"body", body},
                                                                         {"synonyms", synonymList},
                                                                         {"enabled", enabled}}})}});
    // The request carries no id, so the answer is the place to learn it; one row was sent, hence
    // index 0.
    return stored[0]["id"].get<qint64>();
  }
  // Reads the table anew on each call, so it can be polled inside waitUntil. A missing row gives a
  // null Json, which is how the delete test recognises that the row is gone.
  Json block(qint64 id) {
    for (const Json& row : rows("user_snippets")) {
      if (row["id"] == id) return row;
    }
    return nullptr;
  }
  // The ASSERT needs a void function. A timeout marks the test as failed but returns only from
  // this helper, not from the test that called it.
  void open() {
    show(QStringLiteral("/settings/textbausteine"));
    ASSERT_TRUE(test::waitUntil([&] { return !screenState()->property("loading").toBool(); }));
  }
  // What a click on a switch ends in: the flipped value and the user-toggle signal.
  void toggle(QQuickItem* control) {
    // In Qt Quick Controls, toggle() changes checked without emitting toggled, which is kept for
    // user input. The signal is therefore raised by hand, and after the flip, so that a handler
    // reading checked sees the new value.
    QMetaObject::invokeMethod(control, "toggle");
    QMetaObject::invokeMethod(control, "toggled");
  }
  bool checked(QQuickItem* control) { return control->property("checked").toBool(); }
  // Keeps the order of the state's list and reflects the search filter, so it serves for checks of
  // sorting and of matching alike.
  QStringList shownNames() {
    QStringList names;
    for (const QVariant& entry : screenState()->property("blocks").toList())
      names << entry.toMap().value("name").toString();
    return names;
  }
  // Rows are found by id because names may repeat. The result also limits a lookup to one row, as
  // in item("blockEnabled", row(id)).
  QQuickItem* row(qint64 id) { return item("block:" + QString::number(id)); }
};

TEST_F(TextBlocksScreenTest, NullSwitchesShowOnAndAFailedSwitchWriteRevertsTheSwitch) {
  seedSwitches(nullptr, nullptr);
  open();
  EXPECT_TRUE(checked(item("normalFindingsSwitch")));
  EXPECT_TRUE(checked(item("quickTemplatesSwitch")));
  EXPECT_TRUE(visible("noBlocks"));
  EXPECT_EQ(text("createBlockButton"), QStringLiteral("Ersten Textbaustein erstellen"));
  screenshot("text_blocks_empty");

  // The trailing 1 uses the failure up on the first write, so the other switch's write further
  // down succeeds.
  devstack.failRequests("PATCH", "/rest/v1/users", 500, Json{{"message", "kaputt"}}, 1);
  test::LogCapture log;
  toggle(item("normalFindingsSwitch"));
  EXPECT_FALSE(screenState()->property("useNormalFindings").toBool());  // shown at once
  // The switch is already off here, as the check before shows; it comes back on only when the
  // failed answer has arrived, hence the wait.
  ASSERT_TRUE(test::waitUntil([&] { return checked(item("normalFindingsSwitch")); }));
  EXPECT_TRUE(log.contains("[Textbausteine] Toggle save failed: "));
  EXPECT_TRUE(visible("messageBar"));
  EXPECT_EQ(text("messageBarText"), QStringLiteral("Fehler beim Speichern"));
  // The message bar hides after two seconds of the manual clock, so no real time passes.
  clock.advance(2s);
  EXPECT_FALSE(visible("messageBar"));

  toggle(item("quickTemplatesSwitch"));
  ASSERT_TRUE(test::waitUntil(
      [&] { return rows("users")[0]["use_schnellvorlagen_textbausteine"] == false; }));
  EXPECT_FALSE(checked(item("quickTemplatesSwitch")));
  // Still null: the failed write left nothing behind, and saving the other switch did not touch
  // this column.
  EXPECT_TRUE(rows("users")[0]["use_normalbefund_textbausteine"].is_null());
}

TEST_F(TextBlocksScreenTest, WithoutAProfileRowOrASignedInUserASwitchRevertsAndSaysSo) {
  removeProfileRow();
  open();  // no users row: both switches show on
  toggle(item("quickTemplatesSwitch"));
  ASSERT_TRUE(test::waitUntil([&] { return checked(item("quickTemplatesSwitch")); }));
  EXPECT_TRUE(visible("messageBar"));
  // A switch write that finds no row counts as failed and must not create the row.
  EXPECT_TRUE(rows("users").empty());

  test::runTask(account.client.auth().signOut(5s));
  // Lets the first message bar run out, so the bar seen after the next toggle has to be a new one.
  clock.advance(2s);
  test::LogCapture log;
  toggle(item("normalFindingsSwitch"));
  ASSERT_TRUE(test::waitUntil([&] { return checked(item("normalFindingsSwitch")); }));
  EXPECT_TRUE(log.contains("[Textbausteine] Toggle save failed: No user logged in"));
  EXPECT_TRUE(visible("messageBar"));

  // A new block needs its owner too: nothing is sent without one.
  clock.advance(2s);
  // Name and body are both filled in so that saving is possible and the missing user is what stops
  // it.
  click("newBlockButton");
  type("blockName", "Cerumen");
  item("blockBody")->setProperty("text", "Cerumen entfernt.");
  click("saveBlock");
  ASSERT_TRUE(test::waitUntil([&] { return visible("messageBar"); }));
  EXPECT_EQ(text("messageBarText"), QStringLiteral("Fehler beim Speichern"));
  EXPECT_EQ(devstack.countRequests("POST", "/rest/v1/user_snippets"), 0);
  EXPECT_TRUE(screenState()->property("creating").toBool());  // the editor keeps the text
}

// With two rows of the same name, a lookup by name could open the wrong one. The test compares ids
// to prove that the editor shows the row just inserted.
TEST_F(TextBlocksScreenTest, ANewBlockWithADuplicateNameOpensTheRowTheInsertAnswered) {
  const qint64 older = seedBlock("Aufklärung", "alter Text");
  open();
  click("newBlockButton");
  EXPECT_EQ(text("editorTitle"), QStringLiteral("Neuer Textbaustein"));
  EXPECT_FALSE(visible("deleteBlock"));
  type("blockName", "   ");
  item("blockBody")->setProperty("text", "neu");
  EXPECT_FALSE(enabled("saveBlock"));  // a name of spaces cannot be saved
  // The name is trimmed on save and so becomes equal to the older block's name.
  type("blockName", "  Aufklärung ");
  item("blockBody")->setProperty("text", "Aufklärung erfolgt.\n\n");
  ASSERT_TRUE(enabled("saveBlock"));
  screenshot("text_blocks_new", 1);
  click("saveBlock");
  // A new block has no selection until the insert has answered, so this marks the end of the save.
  ASSERT_TRUE(test::waitUntil([&] { return screenState()->property("hasSelection").toBool(); }));

  const qint64 opened = screenState()->property("selectedId").toLongLong();
  EXPECT_NE(opened, older);
  const Json stored = block(opened);
  EXPECT_EQ(stored["name"], "Aufklärung");
  EXPECT_EQ(stored["body"], "Aufklärung erfolgt.\n\n");  // the body is stored as typed
  EXPECT_EQ(stored["synonyms"], Json::array());
  EXPECT_EQ(stored["user_id"], account.id.toStdString());
  EXPECT_EQ(text("editorTitle"), QStringLiteral("Textbaustein bearbeiten"));
  EXPECT_EQ(text("blockBody"), QStringLiteral("Aufklärung erfolgt.\n\n"));
  EXPECT_EQ(text("messageBarText"), QStringLiteral("Textbaustein gespeichert"));
  EXPECT_EQ(shownNames(), (QStringList{"Aufklärung", "Aufklärung"}));
}

TEST_F(TextBlocksScreenTest, SavingABlockKeepsItsSynonymsAndItsSwitchFollowsTheStoredValue) {
  const qint64 id = seedBlock("NNH", "Nasennebenhöhlen frei", {"Nebenhöhlen", "Sinus"});
  open();
  click("block:" + QString::number(id));
  ASSERT_TRUE(visible("editorActive"));
  EXPECT_EQ(text("blockName"), QStringLiteral("NNH"));
  screenshot("text_blocks_edit", 1);
  // The stored block's switch and delete button are placed, not left on top of each other.
  EXPECT_GE(item("deleteBlock")->x(), item("editorActive")->x() + item("editorActive")->width());
  item("blockBody")->setProperty("text", "Nasennebenhöhlen frei belüftet");
  toggle(item("editorActive"));
  click("saveBlock");
  // The flag turning false shows that the write has landed; the synonyms, which the editor was
  // never given a change for, can then be compared with the seeded ones.
  ASSERT_TRUE(test::waitUntil([&] { return block(id)["enabled"] == false; }));
  EXPECT_EQ(block(id)["synonyms"], Json::array({"Nebenhöhlen", "Sinus"}));
  EXPECT_EQ(block(id)["body"], "Nasennebenhöhlen frei belüftet");
  EXPECT_FALSE(block(id)["updated_at"].is_null());
  ASSERT_TRUE(test::waitUntil([&] { return !checked(item("blockEnabled", row(id))); }));
  EXPECT_TRUE(visible("editorActive"));  // the editor stays on the block

  // The list's switch shows the stored value: a failed write leaves it as it was.
  devstack.failRequests("PATCH", "/rest/v1/user_snippets", 500, Json{{"message", "kaputt"}}, 1);
  test::LogCapture log;
  toggle(item("blockEnabled", row(id)));
  // The stored value is false and the toggle aims at true. Unlike the two switches for the whole
  // account, this one does not show the new value ahead of the write.
  EXPECT_FALSE(checked(item("blockEnabled", row(id))));
  ASSERT_TRUE(
      test::waitUntil([&] { return log.contains("[Textbausteine] Enable toggle failed: "); }));
  EXPECT_FALSE(checked(item("blockEnabled", row(id))));
  // The single injected failure is used up, so the same click now goes through.
  toggle(item("blockEnabled", row(id)));
  ASSERT_TRUE(test::waitUntil([&] { return checked(item("blockEnabled", row(id))); }));
  EXPECT_EQ(block(id)["enabled"], true);
}

TEST_F(TextBlocksScreenTest, TheSearchBoxComesWithTheSixthBlockAndSearchesNamesAndTexts) {
  for (int i = 1; i <= 5; ++i) seedBlock("Block " + QString::number(i), "Text");
  open();
  EXPECT_FALSE(visible("blockSearch"));
  // The leading line break makes the first line empty while the second still holds text for the
  // search to find.
  const qint64 audio = seedBlock("Hörtest", "\nAudiometrie beidseits unauffällig");
  seedBlock("Tympanometrie", "Typ A", {"Audiometrie"});
  // The two rows were stored without the screen's knowledge; 5 + 2 gives the count of 7 awaited
  // next.
  QMetaObject::invokeMethod(screenState(), "load");
  ASSERT_TRUE(test::waitUntil([&] { return screenState()->property("blockCount").toInt() == 7; }));
  EXPECT_TRUE(visible("blockSearch"));
  // Names descend; the body's first line, empty here, is the preview.
  EXPECT_EQ(shownNames().first(), QStringLiteral("Tympanometrie"));
  EXPECT_TRUE(text("preview", row(audio)).isEmpty());

  type("blockSearch", "AUDIO");  // a synonym alone does not match
  EXPECT_EQ(shownNames(), QStringList{"Hörtest"});
  screenshot("text_blocks_search", 1);
  type("blockSearch", "block 3");
  EXPECT_EQ(shownNames(), QStringList{"Block 3"});
  // A search without a match shows the same item as an empty list.
  type("blockSearch", "Zunge");
  EXPECT_TRUE(visible("noBlocks"));
}

TEST_F(TextBlocksScreenTest, DeletingAsksFirstAndReturnsToTheExplanation) {
  const qint64 id = seedBlock("Aufklärung NNH-OP", "Risiken besprochen.");
  open();
  click("block:" + QString::number(id));
  // The edit is not saved. The question below must quote the field's current text, trimmed, and
  // not the stored name.
  type("blockName", " Aufklärung NNH-OP (alt) ");
  click("deleteBlock");
  ASSERT_TRUE(test::waitUntil([&] { return dialogOpen("deleteBlockDialog"); }));
  EXPECT_EQ(windowItem("deleteBlockQuestion")->property("text").toString(),
            QStringLiteral("Textbaustein „Aufklärung NNH-OP (alt)“ wirklich löschen?"));
  screenshot("text_blocks_delete_dialog", 1);
  clickInWindow("deleteBlockCancel");
  ASSERT_TRUE(test::waitUntil([&] { return !dialogOpen("deleteBlockDialog"); }));
  EXPECT_FALSE(block(id).is_null());

  click("deleteBlock");
  ASSERT_TRUE(test::waitUntil([&] { return dialogOpen("deleteBlockDialog"); }));
  clickInWindow("deleteBlockConfirm");
  // Waits for both, since the list empties only after the row has been deleted.
  ASSERT_TRUE(test::waitUntil([&] { return block(id).is_null() && visible("noBlocks"); }));
  EXPECT_TRUE(visible("createBlockButton"));  // the explanation is back
  EXPECT_EQ(text("messageBarText"), QStringLiteral("Textbaustein gelöscht"));
}

TEST_F(TextBlocksScreenTest, TheExplanationUsesTheDictationHotkeyAndLinksToTheProfile) {
  // The hotkey settings are stored before open(), so the explanation finds them when it loads.
  // Together they produce the cap "Alt+F1", and the trigger mode selects the wording of steps 1
  // and 3.
  test::runTask(preferences.setInt(HotkeyPreferences::kStcHotkeyKey, 0x7003A));
  test::runTask(preferences.setStringList(HotkeyPreferences::kStcModifiersKey, {"alt"}));
  test::runTask(preferences.setString(HotkeyPreferences::kStcTriggerModeKey, "press_to_toggle"));
  seedBlock("Cerumen", "Cerumen entfernt");
  open();
  EXPECT_EQ(text("hotkeyCap"), QStringLiteral("Alt+F1"));
  // One block exists, so the button offers a new one; with an empty list it offers the first.
  EXPECT_EQ(text("createBlockButton"), QStringLiteral("Neuen Textbaustein erstellen"));
  EXPECT_EQ(text("step1Text"), QStringLiteral("drücken, um das Diktat zu starten"));
  EXPECT_EQ(text("step3Text"),
            QStringLiteral("erneut drücken – der Text erscheint an der Cursorposition"));
  screenshot("text_blocks_explanation");

  click("viewTemplates");
  ASSERT_TRUE(test::waitUntil([&] { return page()->objectName() == "page:/profile"; }));
}

}  // namespace
}  // namespace tirva
