// What the recording session sends over its socket beyond audio: template field updates, the
// ownership messages only for the patient on the form, and a whole test-audio session.
#include "tests/recording/session_fixture.h"

#include "app/recording/messages/session_protocol.h"

#include <QFile>

using namespace std::chrono_literals;

namespace tirva::test {
namespace {

using devstack::ConnectionScript;
using devstack::ScriptedConsultation;

class RecordingSessionProtocolTest : public SessionFixture {
protected:
  // Looks at the first connection only. The quotes in the search text match the whole JSON string,
  // not a longer name that contains it.
  QStringList templateFieldUpdates() const {
    QStringList updates;
    for (const QString& text : textFramesOf(1)) {
      if (text.contains(QStringLiteral("\"template_field_updated\""))) updates.append(text);
    }
    return updates;
  }
};

// An update is accepted only while a template is bound, only for a field of that template and only
// with a session socket. The return value tells the caller whether it was.
TEST_F(RecordingSessionProtocolTest, TemplateFieldUpdatesGoOutOnlyForTheBoundTemplatesFields) {
  const QString findings = QStringLiteral("findings");
  startRecording();
  EXPECT_FALSE(session.sendTemplateFieldUpdated(findings, QStringLiteral("ohne Vorlage")));
  ASSERT_TRUE(session.bindTemplate(QStringLiteral("t-1"), QStringLiteral("Kontrolle"),
                                   Json{{"findings", "Rachen [[Befund]]"}}, std::nullopt,
                                   std::nullopt));
  EXPECT_TRUE(session.sendTemplateFieldUpdated(findings, QStringLiteral("Rachen [[=gerötet]]")));
  // The template was bound with "findings" alone, so "history" is refused.
  EXPECT_FALSE(
      session.sendTemplateFieldUpdated(QStringLiteral("history"), QStringLiteral("Husten")));
  ASSERT_TRUE(backend.settle([this] { return !templateFieldUpdates().isEmpty(); }));
  // Leaves time after the first update for a refused one to turn up, so the comparison below
  // proves that exactly one was sent.
  backend.advance(300ms, 100ms);
  EXPECT_EQ(templateFieldUpdates(), QStringList{templateFieldUpdatedMessage(
                                        findings, QStringLiteral("Rachen [[=gerötet]]"))});

  // Afterwards the template field is no longer enough, because the session has no socket; the log
  // line names that as the reason.
  runTask(session.stop(true));
  EXPECT_FALSE(session.sendTemplateFieldUpdated(findings, QStringLiteral("nach dem Ende")));
  EXPECT_TRUE(logs.contains(
      QStringLiteral("[TEMPLATE] template_field_updated not sent - no session socket")));
}

TEST_F(RecordingSessionProtocolTest, NoOwnershipMessageWhileTheFormShowsAnotherPatient) {
  startRecording();
  // Only the form moves to the other patient; the session keeps recording for the first one.
  form.setPatientId(kOtherPatient);
  form.updateField(QStringLiteral("history"), QStringLiteral("Eigener Text"),
                   FieldUpdateSource::doctorTyping);
  // Proves that the edit did lock the field, so the missing message is not just the result of an
  // edit that had no effect. The unlock then covers the second kind of message.
  ASSERT_TRUE(protection.state().lockedFields.contains(QStringLiteral("history")));
  protection.unlock(QStringLiteral("history"));
  backend.advance(500ms, 100ms);
  for (const QString& text : textFramesOf(1)) {
    EXPECT_FALSE(text.contains(QStringLiteral("field_edited")) ||
                 text.contains(QStringLiteral("field_unlocked")))
        << text.toStdString();
  }
}

TEST_F(RecordingSessionProtocolTest, ATestAudioSessionStreamsTheSampleAndEndsWithTheTranscript) {
  // Ten chunks at 50 ms each play for about half a second, far below the 100 steps that the loop
  // further down allows.
  QByteArray sample(10 * TestAudio::kChunkBytes, '\0');
  // The value rises by one every seven bytes, so lost or swapped audio can show up in the
  // comparison, which it would not with a sample of zeros.
  for (int i = 0; i < sample.size(); ++i) sample[i] = static_cast<char>(i / 7);
  QFile asset(folder.filePath(TestAudio::kFileName));
  ASSERT_TRUE(asset.open(QIODevice::WriteOnly));
  asset.write(sample);
  asset.close();
  // The sample file and this setting must both be in place before the recording starts.
  runTask(preferences.setBool(RecordingStateNotifier::kUseTestAudioKey, true));
  backend.endpoint.setDefaultScript(ConnectionScript::consultation());

  startRecording();
  EXPECT_EQ(capture.recordersCreated(), 0);  // no microphone in this mode
  // The sample plays 50 ms per chunk; its end stops the session, which then waits for the
  // backend's answer (without moving the clock past the wait).
  for (int i = 0; i < 100 && session.state().state == RecordingState::recording; ++i)
    backend.advance(50ms, 50ms);
  ASSERT_TRUE(backend.settle([this] { return session.state().state == RecordingState::idle; }));
  backend.advance(1s, 50ms);  // the coordinator's pacing
  EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
  EXPECT_EQ(completions, 1);
  // The stop message comes after the complete sample, so the end of playback cuts nothing off.
  EXPECT_TRUE(backend.endpoint.receivedAudio().startsWith(sample));
  EXPECT_TRUE(backend.endpoint.receivedAudio().endsWith(recordingStoppedMessage()));
  EXPECT_EQ(backend.endpoint.connections().at(0).patientId, kPatient);
  EXPECT_EQ(form.form().transcript, ScriptedConsultation::kFinalTranscript);
}

}  // namespace
}  // namespace tirva::test
