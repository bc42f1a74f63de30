/*
 * Drives the editor dialog for templates from opening to the stored row. Each test builds an
 * editor state from a form, and from a template when editing, loads the dialog on top of it,
 * changes fields through QML or the state, and then reads the table on the devstack. The closed
 * signal tells how the dialog ended: with the stored name after a save, with an empty one
 * otherwise. Requests can be failed or delayed on the devstack to test what happens while a save
 * is under way.
 */
#include "app/codes/quick_template_code_list.h"
#include "app/templates/quick_template_editor_state.h"
#include "app/templates/quick_template_repository.h"

#include "tests/support/qt_printers.h"
#include "tests/templates/qml_fixture.h"
#include "tests/templates/template_fixture.h"

using namespace std::chrono_literals;

namespace tirva::test {
namespace {

// The editor dialog over the devstack, shown as the panel shows it.
class QuickTemplateEditorTest : public TemplateFixture {
protected:
  // These categories decide which fields the editor shows. "rezept" is left out on purpose of the
  // tests for hidden fields, and "nachsorge" is a category of the user's own, stored under
  // custom_fields.
  void SetUp() override {
    ASSERT_TRUE(devstack.isRunning());
    seedCategories({"history", "findings", "icd", "nachsorge"});
  }

  // Without a second argument the editor makes a new template; with one it updates that row. The
  // fields are loaded to the end before the QML is, so the dialog finds them complete when it is
  // built.
  void open(std::shared_ptr<const PatientFormData> data, std::optional<QuickTemplate> edited = {}) {
    editor = std::make_unique<QuickTemplateEditorState>(
        QuickTemplateEditorState::Services{repository, categories, qml.language()}, std::move(data),
        std::move(edited));
    QObject::connect(editor.get(), &QuickTemplateEditorState::closed,
                     [this](const QString& name) { closedWith = name; });
    runTask(QuickTemplateEditorState::loadFields(editor.get()));
    qml.load(R"(
      import QtQuick
      import QtQuick.Controls
      import Tirva.Templates
      ApplicationWindow {
          id: root
          required property var editorState
          width: 1000; height: 760; visible: true
          QuickTemplateEditorDialog { editorState: root.editorState }
      })",
             {{QStringLiteral("editorState"), QVariant::fromValue<QObject*>(editor.get())}});
    // Looked up once: a dialog that is missing here lets the wait run out and fails the test.
    QObject* dialog = qml.window()->findChild<QObject*>(QStringLiteral("quickTemplateEditor"));
    ASSERT_TRUE(waitUntil([&] { return dialog && dialog->property("opened").toBool(); }));
  }
  // Each value stands for a different outcome of a save: the transcript is left out, history is
  // taken over, rezept is blanked because it is hidden, and icd fills a code list with one row.
  std::shared_ptr<const PatientFormData> current() {
    PatientFormData form;
    form.transcript = QStringLiteral("Arzt: Guten Tag.");
    form.history = QStringLiteral("Seit drei Tagen **Halsschmerzen**");
    form.rezept = QStringLiteral("Amoxicillin");  // the user has no category for it
    form.icd = QStringLiteral(R"([{"code":"J03.9","description":"Tonsillitis"}])");
    return std::make_shared<const PatientFormData>(form);
  }
  // Reads the table through the devstack's control interface and not through the repository, so a
  // test sees what was really written.
  Json storedRows() {
    return devstack.control("GET", QStringLiteral("/rows?table=user_schnellvorlagen"));
  }
  // Null when the editor has no ICD list; the tests that use it open a form with an ICD code.
  QuickTemplateCodeList* icdList() const {
    for (QObject* list : editor->codeLists()) {
      if (list->objectName() == QLatin1String("icd"))
        return qobject_cast<QuickTemplateCodeList*>(list);
    }
    return nullptr;
  }

