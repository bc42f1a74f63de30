// The documentation cards on the consultation screen in the shell's window, used as a doctor
// would: typing while the backend sends, accepting its version, copying, clearing, filling a
// gap, and the picture of the cards after the scripted consultation.
#include "tests/consultation/consultation_screen_fixture.h"

#include "app/consultation/cards/documentation_card_list_model.h"
#include "app/recording/field_protection/field_protection_notifier.h"
#include "app/recording/session_state/voice_mode_state_notifier.h"
#include "app/templates/quick_template_panel_state.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <functional>

using namespace std::chrono_literals;

namespace tirva {
namespace {

using test::kSchmidt;
using test::waitUntil;
using ScriptedConsultation = devstack::ScriptedConsultation;

// Spelled out here instead of taken from the application, so a changed wording makes the copy test
// fail.
const QString kCardsConsent = QStringLiteral("Pat. willigte zur Aufnahme mit Tirva ein.");

// Runs the real screen against the scripted backend. The helpers look at a field from three sides:
// card gives the state behind a card, field the text stored in the form, and the item names what
// is on the screen. Tests compare them because an edit or an update can reach one side and not the
// others.
class DocumentationCardsScreenTest : public test::ConsultationScreenFixture {
protected:
  // The lookup can come before the cards are built, so waits test the pointer first.
  DocumentationCardState* card(const QString& key) const { return state()->cards().card(key); }
  QString field(const QString& key) { return recording.patientForm().fieldValue(key); }
  // A missing item counts as not visible, so the negative checks hold whether an item is hidden or
  // was never created.
  bool visible(const QString& name) const {
    QQuickItem* found = find(name);
    return found && found->isVisible();
  }
  // Stores the rows as the signed-in account's own categories. Both tests that use it call it
  // before the screen is shown, so that the cards are built from these rows.
  void useCategories(const Json& rows) {
    Json stored = Json::array();
    for (Json row : rows) {
      row["user_id"] = account.id;
      stored.push_back(row);
    }
    devstack.control("POST", "/rows", Json{{"table", "user_report_categories"}, {"rows", stored}});
  }
  // Every item named `name` in the visual tree below `root`, in tree order.
  static QList<QQuickItem*> itemsNamed(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> found;
    // Follows the visual tree rather than QObject ownership, because items created by views and
    // repeaters need not be QObject children of the item they appear in.
    for (QQuickItem* child : root->childItems()) {
      if (child->objectName() == name) found.append(child);
      found.append(itemsNamed(child, name));
    }
    return found;
  }
  // A popup or control declared inside `owner`, e.g. a card's own dialog.
  static QObject* inside(QQuickItem* owner, const char* name) {
    // Searches by QObject ownership, since a popup is not an item and does not appear among the
    // visual children of its card.
    QObject* found = owner->findChild<QObject*>(QString::fromLatin1(name));
    // The ASSERT macros work only in functions that return void, so a missing object is recorded
    // here and null is returned.
    EXPECT_TRUE(found) << name;
    return found;
  }
  // Needs at least one connection, so it is called only after a recording has begun.
  int lastConnection() const { return endpoint.connections().back().id; }
  bool receivedUnlock(const QString& key) const {
    // Looks through all frames received so far, so the result stays true once the unlock has
    // arrived and can be polled in a wait.
    for (const devstack::ReceivedFrame& frame : endpoint.frames()) {
      const std::optional<Json> message = parseJson(frame.data);
      if (!frame.binary && message && message->value("type", "") == "field_unlocked" &&
          message->value("field", "") == key.toStdString())
        return true;
    }
    return false;
  }
  // An editor's text as the doctor reads it: without what its formats hide.
  static QString shownText(QQuickItem* editor) {
    QCoreApplication::processEvents();  // a restyle across lines runs on the next turn
    QTextDocument* document =
        editor->property("textDocument").value<QQuickTextDocument*>()->textDocument();
    QString shown;
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
      QString line = block.text();
      // The layout's formats are where a highlighter puts its styling; the block's own text still
      // contains the hidden marks.
      const QList<QTextLayout::FormatRange> ranges = block.layout()->formats();
      // Goes from the last range to the first so that a removal does not shift the ranges still to
      // come. In "[[=negativ]]" the two characters at 10 go first, then the three at 0, which
      // leaves "negativ".
      for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
        // Hidden marks stay in the document and are only painted fully transparent.
        if (range->format.foreground().color().alpha() == 0)
          line.remove(range->start, range->length);
      }
      shown += (shown.isEmpty() ? QString() : QStringLiteral("\n")) + line;
    }
    return shown;
  }
  // Brings the scripted consultation up to the therapy text. The recording is still running
  // afterwards, so a test that needs it finished has to stop it itself.
  void recordUntilTherapy() {
    pressRecordButton();
    ASSERT_TRUE(runUntil([&] {
      return card(QStringLiteral("therapy")) &&
             card(QStringLiteral("therapy"))->currentText() == ScriptedConsultation::kTherapy;
    }));
  }
};

