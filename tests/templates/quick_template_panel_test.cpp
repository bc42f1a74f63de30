/*
 * Runs the template bar as a user would, over seeded templates and the form and session of an open
 * consultation. Templates have to be seeded before show(), which loads the QML, picks up the
 * panel's state object and waits until the list has arrived. After that the tests act on chips,
 * the search field, the menu and the question dialog, and check the form's fields, the message bar
 * or the requests that were sent. Much of this finishes later than the click that starts it, so
 * results are mostly waited for and not read at once.
 */
#include "app/documentation/message_bar_state.h"
#include "app/shell/navigator.h"
#include "app/shell/screen_services.h"
#include "app/templates/quick_template_panel_state.h"
#include "app/templates/template_services.h"

#include "tests/support/qt_printers.h"
#include "tests/templates/qml_fixture.h"
#include "tests/templates/template_fixture.h"

using namespace std::chrono_literals;

namespace tirva::test {
namespace {

using devstack::FillAnswer;

// The panel as the consultation screen embeds it, over the devstack's templates and the
// consultation's form and session.
class QuickTemplatePanelTest : public TemplateFixture {
protected:
  void SetUp() override {
    ASSERT_TRUE(devstack.isRunning());
    seedCategories({"history", "findings", "therapy", "nachsorge"});
    // Registered before show() hands the services to the panel, which takes its state from them.
    services.addStateFactories(templateScreenStates(templates));
    navigator.push(QStringLiteral("/home"));
    navigator.push(QStringLiteral("/conversation"));
  }

  // Completes short rows with owner, creation time and data, so a test writes only what it is
  // about. Call it before show(), or the panel's first load misses the rows.
  void seedTemplates(const Json& rows) {
    Json owned = Json::array();
    // Raised before it is used: the first row is dated 11:59, the second 11:58, and a list sorted
    // newest first keeps that order.
    int minute = 0;
    for (Json row : rows) {
      row["user_id"] = account.id;
      // Older the later they come, so the list reads in the given order.
      row["created_at"] = QDateTime(QDate(2026, 3, 1), QTime(12, 0))
                              .addSecs(-60 * ++minute)
                              .toString(Qt::ISODate)
                              .toStdString();
      // Tests that care only about names leave the data out.
      if (!row.contains("data")) row["data"] = Json::object();
      owned.push_back(row);
    }
    devstack.control("POST", "/rows", Json{{"table", "user_schnellvorlagen"}, {"rows", owned}});
  }
  // The panel gets the window's width less 24, so 976 for the default of 1000. The root object
  // counts the recategorize signals so that a test can read them.
  void show(int width = 1000) {
    qml.load(QStringLiteral(R"(
      import QtQuick
      import QtQuick.Controls
      import Tirva.Templates
      ApplicationWindow {
          id: root
          required property var services
          property int recategorized: 0
          width: %1; height: 560; visible: true
          QuickTemplatePanel {
              objectName: "panel"
              x: 12; y: 12; width: parent.width - 24
              services: root.services
              canRecategorize: true
              onRecategorize: root.recategorized++
          }
      })")
                 .arg(width)
                 .toUtf8(),
             {{QStringLiteral("services"), QVariant::fromValue<QObject*>(&services)}});
    panel = qml.item(QStringLiteral("panel"));
    // The state belongs to the panel's side; the fixture only borrows the pointer.
    state = qobject_cast<QuickTemplatePanelState*>(panel->property("panelState").value<QObject*>());
    ASSERT_TRUE(state);
    // Before the list has arrived the bar would look like that of a user without templates.
    ASSERT_TRUE(waitUntil([&] { return !state->loading(); }));
    QCoreApplication::processEvents();
  }
  // The chips the bar shows, in order.
  QStringList chips() {
    // Lets pending layout work finish, or a chip's visibility could still be that of the former
    // state.
    QCoreApplication::processEvents();
    QStringList shown;
    const QVariantList all = state->chips();
    for (const QVariant& chip : all) {
      const QString name = chip.toMap().value(QStringLiteral("name")).toString();
      // The state may list more chips than the bar has room for, so only names with a visible item
      // count.
      QQuickItem* item = findWindowItem(qml.window(), QStringLiteral("chip:") + name);
      if (item && item->isVisible()) shown.append(name);
    }
    return shown;
  }
  QString barText() const { return messageBar()->text(); }
  MessageBarState* messageBar() const {
    return qobject_cast<MessageBarState*>(state->property("messageBar").value<QObject*>());
  }
  // Looks the dialog up on each call, and one that is not found counts as closed. This makes it
  // usable as a wait condition.
  bool questionOpen() const {
    QObject* dialog = panel->findChild<QObject*>(QStringLiteral("templateQuestion"));
    return dialog && dialog->property("opened").toBool();
  }
  // Waits for the question first and for its closing last, so the next step of a test never meets
  // a dialog that is still open. A question that does not come fails here.
  void answer(bool confirmed) {
    ASSERT_TRUE(waitUntil([&] { return questionOpen(); }));
    qml.click(confirmed ? QStringLiteral("confirmAccept") : QStringLiteral("confirmCancel"));
    ASSERT_TRUE(waitUntil([&] { return !questionOpen(); }));
  }
  // Written with the system as source, not as typing of the doctor. Both texts must outlive
  // applying, taking back and emptying.
  void setTranscripts() {
    form.updateField(QStringLiteral("transcript"), QStringLiteral("Arzt: Guten Tag."),
                     FieldUpdateSource::system);
    form.updateField(QStringLiteral("temporaryTranscript"), QStringLiteral("Patient: Seit"),
                     FieldUpdateSource::system);
  }
  // Emits the chip's signal only. press() is for tests that need a real pointer event or the right
  // button.
  void clickChip(const QString& name) { qml.click(QStringLiteral("chip:") + name); }
  // A real pointer press in the middle of the item.
  void press(const QString& name, Qt::MouseButton button = Qt::LeftButton) {
    QQuickItem* target = qml.item(name);
    const QPointF middle = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(qml.window(), button, {}, middle.toPoint());
    QCoreApplication::processEvents();
  }