  QuickTemplateRepository repository{account.client};
  std::unique_ptr<QuickTemplateEditorState> editor;
  // Unset while the dialog is open. An empty string means closed without a save, so the two cases
  // stay apart.
  std::optional<QString> closedWith;
  // Goes first: the dialog goes before the state it shows.
  QmlWindow qml{preferences};
};

TEST_F(QuickTemplateEditorTest, ATemplateFromTheCurrentDocumentationTakesWhatTheEditorShows) {
  open(current());
  EXPECT_EQ(qml.text(QStringLiteral("editorTitle")),
            QStringLiteral("Vorlage aus aktuellem Zustand erstellen"));
  EXPECT_EQ(qml.text(QStringLiteral("field:historyArea")),
            QStringLiteral("Seit drei Tagen **Halsschmerzen**"));
  EXPECT_EQ(icdList()->rows()->count(), 1);

  // A name of blanks saves nothing; the stored name is trimmed.
  EXPECT_FALSE(qml.enabled(QStringLiteral("editorSave")));
  qml.type(QStringLiteral("templateNameInput"), QStringLiteral("   "));
  EXPECT_FALSE(qml.enabled(QStringLiteral("editorSave")));
  qml.type(QStringLiteral("templateNameInput"), QStringLiteral("  Tonsillitis "));
  EXPECT_TRUE(qml.enabled(QStringLiteral("editorSave")));

  // Findings is changed in the QML field and nachsorge directly in the state, so both ways into
  // the saved data are covered.
  qml.item(QStringLiteral("field:findingsArea"))->forceActiveFocus();
  qml.item(QStringLiteral("field:findingsArea"))->setProperty("text", QStringLiteral("[[Befund]]"));
  editor->setFieldText(QStringLiteral("nachsorge"), QStringLiteral("  Kontrolle in [[Wochen]]  "));
  qml.click(QStringLiteral("addEntry"));
  // Has to hold before row 1 is written: the form brought row 0, and the button added this one.
  ASSERT_EQ(icdList()->rows()->count(), 2);
  // Only the code is set, so the entry is stored with an empty description.
  icdList()->rows()->setData(icdList()->rows()->index(1), QStringLiteral("J35.0"),
                             CodeEntryRows::CodeRole);
  qml.screenshot(QStringLiteral("quick_template_editor"));
  qml.click(QStringLiteral("editorSave"));
  ASSERT_TRUE(waitUntil([&] { return closedWith.has_value(); }));
  EXPECT_EQ(*closedWith, QStringLiteral("Tonsillitis"));

  const Json rows = storedRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("name"), "Tonsillitis");
  const Json data = rows[0].at("data");
  EXPECT_EQ(data.at("history"), "Seit drei Tagen **Halsschmerzen**");
  EXPECT_EQ(data.at("findings"), "[[Befund]]");
  EXPECT_EQ(data.at("rezept"), "");  // not shown: a new template keeps nothing of it
  // The list is stored as JSON text within a string, not as an array, so spacing and key order are
  // part of the comparison.
  EXPECT_EQ(data.at("icd"),
            R"([{"code":"J03.9","description":"Tonsillitis"},{"code":"J35.0","description":""}])");
  // The outer blanks typed above are gone.
  EXPECT_EQ(data.at("custom_fields"), (Json{{"nachsorge", "Kontrolle in [[Wochen]]"}}));
  // The key is missing altogether, unlike rezept, which is stored as an empty text.
  EXPECT_FALSE(data.contains("transcript"));
}

TEST_F(QuickTemplateEditorTest, EditingKeepsTheTextsOfFieldsItDoesNotShow) {
  const QuickTemplate edited = quickTemplate(
      QStringLiteral("t1"), QStringLiteral("Alt"),
      {{"history", "alt"}, {"rezept", "Amoxicillin"}, {"custom_fields", {{"nachsorge", "weg"}}}});
  // The row must exist under the same id and belong to the signed-in account, because saving an
  // edited template updates it and does not insert a new one.
  Json row{{"id", "t1"},
           {"user_id", account.id},
           {"name", "Alt"},
           {"data", templateDataOf(*edited.data)}};
  devstack.control("POST", "/rows",
                   Json{{"table", "user_schnellvorlagen"}, {"rows", Json::array({row})}});
  open(edited.data, edited);
  EXPECT_EQ(qml.text(QStringLiteral("editorTitle")), QStringLiteral("Vorlage bearbeiten"));
  EXPECT_EQ(qml.text(QStringLiteral("templateNameInput")), QStringLiteral("Alt"));
  editor->setFieldText(QStringLiteral("history"), QString());
  // A text of blanks counts as empty. A custom field that is empty loses its key, so custom_fields
  // ends as {}, while the built-in history keeps its key with "".
  editor->setFieldText(QStringLiteral("nachsorge"), QStringLiteral("   "));
  qml.click(QStringLiteral("editorSave"));
  ASSERT_TRUE(waitUntil([&] { return closedWith.has_value(); }));
  const Json data = storedRows()[0].at("data");
  EXPECT_EQ(data.at("history"), "");  // emptied in the editor
  // Hidden from the user, so editing must carry it over from the opened template; a new template
  // would store "" here.
  EXPECT_EQ(data.at("rezept"), "Amoxicillin");
  EXPECT_EQ(data.at("custom_fields"), Json::object());
}