TEST_F(DocumentationCardsScreenTest, TypingIsNeverOverwrittenAndTheAiVersionIsTakenFromTheCard) {
  showConsultation(seedPatient({{"patientnumber", encrypted(kSchmidt)}}));
  recordUntilTherapy();
  const QString key = QStringLiteral("history");
  // Confirms the starting text, on which the expected result of the typing below is built.
  ASSERT_EQ(card(key)->currentText(), ScriptedConsultation::kHistory);

  clickOn(item("card:history:text"));
  // Keys go to the item with the focus, so typing before this point would be lost.
  ASSERT_TRUE(waitUntil([&] { return item("card:history:editor")->hasActiveFocus(); }));
  typeText(QStringLiteral(" Seit gestern Fieber."));
  const QString typed = ScriptedConsultation::kHistory + QStringLiteral(" Seit gestern Fieber.");
  EXPECT_EQ(text("card:history:editor"), typed);
  // The typed text is in the form while the editor is still open, and it locks the field against
  // the backend.
  EXPECT_EQ(field(key), typed);
  EXPECT_TRUE(recording.fieldProtection().isLocked(key));

  endpoint.sendText(lastConnection(),
                    R"({"category": "history", "history": "Halsschmerzen und Fieber."})");
  // The checks that nothing was overwritten mean something only after the backend's version has
  // arrived, so this wait comes before them.
  ASSERT_TRUE(runUntil([&] { return card(key)->hasPendingAiVersion(); }));
  EXPECT_EQ(text("card:history:editor"), typed);
  EXPECT_TRUE(item("card:history:editor")->hasActiveFocus());
  EXPECT_EQ(field(key), typed);
  EXPECT_FALSE(visible("card:history:acceptAiVersion"));  // not while editing

  // A tap on the header ends the edit; the doctor's text stays and the AI version is offered.
  clickOn(item("card:history:header"), QPointF(8, 8));
  // Leaving the editor is what makes the offer visible; the pending version alone does not.
  ASSERT_FALSE(card(key)->editing());
  EXPECT_EQ(card(key)->currentText(), typed);
  ASSERT_TRUE(waitUntil([&] { return visible("card:history:acceptAiVersion"); }));
  clickOn(item("card:history:acceptAiVersion"));
  // Accepting does two things: it replaces the doctor's text in the form and gives up the lock, so
  // that the backend may write the field again.
  EXPECT_EQ(field(key), QStringLiteral("Halsschmerzen und Fieber."));
  EXPECT_FALSE(recording.fieldProtection().isLocked(key));
  EXPECT_FALSE(visible("card:history:acceptAiVersion"));
  // The backend has to learn of the unlock too. The frame travels over the connection, hence the
  // wait.
  ASSERT_TRUE(runUntil([&] { return receivedUnlock(key); }));
}

