// The consultation screen's sidebar in the shell's window, driven as a doctor would: the rail,
// live translation during the scripted consultation, the transcript's search and copy, and the
// no-audio dialog with the recording bar's indicator.
#include "tests/consultation/consultation_screen_fixture.h"

#include "app/codes/transcript_text.h"
#include "app/consultation/sidebar/consultation_sidebar_state.h"
#include "app/consultation/sidebar/live_translation_state.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace std::chrono_literals;

namespace tirva {
namespace {

using test::kSchmidt;
using test::runTask;
using test::waitUntil;
using test::waitUntilPlaced;
using ScriptedConsultation = devstack::ScriptedConsultation;

QString json(const Json& message) {
  return QString::fromUtf8(toJsonBytes(message));
}

// The scripted consultation held in Turkish: its translation comes with speaker labels.
devstack::ConnectionScript translatedConsultation() {
  devstack::ConnectionScript script = devstack::ConnectionScript::consultation();
  // The final part holds two labelled turns and the partial part one more, which makes the three
  // bubbles the test waits for, the last of them marked as partial.
  script.onFirstAudio.append(json({{"type", "translation_update"},
                                   {"final",
                                    "Speaker 1: Guten Tag, was führt Sie zu mir? Speaker 2: Seit "
                                    "drei Tagen habe ich Halsschmerzen."},
                                   {"partial", "Speaker 1: Dann schaue ich mir"},
                                   {"language", "tr"}}));
  return script;
}

class SidebarScreenTest : public test::ConsultationScreenFixture {
protected:
  // Asks the current page on each call, so it is usable once a test has opened one.
  LiveTranslationState& translation() { return state()->sidebar().translation(); }
  // False both for an item that is hidden and for one that does not exist, such as those of a
  // collapsed sidebar. Where the difference matters, the tests call find() themselves.
  bool visible(const QString& name) const {
    QQuickItem* found = find(name);
    return found && found->isVisible();
  }
  void stopRecording() {
    pressRecordButton();
    ASSERT_TRUE(
        runUntil([&] { return recording.recording().state().state == RecordingState::idle; }));
  }
};

TEST_F(SidebarScreenTest, ArmedTranslationShowsTheGermanBubblesAndTheViewSwitchIsReported) {
  const QString id = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  showHome();
  openConsultation(id);
  // Collapsed at first: the rail with its two buttons.
  EXPECT_TRUE(visible("sidebarExpand"));
  // find() rather than visible(): while the sidebar is collapsed its panel is not merely hidden
  // but has not been made.
  EXPECT_FALSE(find("transcriptSearch"));
  EXPECT_EQ(translation().armToolTip(),
            QStringLiteral("Übersetzung für die nächste Aufnahme aktivieren"));
  // Armed before the recording starts, as the choice applies to the next session and is fixed once
  // that runs.
  click("translationArmRail");
  EXPECT_TRUE(state()->ui().translationArmed());

  endpoint.scriptNextConnection(translatedConsultation());
  pressRecordButton();
  ASSERT_TRUE(runUntil([&] { return state()->mainRecording(); }));
  // The start opened the sidebar on the German view.
  EXPECT_FALSE(state()->ui().sidebarCollapsed());
  EXPECT_TRUE(item("viewGerman")->property("selected").toBool());
  EXPECT_EQ(endpoint.connections().back().patientId, id);
  // The choice is locked while the session runs.
  click("translationArm");
  // The click in between changed nothing; had it been taken, the translation would now be off.
  EXPECT_TRUE(state()->ui().translationArmed());
  EXPECT_EQ(translation().armToolTip(),
            QStringLiteral("Übersetzung aktiviert: Aufnahmen werden ins Deutsche übersetzt"));

  // Two finished turns and the one still being spoken.
  ASSERT_TRUE(runUntil([&] { return translation().bubbles().size() == 3; }));
  EXPECT_EQ(text("translationSourceLanguage"), QStringLiteral("Übersetzt aus: Türkisch"));
  const QVariantList bubbles = translation().bubbles();
  EXPECT_EQ(bubbles[0].toMap().value("speaker").toString(), QStringLiteral("Sprecher 1"));
  EXPECT_EQ(bubbles[1].toMap().value("text").toString(),
            QStringLiteral("Seit drei Tagen habe ich Halsschmerzen."));
  EXPECT_TRUE(bubbles[2].toMap().value("partial").toBool());
  // The fields are filled in the same session, so the translation does not displace the
  // documentation.
  ASSERT_TRUE(runUntil([&] { return fieldText("therapy") == ScriptedConsultation::kTherapy; }));
  EXPECT_TRUE(visible("testAudioIndicator"));
  test::saveScreenshot(window.get(), "consultation_sidebar_translation");

  click("viewOriginal");
  // One event in total: neither arming the translation nor the German view opening by itself has
  // reported anything.
  ASSERT_TRUE(waitUntil([&] { return usageEvents.events().size() == 1; }));
  EXPECT_EQ(usageEvents.events()[0],
            (Json{{"event_type", "translation_view"}, {"patient_id", id}, {"mode", "original"}}));
  ASSERT_TRUE(waitUntil([&] { return visible("transcriptText"); }));
  // The panel made anew shows the form's transcript whole.
  const PatientFormData& shown = recording.patientForm().form();
  // The transcript may still have a temporary part while the session runs. Empty parts are dropped
  // before joining, or a blank line would be expected with nothing on one side of it.
  QStringList parts{shown.transcript, shown.temporaryTranscript};
  parts.removeAll(QString());
  EXPECT_FALSE(parts.isEmpty());
  EXPECT_EQ(shownTranscript(), parts.join(QStringLiteral("\n\n")));
  // The segment already chosen sends nothing; the other one does.
  click("viewOriginal");
  click("viewGerman");
  // The second event is "german". Had the repeated click on the chosen segment been reported,
  // "original" would stand in its place.
  ASSERT_TRUE(waitUntil([&] { return usageEvents.events().size() == 2; }));
  EXPECT_EQ(usageEvents.events()[1].value("mode", ""), "german");

  // The last translation stays after the stop.
  stopRecording();
  EXPECT_EQ(translation().bubbles().size(), 3);
  EXPECT_TRUE(visible("translationBubbleText"));
}

TEST_F(SidebarScreenTest, TheTranscriptIsSearchedWithWrapAroundAndCopiedWithItsLength) {
  const QString id = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  showHome();
  openConsultation(id);
  click("sidebarExpand");
  // Nothing to show and no session: the panel is empty; a session without words yet listens.
  EXPECT_FALSE(visible("transcriptListening"));
  EXPECT_FALSE(visible("transcriptText"));
  // A script without messages: the session runs but brings no words, which is the state the
  // listening text is for.
  endpoint.scriptNextConnection(devstack::ConnectionScript{});
  pressRecordButton();
  ASSERT_TRUE(runUntil([&] { return state()->mainRecording(); }));
  EXPECT_EQ(text("transcriptListening"), QStringLiteral("Hört zu..."));
  EXPECT_TRUE(visible("transcriptListening"));
  stopRecording();

  // The empty script covered one connection. This recording gets the full consultation, recognised
  // by its therapy text.
  pressRecordButton();
  ASSERT_TRUE(runUntil([&] { return fieldText("therapy") == ScriptedConsultation::kTherapy; }));
  stopRecording();
  ASSERT_TRUE(
      runUntil([&] { return shownTranscript() == ScriptedConsultation::kFinalTranscript; }));
  EXPECT_FALSE(visible("transcriptListening"));

  // The transcript with a paragraph for each speaker's turn. The panel shows this form while a
  // search has matches, and the copy uses it regardless; without matches the text is shown as the
  // form holds it.
  const QString prepared = composeTranscript(ScriptedConsultation::kFinalTranscript, {});
  // Typed in capitals to show that case does not matter: there are two matches, and the first is
  // selected at once.
  test::typeInto(item("transcriptSearch"), QStringLiteral("ARZT"));
  EXPECT_EQ(text("transcriptMatchCounter"), QStringLiteral("1 / 2"));
  EXPECT_TRUE(visible("transcriptPreviousMatch"));
  EXPECT_EQ(shownTranscript(), prepared);  // with matches, each speaker on a paragraph
  test::saveScreenshot(window.get(), "consultation_sidebar_search");
  // With two matches the steps go 1, 2, 1 forwards, then back over the start to 2. Enter, raised
  // as the field's signal, steps forwards like the button and wraps to 1 again.
  click("transcriptNextMatch");
  EXPECT_EQ(text("transcriptMatchCounter"), QStringLiteral("2 / 2"));
  click("transcriptNextMatch");
  EXPECT_EQ(text("transcriptMatchCounter"), QStringLiteral("1 / 2"));
  click("transcriptPreviousMatch");
  EXPECT_EQ(text("transcriptMatchCounter"), QStringLiteral("2 / 2"));
  QMetaObject::invokeMethod(item("transcriptSearch"), "accepted");  // Enter
  EXPECT_EQ(text("transcriptMatchCounter"), QStringLiteral("1 / 2"));

  // Without a match the counter and the arrows disappear instead of showing a zero, while the
  // button that clears the search stays.
  test::typeInto(item("transcriptSearch"), QStringLiteral("Knie"));
  EXPECT_FALSE(visible("transcriptMatchCounter"));
  EXPECT_FALSE(visible("transcriptNextMatch"));
  click("transcriptSearchClear");
  EXPECT_EQ(text("transcriptSearch"), QString());
  EXPECT_FALSE(visible("transcriptSearchClear"));
  EXPECT_EQ(shownTranscript(), ScriptedConsultation::kFinalTranscript);

  click("transcriptCopy");
  // The clipboard gets the version with paragraphs even though the panel shows the plain one at
  // this moment.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), prepared);
  EXPECT_EQ(pageMessage(), ConsultationSidebarState::kCopiedMessage);
  ASSERT_TRUE(waitUntil([&] { return usageEvents.events().size() == 1; }));
  // The length is that of the copied version, not of the one shown, and the event carries no text
  // of the transcript.
  EXPECT_EQ(usageEvents.events()[0], (Json{{"event_type", "copy_field"},
                                           {"patient_id", id},
                                           {"category", "transcript"},
                                           {"char_count", prepared.size()}}));

  // Collapsing discards the panel: its search starts afresh.
  test::typeInto(item("transcriptSearch"), QStringLiteral("arzt"));
  click("sidebarCollapse");
  // The old panel has to be gone before the sidebar opens again, or find() could still return its
  // search field with "arzt" in it.
  ASSERT_TRUE(waitUntil([&] { return !find("transcriptSearch"); }));
  click("sidebarExpand");
  ASSERT_TRUE(waitUntil([&] { return find("transcriptSearch"); }));
  EXPECT_EQ(text("transcriptSearch"), QString());
  EXPECT_FALSE(visible("transcriptMatchCounter"));
}

// A long consultation: the paragraph is shown in rows cut where its lines start, new words
// change only the last row, and a new width wraps the whole paragraph afresh.
TEST_F(SidebarScreenTest, ALongTranscriptGrowsInItsLastRowAndWrapsAfreshAtANewWidth) {
  const QString id = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  showHome();
  openConsultation(id);
  click("sidebarExpand");
  // The rows are cut by line, so their number depends on the width. The opening animation has to
  // be over before they are counted.
  ASSERT_TRUE(waitUntil([&] { return item("consultationSidebar")->width() == 450; }));
  QString transcript;
  // 60 copies with a blank after each give a paragraph long enough for more than one row.
  for (int turn = 0; turn < 60; ++turn) transcript += ScriptedConsultation::kFinalTranscript + u' ';
  PatientFormService& form = recording.patientForm();
  form.updateField(QStringLiteral("transcript"), transcript, FieldUpdateSource::system);
  // The text item may have other children too. Rows are told by their paragraphEnd property, which
  // reads as invalid on an item without it. The list is built anew on each call, since rows can be
  // replaced.
  const auto rows = [&] {
    QList<QQuickItem*> shown = item(QStringLiteral("transcriptText"))->childItems();
    shown.removeIf([](QQuickItem* row) { return !row->property("paragraphEnd").isValid(); });
    return shown;
  };
  ASSERT_TRUE(waitUntil([&] { return rows().size() == 2; }));
  EXPECT_EQ(shownTranscript(), transcript);
  EXPECT_EQ(rows().last()->property("lineCount").toInt(), 8);
  test::saveScreenshot(window.get(), "consultation_sidebar_long_transcript");

  // Kept as a pointer to compare later: the same item, and not just an equal text, has to be there
  // after the text has grown.
  QQuickItem* first = rows().first();
  const QString firstText = first->property("richText").toString();
  // The added words stand at the end of the paragraph, so the first row's text and item have to
  // stay untouched. Rebuilding it would fail the comparison of the pointers.
  transcript += QStringLiteral("Patient: Und jetzt?");
  form.updateField(QStringLiteral("transcript"), transcript, FieldUpdateSource::system);
  ASSERT_TRUE(waitUntil([&] { return shownTranscript() == transcript; }));
  EXPECT_EQ(rows().first(), first);
  EXPECT_EQ(first->property("richText").toString(), firstText);

  // Taken before the width changes, as the measure for the new wrapping.
  const int linesAt450 = first->property("lineCount").toInt();
  state()->ui().setPanelWidth(300);
  // The width alone is not enough to wait for, because the rows may follow it later. At 300
  // instead of 450 the first row needs more lines for its text, which tells the new wrapping from
  // the old.
  ASSERT_TRUE(waitUntil([&] {
    return item("consultationSidebar")->width() == 300 && rows().size() == 2 &&
           rows().first()->property("lineCount").toInt() > linesAt450;
  }));
  EXPECT_EQ(shownTranscript(), transcript);
  EXPECT_EQ(rows().last()->property("lineCount").toInt(), 8);
}

// Notices and tooltips leave the screen's main controls free: the copy notice stays clear of the
// send control, and the tooltips of the buttons right under the recording bar open below them.
TEST_F(SidebarScreenTest, TheCopyNoticeAndTheSidebarTooltipsCoverNoMainControl) {
  // The transcript is seeded with the patient, so there is something to copy without a recording.
  const QString id = seedPatient({{"patientnumber", encrypted(kSchmidt)},
                                  {"transcript", ScriptedConsultation::kFinalTranscript}});
  showHome();
  openConsultation(id);
  // The items compared sit under different parents, so their rectangles are brought into the
  // scene's coordinates first.
  const auto sceneRect = [](QQuickItem* shown) {
    return shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
  };
  const QRectF recordingBar = sceneRect(item("recordingBar"));
  // Hovered as the doctor would, once the button has stopped moving.
  const auto toolTipOf = [&](const QString& button) {
    // Hovers a button and returns the rectangle of its tooltip, or an empty one if the tooltip or
    // its background is missing.
    QQuickItem* target = item(button);
    EXPECT_TRUE(waitUntilPlaced([&] { return std::optional<QPointF>(scenePoint(target)); }));
    // The pointer goes to the middle of the window first, so that it enters the button anew and an
    // earlier tooltip loses its hover.
    QTest::mouseMove(window.get(), QPoint(window->width() / 2, window->height() / 2));
    hover(target);
    QObject* tip = popup(button + ":toolTip");
    EXPECT_TRUE(waitUntil([&] { return tip && tip->property("opened").toBool(); }))
        << button.toStdString();
    // The background is the area that really covers something on the screen, so it is measured in
    // place of the popup object.
    QQuickItem* background = tip ? tip->property("background").value<QQuickItem*>() : nullptr;
    return background ? sceneRect(background) : QRectF();
  };
  for (const char* button : {"sidebarExpand", "translationArmRail"}) {
    const QRectF tip = toolTipOf(QString::fromLatin1(button));
    // An empty rectangle intersects nothing. Without this check a tooltip that is missing would
    // pass the next one.
    EXPECT_FALSE(tip.isEmpty()) << button;
    EXPECT_FALSE(tip.intersects(recordingBar)) << button;
  }
  test::saveScreenshot(window.get(), "consultation_rail_tooltip");
  click("sidebarExpand");
  // The panel's buttons move while it opens, so its full width is awaited before they are hovered.
  ASSERT_TRUE(waitUntil([&] { return item("consultationSidebar")->width() == 450; }));
  for (const char* button : {"translationArm", "sidebarCollapse"}) {
    const QRectF tip = toolTipOf(QString::fromLatin1(button));
    EXPECT_FALSE(tip.isEmpty()) << button;
    EXPECT_FALSE(tip.intersects(recordingBar)) << button;
  }
  test::saveScreenshot(window.get(), "consultation_sidebar_tooltip");

  clickOn(item("transcriptCopy"));
  ASSERT_EQ(pageMessage(), ConsultationSidebarState::kCopiedMessage);
  QQuickItem* notice = item("pageMessageBar");
  // The notice needs a height before it is compared; at zero height it could not intersect the
  // send control wherever it stood.
  ASSERT_TRUE(waitUntil([&] { return notice->isVisible() && notice->height() > 0; }));
  EXPECT_FALSE(sceneRect(notice).intersects(sceneRect(item("sendControl"))));
  test::saveScreenshot(window.get(), "consultation_copy_notice");
}

TEST_F(SidebarScreenTest, SilenceOpensTheNoAudioDialogWhichLeavesTheRecordingRunning) {
  // The microphone, whose recording runs until stopped (the test audio ends by itself).
  runTask(preferences.setBool(RecordingStateNotifier::kUseTestAudioKey, false));
  const QString id = seedPatient({{"patientnumber", encrypted(kSchmidt)}});
  showHome();
  openConsultation(id);
  // The session reports silence with its first audio and sends nothing else, so the dialog is the
  // reaction to that one message.
  devstack::ConnectionScript script;
  script.onFirstAudio = {json({{"status", "no_audio_warning"}, {"state", "warning"}})};
  endpoint.scriptNextConnection(script);
  pressRecordButton();
  ASSERT_TRUE(runUntil([&] { return popup("noAudioDialog")->property("opened").toBool(); }));
  EXPECT_EQ(text("noAudioTitle"), QStringLiteral("Kein Audiosignal erkannt"));
  test::saveScreenshot(window.get(), "consultation_no_audio_dialog");
  click("noAudioAcknowledge");
  // "visible" is awaited so that the closing animation is over as well. Acknowledging closes the
  // dialog and leaves the recording alone.
  ASSERT_TRUE(waitUntil([&] { return !popup("noAudioDialog")->property("visible").toBool(); }));
  EXPECT_TRUE(state()->mainRecording());
  // The recording bar says so as long as no audio comes, unless the device's warning is off.
  EXPECT_TRUE(visible("noAudioIndicator"));
  consultation.noAudioWarning().setEnabled(false);
  // Silence is still reported at this point; it is the switch alone that hides the indicator, and
  // it does so without a wait.
  EXPECT_FALSE(visible("noAudioIndicator"));
}

}  // namespace
}  // namespace tirva
