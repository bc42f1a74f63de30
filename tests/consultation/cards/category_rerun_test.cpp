// A card's re-run of its own category: when it is asked, what the doctor is told, and that a
// screen that went shows nothing.
#include "app/consultation/cards/category_rerun.h"
#include "app/consultation/cards/rerun_categorization_service.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

// Builds a CategoryRerun whose ports write what they receive into lists and answer from plain
// members, so each test sets the members, asks for one category and reads the lists.
class CategoryRerunTest : public ::testing::Test {
protected:
  // Declared before the members its ports read. That holds as long as no port is called during
  // construction, since the callbacks only keep the pointer to the fixture.
  CategoryRerun rerun{{[this] { return hasTranscript; },
                       [this](const QString& key, const Json& answer, const QString& patient) {
                         applied << key + u'|' + QString::fromStdString(answer.dump()) + u'|' +
                                        patient;
                         // The answer of the guard: false means the result was not taken over.
                         return taken;
                       },
                       [this](QString patient, QStringList categories) -> QCoro::Task<Json> {
                         asked << patient + u'|' + categories.join(u',');
                         // Seen while the request runs.
                         runningDuringRequest = rerun.regenerating();
                         // Rethrown inside the coroutine, so the error comes out where the request
                         // is awaited, as a failed service call would.
                         if (failure) std::rethrow_exception(failure);
                         co_return Json{{"findings", "neu"}};
                       },
                       [this] { return patientId; }, [this] { return shown; },
                       [this](const QString& kind, const QString& key, const QString& parameter,
                              const QString& value) {
                         messages << kind + u' ' + key + u' ' + parameter + u'=' + value;
                       },
                       [this](const QSet<QString>& keys) { regeneratingSeen << keys; }}};

  bool hasTranscript = true;
  bool taken = true;
  bool shown = true;
  QString patientId = QStringLiteral("p1");
  std::exception_ptr failure;
  QStringList asked;
  QStringList applied;
  QStringList messages;
  QList<QSet<QString>> regeneratingSeen;
  QSet<QString> runningDuringRequest;
};

TEST_F(CategoryRerunTest, AsksForTheOneCategoryAndTellsHowItEnded) {
  struct Case {
    const char* name;
    bool taken;
    std::exception_ptr failure;
    QStringList messages;
  };
  // A discarded answer gives no message at all, neither success nor error; the text of a failure
  // is passed on as the parameter "error".
  const Case cases[] = {
      {"taken", true, nullptr, {"success categorization.fieldSuccess field=findings"}},
      {"discarded by the guard", false, nullptr, {}},
      {"a failure of the service",
       true,
       std::make_exception_ptr(RerunCategorizationException(QStringLiteral("Server error: 500"))),
       {"error categorization.error error=Server error: 500"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    taken = c.taken;
    failure = c.failure;
    messages.clear();
    applied.clear();
    // The request port never suspends, so the whole run is over when this call returns and the
    // checks can follow directly.
    rerun.recategorizeCategory(QStringLiteral("findings"));
    // The list of requests grows over the cases, hence the last one.
    EXPECT_EQ(asked.last(), QStringLiteral("p1|findings"));
    EXPECT_EQ(runningDuringRequest, QSet<QString>{QStringLiteral("findings")});
    EXPECT_EQ(applied, c.failure
                           ? QStringList()
                           : QStringList{QStringLiteral(R"(findings|{"findings":"neu"}|p1)")});
    EXPECT_EQ(messages, c.messages);
    // The mark has to go after a failure and a discarded answer as well, or the card would look
    // busy for good.
    EXPECT_TRUE(rerun.regenerating().isEmpty());
  }
}

TEST_F(CategoryRerunTest, NeedsAPatientAndATranscriptAndForgetsAScreenThatWent) {
  patientId.clear();
  rerun.recategorizeCategory(QStringLiteral("findings"));
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_TRUE(messages.isEmpty());

  patientId = QStringLiteral("p1");
  hasTranscript = false;
  rerun.recategorizeCategory(QStringLiteral("findings"));
  EXPECT_TRUE(asked.isEmpty());
  // Parameter and value are empty for this message, which leaves the bare "=" of the recorded
  // format.
  EXPECT_EQ(messages, QStringList{QStringLiteral("warning categorization.noTranscript =")});

  hasTranscript = true;
  shown = false;
  messages.clear();
  rerun.recategorizeCategory(QStringLiteral("findings"));
  // The request was sent, but its answer came to a screen that is gone. The guard would still have
  // taken it, so only the shown port holds back result and message.
  EXPECT_EQ(asked.size(), 1);
  EXPECT_TRUE(applied.isEmpty());
  EXPECT_TRUE(messages.isEmpty());
}

}  // namespace
}  // namespace tirva