TEST_F(DocumentationCardsScreenTest,
       CopyingGivesTheCodeLinesAndTheConsentOnceAndSendsOnlyTheLength) {
  useCategories(Json::array(
      {{{"category_key", "icd"}, {"display_name", "ICD-10"}, {"display_order", 1}},
       {{"category_key", "history"}, {"display_name", "Anamnese"}, {"display_order", 2}}}));
  // The middle ICD entry has no code and must not appear in the copied lines. The history carries
  // bold marks, which the copy must drop.
  const QString id = seedPatient(
      {{"patientnumber", encrypted(kSchmidt)},
       {"history", "**Halsschmerzen** seit drei Tagen."},
       {"icd",
        R"([{"code":"J03.9","description":"Akute Tonsillitis"},)"
        R"({"code":"","description":"ohne Code"},{"code":"R07.0","description":"Halsschmerzen"}])"}});
  showConsultation(id);
  ASSERT_TRUE(
      waitUntil([&] { return card(QStringLiteral("icd")) && visible("card:icd:entries"); }));
  // Given before both cards are copied, although only the history is expected to carry the consent
  // line; the code list stays free of it.
  state()->setConsentGiven(true);
  // Nothing to copy or clear while the pointer is elsewhere.
  EXPECT_FALSE(visible("card:icd:copy"));

  hover(item("card:icd"));
  ASSERT_TRUE(waitUntil([&] { return visible("card:icd:copy"); }));
  clickOn(item("card:icd:copy"));
  // One line per entry with a code, as "code: description". With its line break this text is 45
  // characters long, which is the char_count expected below.
  const QString codes = QStringLiteral("J03.9: Akute Tonsillitis\nR07.0: Halsschmerzen");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), codes);
  EXPECT_EQ(pageMessage(), QStringLiteral("\"ICD-10\" copied to clipboard"));
  // The event is reported separately from the copy, so it may arrive later than the clipboard
  // text.
  ASSERT_TRUE(waitUntil([&] { return usageEvents.events().size() == 1; }));
  // Compares the whole event, so an extra field, such as the copied text itself, would fail the
  // test.
  EXPECT_EQ(usageEvents.events().at(0), (Json{{"event_type", "copy_field"},
                                              {"patient_id", id},
                                              {"category", "icd"},
                                              {"char_count", codes.size()}}));

  hover(item("card:history"));
  ASSERT_TRUE(waitUntil([&] { return visible("card:history:copy"); }));
  clickOn(item("card:history:copy"));
  // The bold marks are gone and the consent follows on a line of its own.
  const QString history = QStringLiteral("Halsschmerzen seit drei Tagen.\n") + kCardsConsent;
  EXPECT_EQ(QGuiApplication::clipboard()->text(), history);
  // A text that holds the consent line already gets no second one.
  recording.patientForm().updateField(QStringLiteral("history"), history,
                                      FieldUpdateSource::system);
  // The pointer is still over the card from the last copy, so the button can be clicked without
  // hovering again.
  clickOn(item("card:history:copy"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), history);
  // One event from the codes and two from the history; the last one is at index 2.
  ASSERT_TRUE(waitUntil([&] { return usageEvents.events().size() == 3; }));
  EXPECT_EQ(usageEvents.events().at(2).at("char_count"), history.size());
  // Copying handles medical text, and none of it may end up in the log.
  for (const QString& line : logs.lines()) {
    EXPECT_FALSE(line.contains(QStringLiteral("Tonsillitis")) ||
                 line.contains(QStringLiteral("Halsschmerzen")))
        << line.toStdString();
  }
}

