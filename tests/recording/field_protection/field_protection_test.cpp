/*
 * Checks which changes give a field to the doctor, which release it again, and what the sender is
 * told about it. Changes enter through the form service with a source, or straight through the
 * protection notifier. With a sender attached, a new lock sends one "edited" message and a release
 * sends one "unlocked" message. Comparing the whole sent list makes an extra or reordered message
 * fail as well.
 */
#include "tests/recording/recording_fixture.h"

namespace tirva {
namespace {

class FieldProtectionTest : public test::RecordingFixture {
protected:
  void update(const char* key, const char* value, FieldUpdateSource source) {
    service.updateField(QString::fromUtf8(key), QString::fromUtf8(value), source);
  }
};

TEST_F(FieldProtectionTest, EachSourceLocksByItsRule) {
  struct Case {
    FieldUpdateSource source;
    const char* value;  // the field holds "alt" before
    bool locks;
  };
  // Typing locks only when the text differs from "alt", while a voice correction locks even with
  // the same text. An accepted AI value and a system write change the field without locking it.
  const std::vector<Case> cases = {
      {FieldUpdateSource::doctorTyping, "alt", false},
      {FieldUpdateSource::doctorTyping, "neu", true},
      {FieldUpdateSource::voiceCorrection, "alt", true},
      {FieldUpdateSource::aiAccept, "neu", false},
      {FieldUpdateSource::system, "neu", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fieldUpdateSourceText(c.source).toStdString() + " " + c.value);
    // A lock left by the voiceCorrection case would make the aiAccept case after it look locked.
    // The sent list is emptied only after this reset and the starting value, so it holds just the
    // messages of the update under test.
    protection.clear();
    update("history", "alt", FieldUpdateSource::system);
    sender.sent.clear();
    update("history", c.value, c.source);
    EXPECT_EQ(protection.isLocked(QStringLiteral("history")), c.locks);
    EXPECT_EQ(sender.sent, c.locks ? QStringList{edited("history")} : QStringList{});
    EXPECT_EQ(service.fieldValue(QStringLiteral("history")), QString::fromUtf8(c.value));
  }
}

TEST_F(FieldProtectionTest, UnprotectedAndTemplateKeysNeverLock) {
  protection.setTemplateFields({QStringLiteral("findings")});
  // A voice correction does lock "findings" in the patient change test; here its place in the
  // template set prevents that.
  for (const char* key : {"transcript", "errorMessage", "billing_messages", "findings"}) {
    update(key, "neu", FieldUpdateSource::voiceCorrection);
    EXPECT_FALSE(protection.isLocked(QString::fromUtf8(key))) << key;
  }
  // Such a key refuses a pending AI version too, not only the lock.
  protection.setPendingAiVersion(QStringLiteral("transcript"), QStringLiteral("x"));
  EXPECT_TRUE(protection.state().pendingAiVersions.isEmpty());
  EXPECT_TRUE(sender.sent.isEmpty());
  EXPECT_EQ(fieldUpdateSourceText(FieldUpdateSource::voiceCorrection),
            QStringLiteral("FieldUpdateSource.voiceCorrection"));
}

TEST_F(FieldProtectionTest, AcceptingThePendingVersionUnlocksWithTheAcceptedText) {
  update("diagnosis", "vom Arzt", FieldUpdateSource::doctorTyping);
  protection.setPendingAiVersion(QStringLiteral("diagnosis"), QStringLiteral("vom Server"));
  EXPECT_EQ(protection.pendingAiVersion(QStringLiteral("diagnosis")), QStringLiteral("vom Server"));

  service.acceptPendingAiVersion(QStringLiteral("diagnosis"));
  EXPECT_EQ(service.form().diagnosis, QStringLiteral("vom Server"));
  EXPECT_FALSE(protection.isLocked(QStringLiteral("diagnosis")));
  EXPECT_FALSE(protection.pendingAiVersion(QStringLiteral("diagnosis")));
  // The first message comes from the typing, the second from the release. Writing the accepted
  // text adds no "edited" message of its own.
  EXPECT_EQ(sender.sent, (QStringList{edited("diagnosis"), unlocked("diagnosis")}));

  service.acceptPendingAiVersion(QStringLiteral("diagnosis"));  // nothing pending any more
  EXPECT_EQ(sender.sent.size(), 2);
}

TEST_F(FieldProtectionTest, OwnershipMessagesFollowTheLockedSetInOrder) {
  protection.lock(QStringLiteral("history"));
  protection.lock(QStringLiteral("findings"));
  // A field that is already locked sends nothing again.
  protection.lock(QStringLiteral("findings"));
  protection.setPendingAiVersion(QStringLiteral("history"), QStringLiteral("x"));
  protection.dropPendingAiVersion(QStringLiteral("history"));
  // Binding a template that fills "history" takes the field from the doctor.
  protection.setTemplateFields({QStringLiteral("history"), QStringLiteral("therapy")});
  protection.lock(QStringLiteral("therapy"));
  protection.lock(QStringLiteral("diagnosis"));
  // "history" is already released and "therapy" never locked because the template owns it, so two
  // locks are left. They are released with "diagnosis" first, although "findings" was locked
  // earlier.
  protection.clear();
  EXPECT_EQ(sender.sent,
            (QStringList{edited("history"), edited("findings"), unlocked("history"),
                         edited("diagnosis"), unlocked("diagnosis"), unlocked("findings")}));
  EXPECT_EQ(sender.sent.front(), QStringLiteral(R"({"type":"field_edited","field":"history"})"));
  EXPECT_TRUE(protection.state().isEmpty());
}

TEST_F(FieldProtectionTest, WithoutASessionLocksChangeButNothingIsSent) {
  ownership.setSender(nullptr);
  protection.lock(QStringLiteral("history"));
  ownership.setSender(&sender);
  // Attaching the sender does not catch up on the earlier lock: "history" stays unsent and only
  // "findings" is reported.
  protection.lock(QStringLiteral("findings"));
  EXPECT_EQ(sender.sent, QStringList{edited("findings")});
}

TEST_F(FieldProtectionTest, PatientChangeUnlocksEveryLockedField) {
  service.setPatientId(QStringLiteral("p1"));
  update("history", "x", FieldUpdateSource::doctorTyping);
  update("findings", "y", FieldUpdateSource::voiceCorrection);
  service.setPatientId(QStringLiteral("p2"));
  EXPECT_EQ(sender.sent, (QStringList{edited("history"), edited("findings"), unlocked("findings"),
                                      unlocked("history")}));
  EXPECT_TRUE(logs.contains(QStringLiteral("[FIELD_PROTECTION] clear (patient change/reset)")));
}

}  // namespace
}  // namespace tirva