  Navigator navigator;
  std::unique_ptr<LanguageState> languageState = LanguageState::create(preferences, "de");
  ScreenServices services{navigator, *languageState};
  // Kept in a variable so that a test can replace it, for example with one that throws.
  std::function<OpenConsultation()> consultation = [this] {
    return OpenConsultation{form, session};
  };
  // Takes a lambda that calls the variable above each time, not a copy of its function, so a
  // replacement made after show() still counts.
  TemplateServices templates{{navigator, *languageState, clock, account.client, categories,
                              fillServices, [this] { return consultation(); }}};
  // Goes first: the panel and its state go before what they work with.
  QmlWindow qml{preferences};
  // Both pointers are null until show() has run and are not owned here.
  QQuickItem* panel = nullptr;
  QuickTemplatePanelState* state = nullptr;
};

TEST_F(QuickTemplatePanelTest, PreferredNamesComeFirstAndTheRestIsFoundBySearch) {
  // The four preferred names move to the front in a fixed order, so Cerumen, seeded first, comes
  // third. The other three names are only reached by the search, which is why its field must be
  // visible.
  seedTemplates({{{"id", "1"}, {"name", "Cerumen"}},
                 {{"id", "2"}, {"name", "nnh-op "}},
                 {{"id", "3"}, {"name", "Otitis"}},
                 {{"id", "4"}, {"name", "Allgemein"}},
                 {{"id", "5"}, {"name", "Epistaxis"}},
                 {{"id", "6"}, {"name", "Tinnitus"}},
                 {{"id", "7"}, {"name", "Schwindel"}}});
  show();
  // The match ignores case and the trailing blank, but the name is shown as it is stored.
  EXPECT_EQ(chips(), (QStringList{"nnh-op ", "Allgemein", "Cerumen", "Otitis"}));
  EXPECT_TRUE(qml.visible(QStringLiteral("templateSearch")));
  EXPECT_FALSE(qml.visible(QStringLiteral("createFirstTemplateButton")));

  qml.type(QStringLiteral("templateSearch"), QStringLiteral(" nnh"));
  // The match is already a chip, so the search covers the whole list and not only the templates
  // left over.
  const QVariantList options = state->searchOptions(QStringLiteral(" nnh"));
  ASSERT_EQ(options.size(), 1);
  QObject* popup = qml.item(QStringLiteral("templateSearch"))
                       ->findChild<QObject*>(QStringLiteral("templateSearchOptions"));
  ASSERT_TRUE(waitUntil([&] { return popup->property("opened").toBool(); }));
  EXPECT_TRUE(qml.has(QStringLiteral("option:nnh-op ")));
  // A query of blanks offers nothing here, whereas filterBySearchQuery returns the full list for
  // it.
  EXPECT_TRUE(state->searchOptions(QStringLiteral("   ")).isEmpty());
  qml.screenshot(QStringLiteral("quick_template_panel"));
  EXPECT_TRUE(qml.glyphs().isEmpty()) << qml.glyphs().join(u'\n').toStdString();

  qml.click(QStringLiteral("recategorizeButton"));
  // One click reaches the embedding screen as exactly one signal.
  EXPECT_EQ(qml.window()->property("recategorized").toInt(), 1);
}

TEST_F(QuickTemplatePanelTest, EnterInTheSearchFieldAppliesTheHighlightedTemplate) {
  // Only the last two names contain "cerumen", and their data differs, so the findings tell which
  // of them was applied.
  seedTemplates(
      {{{"id", "1"}, {"name", "NNH-OP"}},
       {{"id", "2"}, {"name", "Panendoskopie"}},
       {{"id", "3"}, {"name", "Allgemein"}},
       {{"id", "4"}, {"name", "Tympanoplastik"}},
       {{"id", "5"}, {"name", "Cerumen"}, {"data", {{"findings", "Cerumen obturans"}}}},
       {{"id", "6"}, {"name", "Cerumen beidseits"}, {"data", {{"findings", "beidseits"}}}}});
  show();
  QQuickItem* search = qml.item(QStringLiteral("templateSearch"));
  // Key events sent to the window go to the item with focus, so the field needs it before the
  // arrow key.
  search->forceActiveFocus();
  qml.type(QStringLiteral("templateSearch"), QStringLiteral("cerumen"));
  QTest::keyClick(qml.window(), Qt::Key_Down);
  QTest::keyClick(qml.window(), Qt::Key_Return);
  // The second match is applied: Down has moved the highlight on from the first.
  ASSERT_TRUE(waitUntil([&] { return field("findings") == QStringLiteral("beidseits"); }));
  // After the apply the field is empty and gives up the focus, ready for the next search.
  EXPECT_EQ(search->property("text").toString(), QString());
  EXPECT_FALSE(search->hasActiveFocus());
}

TEST_F(QuickTemplatePanelTest, ANarrowBarShowsFewerChipsAndTheSearchField) {
  seedTemplates({{{"id", "1"}, {"name", "NNH-OP"}},
                 {{"id", "2"}, {"name", "Panendoskopie"}},
                 {{"id", "3"}, {"name", "Allgemein"}},
                 {{"id", "4"}, {"name", "Tympanoplastik mit sehr langem Namen der Operation"}}});
  show(600);
  const QStringList shown = chips();
  // The exact number hangs on the font's metrics, so only its bounds are checked: at least one
  // chip, but not all four.
  EXPECT_GE(shown.size(), 1);
  EXPECT_LT(shown.size(), 4);
  EXPECT_EQ(shown.first(), QStringLiteral("NNH-OP"));
  EXPECT_TRUE(qml.visible(QStringLiteral("templateSearch")));
}

TEST_F(QuickTemplatePanelTest, WhenEveryTemplateIsAChipThereIsNoSearchField) {
  seedTemplates({{{"id", "1"}, {"name", "Allgemein"}},
                 {{"id", "2"}, {"name", "Tympanoplastik mit sehr langem Namen der Operation"}}});
  show();
  // Both fit and no other template is left, so a search would find nothing new.
  EXPECT_EQ(chips().size(), 2);
  EXPECT_FALSE(qml.visible(QStringLiteral("templateSearch")));
  // A long name is cut to the chip's width.
  EXPECT_LE(
      qml.item(QStringLiteral("chip:Tympanoplastik mit sehr langem Namen der Operation"))->width(),
      200);
}

TEST_F(QuickTemplatePanelTest, ApplyingAndTakingBackKeepsTheTranscripts) {
  // History has a gap for the server to fill and therapy has none, so the two show the plain apply
  // and the later fill apart.
  seedTemplates({{{"id", "a"},
                  {"name", "Allgemein"},
                  {"data", {{"history", "Seit [[Dauer]]"}, {"therapy", "Ibuprofen"}}}}});
  // Present before the apply to show that transcripts alone do not count as text that would be
  // overwritten.
  setTranscripts();
  show();
  clickChip(QStringLiteral("Allgemein"));
  ASSERT_TRUE(waitUntil([&] { return state->canRestore(); }));
  EXPECT_FALSE(questionOpen());  // nothing would be overwritten
  EXPECT_EQ(field("therapy"), QStringLiteral("Ibuprofen"));
  // Once the request is out the transcript may grow; taking back must then keep this newer text
  // and not the one from before the apply.
  ASSERT_TRUE(waitForFillRequest());

  form.updateField(QStringLiteral("transcript"), QStringLiteral("Arzt: Guten Tag. Patient: Hallo."),
                   FieldUpdateSource::system);
  // The devstack's answer puts [[=Dauer]] in the place of the open gap [[Dauer]].
  ASSERT_TRUE(waitUntil([&] { return field("history") == QStringLiteral("Seit [[=Dauer]]"); }));
  // The same button has two meanings: it takes the template back while canRestore() holds, and
  // otherwise empties the form.
  qml.click(QStringLiteral("clearFormButton"));
  // The server's fill changed the documentation since the apply: asked first.
  answer(true);
  ASSERT_TRUE(waitUntil([&] { return !state->canRestore(); }));
  EXPECT_EQ(field("history"), QString());
  EXPECT_EQ(field("therapy"), QString());
  // The transcript has its latest value, while the other fields are back to the empty state from
  // before the apply.
  EXPECT_EQ(field("transcript"), QStringLiteral("Arzt: Guten Tag. Patient: Hallo."));
  EXPECT_EQ(field("temporaryTranscript"), QStringLiteral("Patient: Seit"));
  EXPECT_EQ(barText(), QStringLiteral("Zustand vor der Vorlage wiederhergestellt."));
}

TEST_F(QuickTemplatePanelTest, TakingBackAsksBeforeItDropsWhatWasTypedSinceTheApply) {
  // The first apply gets an error for a fill it asks for, so no filled text can count as a change
  // before the first take back.
  fills.scriptNextAnswer(FillAnswer::withStatus(400));
  seedTemplates({{{"id", "a"}, {"name", "Allgemein"}, {"data", {{"history", "Anamnese"}}}}});
  show();
  clickChip(QStringLiteral("Allgemein"));
  ASSERT_TRUE(waitUntil([&] { return state->canRestore(); }));
  // Taken back at once while nothing changed: no question.
  qml.click(QStringLiteral("clearFormButton"));
  ASSERT_TRUE(waitUntil([&] { return !state->canRestore(); }));
  // Checked only after the restore has gone through, when a question would have had its chance to
  // open.
  EXPECT_FALSE(questionOpen());

  clickChip(QStringLiteral("Allgemein"));
  ASSERT_TRUE(waitUntil([&] { return state->canRestore(); }));
  // The template does not touch findings, yet text typed there is enough to bring the question,
  // because the restore would drop it.
  form.updateField(QStringLiteral("findings"), QStringLiteral("Rachen gerötet"),
                   FieldUpdateSource::doctorTyping);
  qml.click(QStringLiteral("clearFormButton"));
  answer(false);
  EXPECT_EQ(field("findings"), QStringLiteral("Rachen gerötet"));
  // Cancelling uses nothing up: the text stays and the template can still be taken back.
  EXPECT_TRUE(state->canRestore());
}

TEST_F(QuickTemplatePanelTest, ApplyingOverTextAsksWithTheTemplatesName) {
  seedTemplates({{{"id", "a"}, {"name", "Allgemein"}, {"data", {{"history", "Anamnese"}}}}});
  form.updateField(QStringLiteral("history"), QStringLiteral("Eigener Text"),
                   FieldUpdateSource::doctorTyping);
  show();
  // Uses a real press, so the chip must be visible and within reach of the pointer.
  press(QStringLiteral("chip:Allgemein"));
  ASSERT_TRUE(waitUntil([&] { return questionOpen(); }));
  // The name has to be in the message, so the user sees which template is about to replace the
  // text.
  EXPECT_TRUE(qml.text(QStringLiteral("confirmMessage")).contains(QStringLiteral("\"Allgemein\"")));
  answer(true);
  // The template's text replaces the user's; it is not added to it.
  ASSERT_TRUE(waitUntil([&] { return field("history") == QStringLiteral("Anamnese"); }));
}

TEST_F(QuickTemplatePanelTest, EmptyingAsksAndKeepsOnlyTheTranscripts) {
  show();
  // No template has been applied, so the button empties the form in this test.
  form.updateField(QStringLiteral("nachsorge"), QStringLiteral("Kontrolle"),
                   FieldUpdateSource::doctorTyping);
  qml.click(QStringLiteral("clearFormButton"));
  // Own categories alone are no documentation to delete.
  EXPECT_EQ(barText(), QStringLiteral("Keine Vorlagendaten zum Löschen vorhanden."));
  EXPECT_FALSE(questionOpen());

  setTranscripts();
  // A built-in field with text turns the same click into a question.
  form.updateField(QStringLiteral("findings"), QStringLiteral("Rachen gerötet"),
                   FieldUpdateSource::doctorTyping);
  qml.click(QStringLiteral("clearFormButton"));
  answer(true);
  ASSERT_TRUE(waitUntil([&] { return field("findings").isEmpty(); }));
  // The own category could not bring up the question by itself, but once confirmed it is emptied
  // with the rest.
  EXPECT_EQ(field("nachsorge"), QString());
  EXPECT_EQ(field("transcript"), QStringLiteral("Arzt: Guten Tag."));
  EXPECT_EQ(field("temporaryTranscript"), QStringLiteral("Patient: Seit"));
  EXPECT_EQ(barText(), QStringLiteral("Vorlagendaten gelöscht. Transkript bleibt erhalten."));
}

TEST_F(QuickTemplatePanelTest, DeletingATemplateAsksAndReloadsTheBar) {
  seedTemplates({{{"id", "a"}, {"name", "Allgemein"}}, {{"id", "b"}, {"name", "Cerumen"}}});
  show();
  // The menu opens on the right button, which the chip's clicked signal cannot stand for.
  press(QStringLiteral("chip:Cerumen"), Qt::RightButton);
  QObject* menu = panel->findChild<QObject*>(QStringLiteral("templateMenu"));
  ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool(); }));
  // The menu must be open by now, as its entry is looked up among the items of the window.
  QMetaObject::invokeMethod(qml.item(QStringLiteral("deleteTemplate")), "triggered");
  ASSERT_TRUE(waitUntil([&] { return questionOpen(); }));
  EXPECT_EQ(qml.text(QStringLiteral("confirmMessage")),
            QStringLiteral("Möchten Sie die Vorlage \"Cerumen\" wirklich löschen?"));
  answer(true);
  // The chip goes only after the delete request and the reload, so the bar is polled.
  ASSERT_TRUE(waitUntil([&] { return chips() == QStringList{"Allgemein"}; }));
  EXPECT_EQ(barText(), QStringLiteral("Vorlage \"Cerumen\" gelöscht."));

  devstack.failRequests("DELETE", "/rest/v1/user_schnellvorlagen", 500, Json::object(), 1);
  // Called on the state without the menu; the question comes all the same, so it belongs to the
  // action and not to the menu entry.
  state->confirmDeleteTemplate(QStringLiteral("a"));
  answer(true);
  // The bar still has the message of the first deletion, so the wait is for the new text and not
  // just for some text.
  ASSERT_TRUE(
      waitUntil([&] { return barText().startsWith(QStringLiteral("Fehler beim Löschen: ")); }));
  EXPECT_TRUE(messageBar()->isError());
  // The row is still stored, so its chip must stay.
  EXPECT_EQ(chips(), QStringList{"Allgemein"});
}