TEST_F(DocumentationCardsScreenTest, ClearingAsksFirstAndAChipTapFillsItsGap) {
  // Two cards are enough here: one with an open gap, one with plain text to clear.
  useCategories(Json::array(
      {{{"category_key", "recommendation"}, {"display_name", "Empfehlung"}, {"display_order", 1}},
       {{"category_key", "findings"}, {"display_name", "Befund"}, {"display_order", 2}}}));
  showConsultation(seedPatient({{"patientnumber", encrypted(kSchmidt)},
                                {"recommendation", "Kontrolle in [[Tage]] Tagen."},
                                {"findings", "Rachen gerötet."}}));
  // The badge also shows that the stored text was read and its gap recognised.
  ASSERT_TRUE(waitUntil([&] { return visible("card:recommendation:openGaps"); }));
  EXPECT_EQ(text("card:recommendation:openGapsText"), QStringLiteral("1 offen"));

  // The open gap is the template gap chip, tappable.
  QQuickItem* chip = item("card:recommendation:gap:0");
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->property("kind").toString(), QStringLiteral("open"));
  EXPECT_EQ(chip->property("label").toString(), QStringLiteral("Tage"));
  clickOn(chip);
  // The dialog is declared inside the card, so it is looked up from there; other cards can have
  // one under the same name.
  QObject* gapDialog = inside(item("card:recommendation"), "templateGapDialog");
  ASSERT_TRUE(waitUntil([&] { return gapDialog->property("opened").toBool(); }));
  // Opened is not enough: the keys below need the focus in the input field.
  ASSERT_TRUE(waitUntil([&] { return item("templateGapInput")->hasActiveFocus(); }));
  // The spaces around the 5 have to be trimmed, or the sentence would read "in  5  Tagen".
  typeText(QStringLiteral(" 5 "));
  QTest::keyClick(window.get(), Qt::Key_Return);
  // The answer arrives once the dialog has faded out.
  ASSERT_TRUE(waitUntil([&] { return !gapDialog->property("visible").toBool(); }));
  EXPECT_EQ(field(QStringLiteral("recommendation")), QStringLiteral("Kontrolle in 5 Tagen."));
  // Filling a gap changes the text without opening the card's editor.
  EXPECT_FALSE(card(QStringLiteral("recommendation"))->editing());
  EXPECT_FALSE(visible("card:recommendation:openGaps"));

  hover(item("card:findings"));
  QQuickItem* findings = item("card:findings");
  // Searched below the findings card, because the button's name does not contain the key of its
  // card.
  QQuickItem* clear = test::findVisualItem(findings, QStringLiteral("clearCategoryButton"));
  ASSERT_TRUE(clear);
  // The button appears only while the pointer is over the card, which the hover above provides.
  ASSERT_TRUE(waitUntil([&] { return clear->isVisible(); }));
  clickOn(clear);
  QObject* clearDialog = inside(findings, "clearCategoryDialog");
  ASSERT_TRUE(waitUntil([&] { return clearDialog->property("opened").toBool(); }));
  // With the question still open the text must be untouched; it goes only after the confirmation.
  EXPECT_EQ(field(QStringLiteral("findings")), QStringLiteral("Rachen gerötet."));
  // Emits the button's signal directly, so the step does not depend on where the dialog is placed.
  QMetaObject::invokeMethod(inside(findings, "confirmAccept"), "clicked");
  ASSERT_TRUE(waitUntil([&] { return field(QStringLiteral("findings")).isEmpty(); }));
  EXPECT_FALSE(clear->isVisible());  // an empty card offers nothing to clear
}

