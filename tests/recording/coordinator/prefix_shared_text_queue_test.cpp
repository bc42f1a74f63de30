#include "app/recording/coordinator/prefix_shared_text_queue.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

namespace tirva {
namespace {

using Queue = PrefixSharedTextQueue<int>;

// The backend's way of talking: the whole transcript with every update, other texts between.
QString transcriptUpdate(const QString& transcript) {
  return QStringLiteral(R"({"transcript":"%1","temporarytranscript":""})").arg(transcript);
}

TEST(PrefixSharedTextQueueTest, TextsComeOutAsTheyWentInWhateverTheOrderOfPushesAndPops) {
  // Texts that share beginnings with texts one to a dozen back, and some that share nothing,
  // pushed and popped in a random interleaving (the queue empties now and then); a plain queue
  // is the reference.
  std::mt19937 random(7);
  const QStringList stems{QStringLiteral("{\"transcript\":\"Arzt: "), QStringLiteral("{\"category"),
                          QStringLiteral("{\"transcript\":\"Arzt: Guten Tag"), QString()};
  Queue queue;
  std::deque<std::pair<QString, int>> reference;
  int pushed = 0;
  for (int step = 0; step < 5000; ++step) {
    const bool push = reference.empty() || random() % 5 < 3;
    if (push) {
      QString text = stems.at(static_cast<qsizetype>(random() % stems.size()));
      if (!reference.empty() && random() % 2)
        text = reference.at(random() % reference.size()).first.left(random() % 40);
      text += QString::number(random() % 1000);
      queue.push(text, pushed);
      reference.emplace_back(text, pushed++);
    } else {
      ASSERT_EQ(queue.pop(), reference.front()) << "step " << step;
      reference.pop_front();
    }
    ASSERT_EQ(queue.size(), reference.size());
  }
}

TEST(PrefixSharedTextQueueTest, AGrowingTranscriptBehindOtherTextsIsHeldAsItsIncrements) {
  Queue queue;
  QString transcript;
  for (int i = 0; i < 2000; ++i) {
    if (i % 5 == 4) {
      queue.push(QStringLiteral(R"({"category":"history","history":"Befund %1"})").arg(i), i);
      continue;
    }
    transcript += QStringLiteral(" Patient: Satz %1.").arg(i);
    queue.push(transcriptUpdate(transcript), i);
  }
  const qsizetype lastText = transcriptUpdate(transcript).size();
  // Kept whole, the texts would take about a thousand times the last one.
  EXPECT_LT(queue.heldCharacters(), 20 * lastText);

  int popped = 0;
  while (!queue.empty()) EXPECT_EQ(queue.pop().second, popped++);
  EXPECT_EQ(queue.heldCharacters(), 0);
}

TEST(PrefixSharedTextQueueTest, EmptyTextsAndATextThatIsTheBeginningOfTheOneBefore) {
  Queue queue;
  const QStringList texts{QString(), QStringLiteral("abc"), QStringLiteral("ab"),
                          QString(), QStringLiteral("abc"), QStringLiteral("abc")};
  for (qsizetype i = 0; i < texts.size(); ++i) queue.push(texts.at(i), static_cast<int>(i));
  for (qsizetype i = 0; i < texts.size(); ++i)
    EXPECT_EQ(queue.pop(), std::make_pair(texts.at(i), static_cast<int>(i)));
}

}  // namespace
}  // namespace tirva