TEST_F(QuickTemplatePanelTest, ANewTemplateFromTheEditorJoinsTheBar) {
  // Nothing is seeded: an empty list brings the button for a first template.
  show();
  EXPECT_TRUE(qml.visible(QStringLiteral("createFirstTemplateButton")));
  qml.click(QStringLiteral("createFirstTemplateButton"));
  // The editor opens some time after the click, so its save button is waited for before typing.
  ASSERT_TRUE(waitUntil([&] { return qml.has(QStringLiteral("editorSave")); }));
  qml.type(QStringLiteral("templateNameInput"), QStringLiteral("Tympanoplastik"));
  qml.click(QStringLiteral("editorSave"));
  // No second show() is needed; the panel reloads its list when the editor closes with a name.
  ASSERT_TRUE(waitUntil([&] { return chips() == QStringList{"Tympanoplastik"}; }));
  EXPECT_EQ(barText(), QStringLiteral("Vorlage \"Tympanoplastik\" gespeichert."));
  // The panel lets go of the editor state once the dialog has closed.
  EXPECT_FALSE(state->editor());
}

TEST_F(QuickTemplatePanelTest, AFailedFillOffersARetryOnTheBar) {
  // Holds for one answer only, so the retry further down gets the normal one.
  fills.scriptNextAnswer(FillAnswer::withStatus(503));
  seedTemplates({{{"id", "a"}, {"name", "Allgemein"}, {"data", {{"history", "Seit [[Dauer]]"}}}}});
  show();
  clickChip(QStringLiteral("Allgemein"));
  // The action's text is empty unless the message offers something to do, so it serves as the sign
  // for the retry.
  ASSERT_TRUE(waitUntil([&] { return !messageBar()->actionText().isEmpty(); }));
  EXPECT_EQ(messageBar()->actionText(), QStringLiteral("Erneut versuchen"));
  qml.screenshot(QStringLiteral("quick_template_panel_retry"));
  qml.click(QStringLiteral("messageBarAction"));
  // The retry fills the gap in the template already applied; the chip is not clicked again.
  ASSERT_TRUE(waitUntil([&] { return field("history") == QStringLiteral("Seit [[=Dauer]]"); }));
  // The failed request and the retry. A third would mean that the app repeated one by itself.
  EXPECT_EQ(fills.requests().size(), 2u);
}

TEST_F(QuickTemplatePanelTest, AnApplyThatFailsShowsAnErrorBar) {
  seedTemplates({{{"id", "a"}, {"name", "Allgemein"}, {"data", {{"history", "x"}}}}});
  show();
  // Replaced after show() so that the panel loads normally and only the apply meets the exception.
  consultation = []() -> OpenConsultation { throw TirvaError(QStringLiteral("keine Sitzung")); };
  clickChip(QStringLiteral("Allgemein"));
  ASSERT_TRUE(waitUntil([&] { return !barText().isEmpty(); }));
  // The bar has a fixed sentence; the text of the exception does not reach the user.
  EXPECT_EQ(barText(), QStringLiteral("Die Schnellvorlage konnte nicht angewendet werden."));
  EXPECT_TRUE(messageBar()->isError());
}

}  // namespace
}  // namespace tirva::test