// The doctor's first hour: the recording documents the history, then a quick template with gaps
// replaces it. No session is open any more, so the application asks the backend, which fills
// the gaps from the consultation; the editor of a filled field shows plain text.
TEST_F(DocumentationCardsScreenTest, AfterTheRecordingTheBackendFillsATemplatesGaps) {
  // Both fields consist of a single gap, so the filled result can be compared with the script's
  // texts exactly.
  const QString letter = seedTemplate(
      {{"name", "Arztbrief"}, {"data", {{"history", "[[Anamnese]]"}, {"findings", "[[Befund]]"}}}});
  fills.fillFrom([this](const QString& patientId) { return endpoint.consultationOf(patientId); });
  showConsultation(seedPatient({{"patientnumber", encrypted(kSchmidt)}}));
  recordUntilTherapy();
  click(QStringLiteral("recordButton"));
  // The template must not be applied before the recording is idle, because an open session would
  // take a different way to fill the gaps.
  ASSERT_TRUE(
      runUntil([&] { return recording.recording().state().state == RecordingState::idle; }));

  auto* panel = qobject_cast<QuickTemplatePanelState*>(
      item("quickTemplatePanel")->property("panelState").value<QObject*>());
  ASSERT_TRUE(panel);
  // The panel loads its templates by itself; applying one earlier would find an empty list.
  ASSERT_TRUE(waitUntil([&] { return !panel->loading() && panel->templateCount() == 1; }));
  panel->applyQuickTemplate(letter);
  // The fields already hold text from the recording, so the panel asks before it replaces them.
  QObject* question = inside(item("quickTemplatePanel"), "templateQuestion");
  ASSERT_TRUE(waitUntil([&] { return question->property("opened").toBool(); }));
  QMetaObject::invokeMethod(question->findChild<QObject*>(QStringLiteral("confirmAccept")),
                            "clicked");
  ASSERT_TRUE(waitUntil([&] { return !question->property("visible").toBool(); }));  // "Ersetzen"
  // A filled gap keeps its marks in the stored text: "[[=" before the value and "]]" after it.
  const QString history = QStringLiteral("[[=") + ScriptedConsultation::kHistory + "]]";
  ASSERT_TRUE(runUntil([&] { return field(QStringLiteral("history")) == history; }));
  EXPECT_EQ(field(QStringLiteral("findings")),
            QStringLiteral("[[=") + ScriptedConsultation::kFindings + "]]");
  // One request covers the gaps of both fields.
  EXPECT_EQ(fills.requests().size(), 1u);
  EXPECT_TRUE(
      logs.contains(QStringLiteral("[TEMPLATE] template_applied not sent - no session socket")));
  // A gap that carries a value no longer counts as open.
  EXPECT_EQ(card(QStringLiteral("history"))->openGaps(), 0);
  // A filled value longer than a chip's 36 characters shows whole: word by word in chips of its
  // gap, wrapping with the text, the mark after the last word only.
  QStringList shownWords;
  int marks = 0;
  // A lambda cannot call itself by name, so the recursion goes through a std::function. It visits
  // the items in tree order, which gives the words in reading order.
  const std::function<void(QQuickItem*)> collect = [&](QQuickItem* at) {
    if (at->objectName() == u"card:findings:gap:0" && at->isVisible()) {
      shownWords << at->property("label").toString();
      if (at->property("checked").toBool()) ++marks;
    }
    for (QQuickItem* child : at->childItems()) collect(child);
  };
  collect(item("card:findings"));
  // Guards the check itself: a shorter text would fit one chip and would not show the split into
  // words.
  EXPECT_GT(ScriptedConsultation::kFindings.size(), 36);
  // Joined without a separator, so the chips together must contain the spaces as well.
  EXPECT_EQ(shownWords.join(QString()), ScriptedConsultation::kFindings);
  EXPECT_EQ(marks, 1);
  test::saveScreenshot(window.get(), "documentation_card_long_filled_value");

  clickOn(item("card:history:text"));
  ASSERT_TRUE(waitUntil([&] { return item("card:history:editor")->hasActiveFocus(); }));
  // The editor holds the marks but hides them, so the doctor sees only the sentence.
  EXPECT_EQ(shownText(item("card:history:editor")), ScriptedConsultation::kHistory);
  typeText(QStringLiteral(" Kein Fieber."));
  // Typing turns the filled gap into plain text, and the marks disappear from the stored field.
  EXPECT_EQ(field(QStringLiteral("history")),
            ScriptedConsultation::kHistory + QStringLiteral(" Kein Fieber."));
  clickOn(item("card:history:header"), QPointF(8, 8));
  ASSERT_FALSE(card(QStringLiteral("history"))->editing());

  // Opened and left without typing: the other field keeps its filled gap.
  clickOn(item("card:findings:text"));
  ASSERT_TRUE(waitUntil([&] { return item("card:findings:editor")->hasActiveFocus(); }));
  EXPECT_EQ(shownText(item("card:findings:editor")), ScriptedConsultation::kFindings);
  test::saveScreenshot(window.get(), "documentation_card_filled_gap_editor");
  clickOn(item("card:findings:header"), QPointF(8, 8));
  ASSERT_FALSE(card(QStringLiteral("findings"))->editing());
  // Without typing, opening the editor changes nothing: the marks are still stored and, as the
  // next check shows, the field is not locked.
  EXPECT_EQ(field(QStringLiteral("findings")),
            QStringLiteral("[[=") + ScriptedConsultation::kFindings + "]]");
  EXPECT_FALSE(recording.fieldProtection().isLocked(QStringLiteral("findings")));
}

