/*
 * Runs the profile page in a real QML window against the devstack and checks what the user sees
 * together with what is stored. A test seeds the user's row and templates first, because the page
 * reads them as it loads, then opens the page and acts by emitting item signals or setting texts.
 * Results are read from toasts, item properties, table rows and request counts. Saves run
 * asynchronously, so a check waits for a visible sign of the end before it looks at the rest.
 */
#include "tests/documentation/documentation_screen_fixture.h"

#include "app/documentation/findings_categories_screen_state.h"
#include "app/documentation/hosted_user.h"
#include "app/ui/screen_state.h"

#include "tests/support/log_capture.h"

#include <QFont>
#include <QTest>

using namespace std::chrono_literals;

namespace tirva {
namespace {

class ProfileScreenTest : public test::DocumentationScreenFixture {
protected:
  // Sends just the given columns plus the user's id. Call it before open(), since the page does
  // not read the row again by itself.
  void seedProfile(const Json& values) {
    Json row = values;
    row["user_id"] = account.id;
    seedRows("users", Json::array({row}));
  }
  // Writes through a repository of its own, past the list the page holds, so it belongs before
  // open().
  FindingsCategoryTemplate seedTemplate(const QString& category, const QString& templateText) {
    FindingsTemplateRepository repository(account.client);
    return test::runTask(repository.insertTemplate(category, {}, templateText));
  }
  // The profile page, loaded.
  void open() {
    show(QStringLiteral("/profile"));
    // The profile and the template list load independently. Waiting for the profile alone could
    // leave the table rows missing when a test looks for them.
    ASSERT_TRUE(test::waitUntil([&] {
      return !screenState()->property("isLoading").toBool() &&
             !documentation.findingsTemplates().loading();
    }));
  }
  // A fresh page reads the profile row again, which is how a change made behind the page becomes
  // visible. The page name is tested first, so that isLoading is read from the profile's state and
  // not from that of the page beneath.
  void reopen() {
    navigator.pop();
    navigator.push(QStringLiteral("/profile"));
    ASSERT_TRUE(test::waitUntil([&] {
      return page()->objectName() == "page:/profile" &&
             !screenState()->property("isLoading").toBool();
    }));
  }
  // Emits the box's signal with the key's index in the state's list, as a choice by hand would. An
  // unknown key gives -1 and stops here before any signal.
  void chooseSpecialty(const QString& key) {
    const int index = screenState()->property("specialties").toStringList().indexOf(key);
    ASSERT_GE(index, 0) << key.toStdString();
    QMetaObject::invokeMethod(item("specialtyBox"), "activated", Q_ARG(int, index));
  }
  // Gives JSON null when the account has no row. The table can hold rows of other users, so the id
  // decides.
  Json profileRow() {
    for (const Json& row : rows("users")) {
      if (row["user_id"] == account.id.toStdString()) return row;
    }
    return nullptr;
  }
  // Item names such as "editTemplate" repeat in each table row. Passing this item as the root
  // picks the right one, and since it is found by id, it is still found after the category
  // changes.
  QQuickItem* row(const FindingsCategoryTemplate& entry) { return item("templateRow:" + entry.id); }
  // Counts requests since the devstack began, including those of opening the page, so tests
  // compare it with a number taken just before the step of interest.
  int templateLoads() {
    return devstack.countRequests("GET", "/rest/v1/findings_categories_templates");
  }
  int categoryQueries() { return devstack.countRequests("GET", "/rest/v1/user_report_categories"); }
  // Key events and active focus need an active window. Tests that emit signals directly can do
  // without it.
  void showAndFocus() {
    window->show();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
};

TEST_F(ProfileScreenTest, SavingOnlyTheSpecialtySendsOnlyItAndTheNextCategoryLoadQueries) {
  seedProfile({{"username", "Dr. Weber"}, {"specialty", "hno"}});
  const FindingsCategoryTemplate ohren = seedTemplate("Ohren", "Trommelfell reizlos");
  test::runTask(categories.value());  // the shared holder and the category cache are filled
  open();
  EXPECT_EQ(text("nameField"), QStringLiteral("Dr. Weber"));
  EXPECT_EQ(item("specialtyBox")->property("displayText").toString(), QStringLiteral("HNO"));
  EXPECT_FALSE(enabled("saveProfile"));
  // Puts the row into edit mode so that the later check can show the specialty change ending it.
  click("editTemplate", row(ohren));
  ASSERT_TRUE(visible("editCategory", row(ohren)));

  // Another device renames the user meanwhile: a save of the specialty must not undo that.
  test::runTask(updateProfileRow(account.client, account.id, Json{{"username", "Dr. Weber-Roth"}}));
  // Both counts are taken after the page has loaded, so that the differences below belong to the
  // save alone.
  const int queriesBefore = categoryQueries();
  const int loadsBefore = templateLoads();
  screenshot("profile_row_in_edit_mode", 1);
  chooseSpecialty("augenheilkunde");
  ASSERT_TRUE(enabled("saveProfile"));
  click("saveProfile");
  ASSERT_TRUE(test::waitUntil([&] { return hasToast("success", "Profil aktualisiert"); }));

  // Had the save sent the name field as well, "Dr. Weber" would have overwritten the newer name.
  EXPECT_EQ(profileRow()["username"], "Dr. Weber-Roth");
  EXPECT_EQ(profileRow()["specialty"], "augenheilkunde");
  EXPECT_FALSE(enabled("saveProfile"));
  // The row left edit mode and the list loaded again for the new specialty.
  ASSERT_TRUE(test::waitUntil([&] { return templateLoads() == loadsBefore + 1; }));
  ASSERT_TRUE(test::waitUntil([&] { return !documentation.findingsTemplates().loading(); }));
  EXPECT_FALSE(visible("editCategory", row(ohren)));
  // The category cache is gone and the shared holder is stale: both query again.
  EXPECT_FALSE(CategoryConfigurationService::cachedCategories().has_value());
  test::runTask(categories.value());
  // One more query shows that both layers were dropped: a holder still thought fresh, or a cache
  // still filled, would have answered without one.
  EXPECT_EQ(categoryQueries(), queriesBefore + 1);
}

TEST_F(ProfileScreenTest, TheNameFieldHasTheFocusAndEnterSavesOnlyTheTrimmedName) {
  seedProfile({{"username", "Dr. Weber"}, {"specialty", "hno"}});
  open();
  showAndFocus();
  ASSERT_TRUE(test::waitUntil([&] { return item("nameField")->hasActiveFocus(); }));

  type("nameField", "  Dr. Weber ");  // equal after trimming: nothing to save
  EXPECT_FALSE(enabled("saveProfile"));
  // Changes the specialty behind the page's back, so that the save below would reveal itself if it
  // sent the old "hno" along with the name.
  test::runTask(updateProfileRow(account.client, account.id, Json{{"specialty", "osteopathie"}}));
  type("nameField", "  Dr. Anna Weber ");
  EXPECT_TRUE(enabled("saveProfile"));
  // Starts capturing just before the save, whose log line is checked below.
  test::LogCapture log;
  // The key goes to the window and reaches the name field through its focus, so no click on the
  // save button is involved.
  QTest::keyClick(window.get(), Qt::Key_Return);
  ASSERT_TRUE(test::waitUntil([&] { return hasToast("success", "Profil aktualisiert"); }));

  EXPECT_EQ(profileRow()["username"], "Dr. Anna Weber");
  EXPECT_EQ(profileRow()["specialty"], "osteopathie");
  EXPECT_FALSE(enabled("saveProfile"));
  // The name is the user's own: it stays out of the log.
  EXPECT_TRUE(log.contains("_saveUserInfo - Updates: {\"username\":\"[redacted]\"}"));
  EXPECT_FALSE(log.contains("Anna"));
}

// A null specialty selects "hno_praxis" among the six known entries. An unknown key such as
// "zahnmedizin" is appended as a seventh and shown as the key itself, so the stored value is not
// lost from the selection.
TEST_F(ProfileScreenTest, TheStoredSpecialtyIsSelectedAndAnUnknownOneIsAddedByItsKey) {
  struct Case {
    Json stored;
    const char* selected;
    const char* shown;
    int entries;
  };
  const Case cases[] = {
      {nullptr, "hno_praxis", "HNO-Praxis", 6},
      {"hno", "hno", "HNO", 6},
      {"zahnmedizin", "zahnmedizin", "zahnmedizin", 7},
  };
  seedProfile({{"username", "Dr. Weber"}});
  open();
  for (const Case& c : cases) {
    test::runTask(updateProfileRow(account.client, account.id, Json{{"specialty", c.stored}}));
    reopen();
    EXPECT_EQ(screenState()->property("selectedSpecialty").toString(), c.selected);
    EXPECT_EQ(item("specialtyBox")->property("displayText").toString(), c.shown);
    EXPECT_EQ(screenState()->property("specialties").toStringList().size(), c.entries);
    // The known entries end with "osteopathie"; with seven entries the last one has to be the
    // added key.
    EXPECT_EQ(screenState()->property("specialties").toStringList().last(),
              c.entries == 7 ? c.selected : "osteopathie");
    EXPECT_FALSE(enabled("saveProfile")) << "nothing changed yet";
  }
}

// An update that matches no row must count as a failure and not as a save that changed nothing.
TEST_F(ProfileScreenTest, WithoutAProfileRowLoadingAndSavingReportTheirFailures) {
  removeProfileRow();
  open();
  // The message text comes from the underlying error, so the test asks only that there is one.
  EXPECT_TRUE(std::any_of(toasts.begin(), toasts.end(), [](const test::ShownToast& toast) {
    return toast.kind == "error" && toast.title == "Fehler beim Laden der Benutzerdaten" &&
           !toast.text.isEmpty();
  }));
  EXPECT_TRUE(text("nameField").isEmpty());
  EXPECT_TRUE(screenState()->property("selectedSpecialty").toString().isEmpty());

  type("nameField", "Dr. Neu");
  click("saveProfile");
  // Loading has already shown one toast, so the second one belongs to the save. Waiting for
  // isSaving as well makes sure the button's state below is final.
  ASSERT_TRUE(test::waitUntil(
      [&] { return !screenState()->property("isSaving").toBool() && toasts.size() == 2; }));
  EXPECT_EQ(toasts.last().kind, QStringLiteral("error"));
  EXPECT_EQ(toasts.last().title, "Fehler beim Speichern des Profils");
  EXPECT_FALSE(toasts.last().text.isEmpty());
  EXPECT_FALSE(hasToast("success", "Profil aktualisiert"));
  EXPECT_TRUE(enabled("saveProfile"));  // the typed name is still there to save again
}

TEST_F(ProfileScreenTest, AddingEditingAndDeletingTemplatesInTheTable) {
  seedProfile({{"username", "Dr. Weber"}, {"specialty", "hno"}});
  open();
  EXPECT_TRUE(visible("templatesEmpty"));
  screenshot("profile_no_templates", 1);
  click("newCategoryButton");
  EXPECT_FALSE(visible("newCategoryButton"));
  // Both fields are still empty here, which brings the warning instead of a save.
  click("addTemplate");
  EXPECT_TRUE(hasToast("warning", "Unvollständig", "Bitte füllen Sie beide Felder aus"));

  screenshot("profile_new_row", 1);
  type("newCategoryField", " Ohren ");
  type("newLabelField", "   ");
  // Sets the text on the inner input item of the multi-line field directly.
  item("newTemplateField:input")->setProperty("text", "Trommelfell reizlos");
  click("addTemplate");
  ASSERT_TRUE(test::waitUntil([&] { return !rows("findings_categories_templates").empty(); }));
  const Json stored = rows("findings_categories_templates")[0];
  EXPECT_EQ(stored["category"], "Ohren");
  EXPECT_TRUE(stored["display_label"].is_null());
  // The row is in the table before the answer has reached the page, so the closing of the editor
  // needs a wait of its own.
  ASSERT_TRUE(test::waitUntil([&] { return !visible("newTemplateRow"); }));
  EXPECT_TRUE(text("newCategoryField").isEmpty());  // the editor forgot its inputs

  // This is a copy and keeps the category "Ohren" through the edits below; its id is what finds
  // the row from here on.
  const FindingsCategoryTemplate ohren = documentation.findingsTemplates().current()->front();
  // Without a label of its own the row shows the category in its place, in italics to mark it as a
  // substitute.
  QQuickItem* label = item("label", row(ohren));
  EXPECT_EQ(label->property("text").toString(), QStringLiteral("Ohren"));
  EXPECT_TRUE(label->property("font").value<QFont>().italic());
  screenshot("profile_templates", 1);

  // A cleared category is stored as it is.
  click("editTemplate", row(ohren));
  // Editing accepts an empty category, unlike adding, which asks for both fields.
  type("editCategory", "", row(ohren));
  click("saveTemplate", row(ohren));
  ASSERT_TRUE(test::waitUntil([&] { return !visible("editCategory", row(ohren)); }));
  EXPECT_EQ(rows("findings_categories_templates")[0]["category"], "");

  // Deleting asks first; cancelling changes nothing.
  click("deleteTemplate", row(ohren));
  ASSERT_TRUE(test::waitUntil([&] { return dialogOpen("deleteTemplateDialog"); }));
  screenshot("profile_delete_dialog", 1);
  // The dialog's buttons hang in the window's overlay, outside the page's tree, so a plain click()
  // would not find them.
  clickInWindow("deleteTemplateCancel");
  ASSERT_TRUE(test::waitUntil([&] { return !dialogOpen("deleteTemplateDialog"); }));
  EXPECT_EQ(rows("findings_categories_templates").size(), 1u);
  click("deleteTemplate", row(ohren));
  ASSERT_TRUE(test::waitUntil([&] { return dialogOpen("deleteTemplateDialog"); }));
  clickInWindow("deleteTemplateConfirm");
  // The toast names the category as it is now stored, which is empty, hence the two quotes with
  // nothing between them.
  ASSERT_TRUE(test::waitUntil(
      [&] { return hasToast("success", "Gelöscht", "Kategorie \"\" wurde gelöscht"); }));
  EXPECT_TRUE(rows("findings_categories_templates").empty());
  EXPECT_TRUE(visible("templatesEmpty"));
}

// The profile leaves the stack while a new template is stored: the row is stored, and the
// section, which lives until its page goes, is no longer busy.
TEST_F(ProfileScreenTest, ATemplateStoredAfterThePageLeftEndsTheAddsBusyMark) {
  seedProfile({{"username", "Dr. Weber"}, {"specialty", "hno"}});
  open();
  // Fetched before the state is disposed, because the section is read again afterwards.
  QObject* findings = screenState()->property("findings").value<QObject*>();
  // The delay of 300 ms keeps the insert under way while the state is disposed below.
  devstack.control("POST", "/faults",
                   Json{{"method", "POST"},
                        {"path", "/rest/v1/findings_categories_templates"},
                        {"latency_ms", 300},
                        {"times", 1}});
  click("newCategoryButton");
  type("newCategoryField", "Ohren");
  item("newTemplateField:input")->setProperty("text", "Trommelfell reizlos");
  click("addTemplate");
  ASSERT_TRUE(findings->property("addBusy").toBool());

  // Disposes the state directly instead of popping the page: a pop could destroy the section, and
  // the busy mark could no longer be read.
  qobject_cast<ScreenState*>(screenState())->dispose();
  ASSERT_TRUE(test::waitUntil([&] { return !rows("findings_categories_templates").empty(); }));
  // Needs its own wait, since the row can be stored before the client has handled the answer.
  EXPECT_TRUE(test::waitUntil([&] { return !findings->property("addBusy").toBool(); }));
}

TEST_F(ProfileScreenTest, SavingARowThatWasDeletedElsewhereReloadsTheListAndWarns) {
  seedProfile({{"username", "Dr. Weber"}, {"specialty", "hno"}});
  const FindingsCategoryTemplate ohren = seedTemplate("Ohren", "Trommelfell reizlos");
  const FindingsCategoryTemplate nase = seedTemplate("Nase", "frei");
  open();
  click("editTemplate", row(ohren));
  // The second row is in edit mode without being saved; it shows later that the reload closes
  // editors beyond the one that failed.
  click("editTemplate", row(nase));
  FindingsTemplateRepository elsewhere(account.client);
  // The page's list does not learn of this delete and goes on showing the row.
  test::runTask(elsewhere.deleteTemplate(ohren.id));
  const int loadsBefore = templateLoads();

  type("editCategory", "Ohr", row(ohren));
  click("saveTemplate", row(ohren));
  // The update finds no row to change, and the page treats that as a replaced list: a warning and
  // a reload instead of an error.
  ASSERT_TRUE(test::waitUntil([&] {
    return hasToast("warning", "Kategorie wurde ersetzt",
                    "Diese Kategorie wurde inzwischen ersetzt - die Liste wurde neu geladen. Bitte "
                    "die Änderung erneut vornehmen.");
  }));
  ASSERT_TRUE(test::waitUntil([&] { return !documentation.findingsTemplates().loading(); }));
  // Exactly one reload, so the warning path does not load the list twice.
  EXPECT_EQ(templateLoads(), loadsBefore + 1);
  EXPECT_EQ(documentation.findingsTemplates().current()->size(), 1);
  EXPECT_FALSE(visible("editCategory", row(nase)));  // every row left edit mode
  EXPECT_FALSE(std::any_of(toasts.begin(), toasts.end(),
                           [](const test::ShownToast& toast) { return toast.kind == "error"; }));
}

// Contrast to the deleted row above: a server error says nothing about the row being gone, so
// there is no reload and the typed text stays for another attempt.
TEST_F(ProfileScreenTest, OtherSaveFailuresKeepTheRowInEditModeWithItsTexts) {
  seedProfile({{"username", "Dr. Weber"}, {"specialty", "hno"}});
  const FindingsCategoryTemplate ohren = seedTemplate("Ohren", "Trommelfell reizlos");
  open();
  click("editTemplate", row(ohren));
  type("editCategory", "Ohr beidseits", row(ohren));
  devstack.failRequests("PATCH", "/rest/v1/findings_categories_templates", 503,
                        Json{{"message", "überlastet"}}, 1);
  click("saveTemplate", row(ohren));
  ASSERT_TRUE(test::waitUntil([&] { return !toasts.isEmpty(); }));
  EXPECT_EQ(toasts.last().kind, QStringLiteral("error"));
  EXPECT_TRUE(toasts.last().title.startsWith(QStringLiteral("Fehler beim Speichern: ")))
      << testing::PrintToString(toasts.last());
  EXPECT_TRUE(visible("editCategory", row(ohren)));
  EXPECT_EQ(text("editCategory", row(ohren)), QStringLiteral("Ohr beidseits"));
  EXPECT_TRUE(visible("saveTemplate", row(ohren)));  // saving mark cleared
  // The held list keeps the stored name, although the editor still shows the one that failed to
  // save.
  EXPECT_EQ(documentation.findingsTemplates().current()->front().category, QStringLiteral("Ohren"));
}

TEST_F(ProfileScreenTest, AChosenStyleIsStoredAndAFailedOneGoesBackWithTheRedBar) {
  seedProfile({{"username", "Dr. Weber"}, {"output_mode", "prosaic"}});
  open();
  // The writing styles load apart from the profile, and open() does not wait for them.
  ASSERT_TRUE(test::waitUntil([&] { return documentation.outputMode().hasLoaded(); }));
  // The recommendation without a stored style follows the history's.
  EXPECT_TRUE(item("style:anamnese:prosaic")->property("checked").toBool());
  EXPECT_TRUE(item("style:empfehlung:prosaic")->property("checked").toBool());

  click("style:empfehlung:short");
  ASSERT_TRUE(test::waitUntil([&] { return !documentation.outputMode().isSaving(); }));
  EXPECT_EQ(profileRow()["output_mode_recommendation"], "short");
  EXPECT_TRUE(item("style:empfehlung:short")->property("checked").toBool());
  // Taken after the first save has ended, so a further PATCH could only come from the repeated
  // click.
  const int writes = devstack.countRequests("PATCH", "/rest/v1/users");
  click("style:empfehlung:short");  // already chosen: nothing is written
  EXPECT_EQ(devstack.countRequests("PATCH", "/rest/v1/users"), writes);

  devstack.failRequests("PATCH", "/rest/v1/users", 500, Json{{"message", "kaputt"}}, 1);
  click("style:anamnese:short");
  EXPECT_TRUE(item("style:anamnese:short")->property("checked").toBool());  // shown at once
  // The bar marks the end of the failed save. From then on the earlier style must be checked again
  // and the stored one unchanged.
  ASSERT_TRUE(test::waitUntil([&] { return visible("messageBar"); }));
  EXPECT_EQ(text("messageBarText"), QStringLiteral("Schreibstil konnte nicht gespeichert werden"));
  EXPECT_TRUE(item("style:anamnese:prosaic")->property("checked").toBool());
  EXPECT_EQ(profileRow()["output_mode"], "prosaic");
  screenshot("profile_style_error");
  // The bar lasts 4000 ms on the manual clock: still visible at 3999, gone one millisecond later.
  // That clock moves only when advanced, so the real time spent on waiting and on the picture does
  // not count.
  clock.advance(3999ms);
  EXPECT_TRUE(visible("messageBar"));
  clock.advance(1ms);
  EXPECT_FALSE(visible("messageBar"));
}

}  // namespace
}  // namespace tirva