TEST_F(QuickTemplateEditorTest, AnEmptyFormStartsANewTemplate) {
  // The title depends on what the editor starts from: an empty form, a filled form or an existing
  // template each has its own.
  open(PatientFormData::empty());
  EXPECT_EQ(qml.text(QStringLiteral("editorTitle")), QStringLiteral("Neue Vorlage erstellen"));
  QQuickItem* name = qml.item(QStringLiteral("templateNameInput"));
  // Nothing in the test sets the focus; the dialog has to give it to the name field itself.
  EXPECT_TRUE(waitUntil([&] { return name->hasActiveFocus(); }));
  // Escape closes without saving.
  QTest::keyClick(qml.window(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return closedWith.has_value(); }));
  EXPECT_EQ(*closedWith, QString());
  EXPECT_TRUE(storedRows().empty());
  EXPECT_TRUE(qml.glyphs().isEmpty()) << qml.glyphs().join(u'\n').toStdString();
}

TEST_F(QuickTemplateEditorTest, AFailedSaveKeepsEverythingAndCanBeTriedAgain) {
  open(current());
  qml.type(QStringLiteral("templateNameInput"), QStringLiteral("Tonsillitis"));
  // The last argument limits the fault to one request, so the second click on save gets through.
  devstack.failRequests("POST", "/rest/v1/user_schnellvorlagen", 500,
                        Json{{"message", "Datenbank nicht erreichbar"}}, 1);
  qml.click(QStringLiteral("editorSave"));
  ASSERT_TRUE(waitUntil([&] { return !editor->errorText().isEmpty(); }));
  EXPECT_TRUE(qml.text(QStringLiteral("editorError"))
                  .startsWith(QStringLiteral("Fehler beim Speichern: ")));
  EXPECT_FALSE(closedWith.has_value());
  // The button must be usable again after the failure, or there would be no second try.
  EXPECT_TRUE(qml.enabled(QStringLiteral("editorSave")));

  qml.click(QStringLiteral("editorSave"));
  ASSERT_TRUE(waitUntil([&] { return closedWith.has_value(); }));
  // One row, not two: the failed attempt left nothing behind.
  EXPECT_EQ(storedRows().size(), 1u);
}

TEST_F(QuickTemplateEditorTest, ClosingWhileSavingClosesWithoutANameAndTheWriteStillLands) {
  open(current());
  qml.type(QStringLiteral("templateNameInput"), QStringLiteral("Tonsillitis"));
  // A delay of 300 ms on the one write keeps the save under way long enough to close the dialog in
  // between.
  devstack.control("POST", "/faults",
                   Json{{"method", "POST"},
                        {"path", "/rest/v1/user_schnellvorlagen"},
                        {"latency_ms", 300},
                        {"times", 1}});
  qml.click(QStringLiteral("editorSave"));
  // True right after the click, so the save has begun before any wait.
  EXPECT_TRUE(editor->saving());
  EXPECT_FALSE(qml.enabled(QStringLiteral("editorCancel")));
  // Cancel is locked during a save, but the close button still works.
  qml.click(QStringLiteral("editorClose"));
  ASSERT_TRUE(waitUntil([&] { return closedWith.has_value(); }));
  // The name is empty even though the write will succeed, since the result was not waited for.
  EXPECT_EQ(*closedWith, QString());
  // Closing does not call the request back, so the row turns up after the delay.
  ASSERT_TRUE(waitUntil([&] { return storedRows().size() == 1u; }));
}

}  // namespace
}  // namespace tirva::test