// An ICD row offers the catalogue from its code input too: the start of a code finds it.
TEST_F(DocumentationCardsScreenTest, TheCodeInputOfAnIcdRowSuggestsTheCodesItBegins) {
  showConsultation(seedPatient({{"patientnumber", encrypted(kSchmidt)}}));
  // The patient has no codes yet, so the card offers to add the first entry.
  ASSERT_TRUE(waitUntil([&] { return visible("card:icd:addFirstEntry"); }));
  clickOn(item("card:icd:addFirstEntry"));
  QQuickItem* code = nullptr;
  // Row and input exist only after the click, so both are looked up anew on each attempt. The
  // result stays in the variable outside for the steps that follow.
  ASSERT_TRUE(waitUntil([&] {
    QQuickItem* row = find(QStringLiteral("card:icd:entry:0"));
    code = row ? test::findVisualItem(row, QStringLiteral("entryCode")) : nullptr;
    return code && code->hasActiveFocus();
  }));
  // Typed in lower case, although the catalogue's codes begin with a capital letter.
  typeText(QStringLiteral("j02"));
  QObject* popup = code->findChild<QObject*>(QStringLiteral("codeSuggestions"));
  ASSERT_TRUE(popup);
  // The suggestions arrive after the typing, so the list is read only once the popup is open.
  ASSERT_TRUE(waitUntil([&] { return popup->property("opened").toBool(); }));
  QStringList offered;
  for (const QVariant& option : code->property("options").toList())
    offered.append(option.toMap().value("code").toString());
  // Compares the full list in order, because the key presses below pick an entry by its position.
  EXPECT_EQ(offered, (QStringList{"J02.0", "J02.8", "J02.9"}));
  test::saveScreenshot(window.get(), "icd_code_suggestions");

  // Two steps down lead from the first entry, J02.0, over J02.8 to J02.9, which Return then takes.
  QTest::keyClick(window.get(), Qt::Key_Down);
  QTest::keyClick(window.get(), Qt::Key_Down);
  QTest::keyClick(window.get(), Qt::Key_Return);
  const QString chosen = QStringLiteral(
      R"([{"code":"J02.9","description":"Akute Pharyngitis, nicht näher bezeichnet"}])");
  // Only a code was typed; the description comes from the chosen suggestion, and both are stored
  // as one JSON entry.
  EXPECT_TRUE(waitUntil([&] { return field(QStringLiteral("icd")) == chosen; }))
      << field(QStringLiteral("icd")).toStdString();
  EXPECT_FALSE(popup->property("opened").toBool());
}

TEST_F(DocumentationCardsScreenTest, ThePulseRunsWithTheRecordingAndTheSweepLiesOverEveryCard) {
  showConsultation(seedPatient({{"patientnumber", encrypted(kSchmidt)}}));
  QObject* cycle = item("recordingPulse")->findChild<QObject*>(QStringLiteral("busyPulseCycle"));
  ASSERT_TRUE(cycle);
  // Checked before the recording too, so that a pulse that simply runs all the time would be
  // noticed.
  EXPECT_FALSE(cycle->property("running").toBool());
  recordUntilTherapy();
  EXPECT_TRUE(cycle->property("running").toBool());

  // Set without a target field, so the mode is not tied to a single card.
  recording.voiceMode().setMode(std::nullopt, VoiceMode::sweep);
  // The highlight is not part of the card at rest and has to appear before its animation can be
  // checked.
  ASSERT_TRUE(waitUntil([&] {
    return find("card:history") &&
           test::findVisualItem(item("card:history"), QStringLiteral("sweepHighlight"));
  }));
  QQuickItem* sweep = test::findVisualItem(item("card:history"), QStringLiteral("sweepHighlight"));
  EXPECT_TRUE(
      sweep->findChild<QObject*>(QStringLiteral("sweepCycle"))->property("running").toBool());
  // Reduced animations stop the movement, while the highlight itself stays in place and is read
  // again below.
  state()->cards().setReducedAnimations(true);
  EXPECT_FALSE(
      sweep->findChild<QObject*>(QStringLiteral("sweepCycle"))->property("running").toBool());
  recording.voiceMode().setMode(std::nullopt, VoiceMode::idle);
  // After the sweep the item has to be gone from the card, not merely standing still.
  ASSERT_TRUE(waitUntil([&] {
    return !test::findVisualItem(item("card:history"), QStringLiteral("sweepHighlight"));
  }));

  // The same button that began the recording ends it.
  pressRecordButton();
  ASSERT_TRUE(
      runUntil([&] { return recording.recording().state().state == RecordingState::idle; }));
  EXPECT_FALSE(cycle->property("running").toBool());
}

// The picture to check by eye: chips and the open-gap badge, the code lists with the billing
// notices, the dictation tint of the findings, and a field the doctor wrote with the AI's
// version waiting.
TEST_F(DocumentationCardsScreenTest, TheFilledCardsAfterTheScriptedConsultation) {
  // Extends the usual consultation instead of replacing it, so the other cards fill as in the
  // remaining tests.
  devstack::ConnectionScript script = devstack::ConnectionScript::consultation();
  // The text has five bracketed places and three of them count as open. "[[=negativ]]" already
  // carries its value and is not among them.
  script.onFirstAudio.append(QString::fromUtf8(toJsonBytes(Json{
      {"category", "recommendation"},
      {"recommendation",
       "Wiedervorstellung in [[Tage: 3|5|7]] Tagen, [[?:bei Fieber früher]]. [[g:Er|Sie]] soll "
       "**viel trinken**. Kontrolle des Abstrichs: [[=negativ]], Hörtest [[Datum]]."}})));
  // Has to be set before the recording connects, because the script is played on that connection.
  endpoint.setDefaultScript(script);
  showConsultation(seedPatient({{"patientnumber", encrypted(kSchmidt)}}));
  recordUntilTherapy();
  ASSERT_TRUE(runUntil([&] { return visible("billingNotices:ebmleistung"); }));
  // Also makes sure that the whole text has arrived before the pictures are taken.
  ASSERT_TRUE(runUntil([&] { return card(QStringLiteral("recommendation"))->openGaps() == 3; }));
  EXPECT_TRUE(visible("card:findings:voiceBanner"));  // the script's dictation at the findings

  // Opened through the card's state, so the step does not depend on the card being scrolled into
  // view.
  card(QStringLiteral("diagnosis"))->startEditing();
  ASSERT_TRUE(waitUntil([&] { return item("card:diagnosis:editor")->hasActiveFocus(); }));
  typeText(QStringLiteral("Akute Tonsillitis"));
  // Sent while the editor is open, so the backend's version has to wait beside the typed text
  // instead of replacing it.
  endpoint.sendText(lastConnection(),
                    R"({"category": "diagnosis", "diagnosis": "Akute Tonsillopharyngitis"})");
  ASSERT_TRUE(runUntil([&] { return card(QStringLiteral("diagnosis"))->hasPendingAiVersion(); }));
  // Ends the edit after the version has arrived; only then may the card offer it.
  card(QStringLiteral("diagnosis"))->finishEditing();
  pressRecordButton();
  ASSERT_TRUE(
      runUntil([&] { return recording.recording().state().state == RecordingState::idle; }));

  EXPECT_EQ(text("card:recommendation:openGapsText"), QStringLiteral("3 offen"));
  EXPECT_TRUE(visible("card:icd:entries"));
  EXPECT_TRUE(visible("card:diagnosis:acceptAiVersion"));
  QStringList notices;
  // The lines share one name, so all items with it are collected in tree order, which is the order
  // the doctor reads them in.
  for (QQuickItem* line :
       itemsNamed(item("billingNotices:ebmleistung"), QStringLiteral("billingNotice")))
    notices.append(line->property("text").toString());
  EXPECT_EQ(notices, QStringList({"Für 09360 fehlt die Angabe der Seite.",
                                  "Abstrich: Laborüberweisung nicht vergessen."}));

  QQuickItem* accept = item("card:diagnosis:acceptAiVersion");
  // The button grows into place, and a picture taken too early would show it cut off.
  ASSERT_TRUE(waitUntil([&] { return insideClips(accept, scenePoint(accept)); }));  // grown in
  test::saveScreenshot(window.get(), "documentation_cards_top");
  // The item that scrolls is the content item of the cards' view, so the position is set there.
  QQuickItem* flickable = item("documentationCards")->property("contentItem").value<QQuickItem*>();
  ASSERT_TRUE(flickable);
  // Content height minus visible height is the last scroll position: 2000 high in a view of 700
  // gives 1300.
  flickable->setProperty("contentY",
                         flickable->property("contentHeight").toReal() - flickable->height());
  // Lets the view react to the new position before the picture is taken.
  QCoreApplication::processEvents();
  test::saveScreenshot(window.get(), "documentation_cards_bottom");
}

}  // namespace
}  // namespace tirva
