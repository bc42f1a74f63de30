// How fast the backend's live messages reach the doctor's screen: the consultation page of the
// application as a practice runs it, recording (the sample consultation in place of the
// microphone), fed by a session stand-in at a fixed rate with transcript updates (the
// transcript growing line by line) and, every fifth message, a documentation text. For every
// message: the time from its arrival at the socket (the moment the stand-in sends it, on its
// schedule) to the first frame on which its text is in the transcript view or the card's
// editor. Also the longest frame (synchronising, rendering and presenting) while recording.
// Run: build-release/bench/ui_latency [--rates 10,50] [--seconds 20]
// It starts a PostgreSQL cluster and the hosted stand-in of its own, and the application in a
// child process on the offscreen platform (software rendering).
#include "bench/screens/app_under_bench.h"
#include "bench/screens/figures.h"
#include "bench/screens/screen_bench_main.h"
#include "bench/screens/screen_bench_stage.h"

#include "app/consultation/screen/conversation_page_state.h"
#include "app/platform/base/json.h"
#include "app/shell/navigator.h"
#include "devstack/backend/session_endpoint.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <qcoro/qcorotimer.h>

#include <vector>

using namespace tirva;
using namespace tirva::bench;
using namespace std::chrono_literals;

namespace {

constexpr double kLatencyGoalMs = 16;
constexpr double kFrameGoalMs = 50;
constexpr int kPatients = 5;
constexpr char kRatesVariable[] = "TIRVA_UI_LATENCY_RATES";
constexpr char kSecondsVariable[] = "TIRVA_UI_LATENCY_SECONDS";

const QStringList kLines{
    QStringLiteral("Arzt: Guten Tag, was führt Sie zu mir?"),
    QStringLiteral("Patient: Seit drei Tagen habe ich Halsschmerzen."),
    QStringLiteral("Arzt: Haben Sie Fieber gemessen?"),
    QStringLiteral("Patient: Gestern Abend 38,2 Grad."),
    QStringLiteral("Arzt: Ich schaue mir den Rachen an, bitte den Mund weit öffnen."),
    QStringLiteral("Arzt: Die Mandeln sind geschwollen, wir machen einen Abstrich.")};
const QStringList kCategories{QStringLiteral("history"), QStringLiteral("findings"),
                              QStringLiteral("therapy")};

// Every text carries the number of its message, tagged with the run (plain ASCII, which the
// rich text keeps as it is); the newest number in an
// item tells which messages it shows (the transcript grows in order, a card shows its latest).
QString marker(const QString& run, int index) {
  return QStringLiteral("@%1-%2@").arg(run).arg(index);
}

int newestShown(const QString& text, const QString& run) {
  const QString opening = u'@' + run + u'-';
  const qsizetype at = text.lastIndexOf(opening);
  if (at < 0) return -1;
  const qsizetype digits = at + opening.size();
  const qsizetype end = text.indexOf(u'@', digits);
  bool ok = false;
  const int index = text.mid(digits, end - digits).toInt(&ok);
  return ok ? index : -1;
}

// The text an item shows. The transcript view holds rich text, whose "text" the view would
// write out anew as HTML on every read; the text it was given is its panel's.
QString shownText(QQuickItem* item) {
  for (QQuickItem* panel = item; panel; panel = panel->parentItem()) {
    if (auto* state = panel->property("textState").value<QObject*>())
      return state->property("richText").toString();
  }
  return item->property("text").toString();
}

// One message the stand-in sends, and where its text shows.
struct Message {
  QString text;
  QString shownIn;      // the item's object name
  double dueMs = 0;     // on the feed's schedule, from its start
  double shownMs = -1;  // the frame that showed it
};

std::vector<Message> script(const QString& run, int rate, int seconds) {
  std::vector<Message> messages;
  QStringList transcript;
  const int count = rate * seconds;
  for (int i = 0; i < count; ++i) {
    Message message;
    const QString mark = marker(run, i);
    message.dueMs = 1000.0 * i / rate;
    if (i % 5 == 4) {
      const QString key = kCategories.at((i / 5) % kCategories.size());
      message.shownIn = QStringLiteral("card:%1:editor").arg(key);
      message.text = QString::fromUtf8(toJsonBytes(
          Json{{"category", key.toStdString()},
               {key.toStdString(),
                QStringLiteral("Halsschmerzen seit drei Tagen, Fieber bis 38,2 Grad. %1")
                    .arg(mark)
                    .toStdString()}}));
    } else {
      transcript << kLines.at(i % kLines.size()) + u' ' + mark;
      message.shownIn = QStringLiteral("transcriptText");
      message.text = QString::fromUtf8(toJsonBytes(
          Json{{"transcript", transcript.join(u'\n').toStdString()}, {"temporarytranscript", ""}}));
    }
    messages.push_back(std::move(message));
  }
  return messages;
}

struct RateReport {
  Figures latency;
  double longestFrameMs = 0;
  int unseen = 0;
};

// Feeds one recording at `rate` messages a second for `seconds` and times each message.
QCoro::Task<std::optional<RateReport>> feedRecording(AppUnderBench& app,
                                                     devstack::SessionEndpoint& endpoint, int rate,
                                                     int seconds) {
  auto* page = qobject_cast<ConversationPageState*>(app.currentState());
  if (!page) co_return std::nullopt;
  const int connectionsBefore = static_cast<int>(endpoint.connections().size());
  const size_t framesBefore = endpoint.frames().size();
  QMetaObject::invokeMethod(page, "toggleRecording", Q_ARG(bool, false));
  // Recording, and the first audio reached the stand-in.
  const bool recording = co_await AppUnderBench::until([&] {
    return static_cast<int>(endpoint.connections().size()) > connectionsBefore &&
           endpoint.frames().size() > framesBefore && page->mainRecording();
  });
  if (!recording) co_return std::nullopt;
  const int connection = endpoint.connections().back().id;

  const QString run = QString::number(rate);
  std::vector<Message> messages = script(run, rate, seconds);
  QElapsedTimer clock;
  double longestFrame = 0;
  QElapsedTimer frame;
  QHash<QString, QPointer<QQuickItem>> items;  // found once, found again when replaced
  const auto itemNamed = [&](const QString& name) -> QQuickItem* {
    QPointer<QQuickItem>& item = items[name];
    if (!item) item = findItem(app.currentPage(), name);
    return item;
  };
  const QMetaObject::Connection frameStarts = QObject::connect(
      app.window(), &QQuickWindow::beforeSynchronizing, app.window(), [&] { frame.start(); },
      Qt::DirectConnection);
  const QMetaObject::Connection frameEnds = QObject::connect(
      app.window(), &QQuickWindow::frameSwapped, app.window(),
      [&] {
        const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        if (frame.isValid()) longestFrame = std::max(longestFrame, frame.nsecsElapsed() / 1e6);
        QHash<QString, int> newest;  // per item, read once a frame
        for (size_t i = 0; i < messages.size(); ++i) {
          Message& message = messages[i];
          if (message.dueMs > now) break;
          if (message.shownMs >= 0) continue;
          auto shown = newest.find(message.shownIn);
          if (shown == newest.end()) {
            QQuickItem* item = itemNamed(message.shownIn);
            shown = newest.insert(message.shownIn, item ? newestShown(shownText(item), run) : -1);
          }
          if (static_cast<int>(i) <= *shown) message.shownMs = now;
        }
      },
      Qt::DirectConnection);
  clock.start();
  for (const Message& message : messages) {
    const double wait = message.dueMs - static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (wait > 0)
      co_await QCoro::sleepFor(std::chrono::microseconds(static_cast<qint64>(wait * 1000)));
    endpoint.sendText(connection, message.text);
  }
  co_await AppUnderBench::until(
      [&] {
        return std::all_of(messages.begin(), messages.end(),
                           [](const Message& m) { return m.shownMs >= 0; });
      },
      120s);
  QObject::disconnect(frameStarts);
  QObject::disconnect(frameEnds);
  QMetaObject::invokeMethod(page, "toggleRecording", Q_ARG(bool, true));
  co_await AppUnderBench::until([&] { return !page->mainRecording(); });

  RateReport report;
  std::vector<double> latencies;
  for (const Message& message : messages) {
    if (message.shownMs < 0) {
      ++report.unseen;
    } else {
      latencies.push_back(message.shownMs - message.dueMs);
    }
  }
  report.latency = Figures::of(std::move(latencies));
  report.longestFrameMs = longestFrame;
  co_return report;
}

QCoro::Task<int> measure(AppUnderBench& app) {
  devstack::SessionEndpoint& endpoint = app.backend().sessions;

  app.navigator().push(QStringLiteral("/conversation"),
                       QVariantMap{{"patientId", qEnvironmentVariable(kPatientIdVariable)},
                                   {"patientName", qEnvironmentVariable(kPatientNameVariable)},
                                   {"fromHotkey", false}});
  if (!co_await app.shown(QStringLiteral("/conversation")) || !co_await AppUnderBench::until([&] {
        auto* page = qobject_cast<ConversationPageState*>(app.currentState());
        return page && page->isInitialized();
      })) {
    printLine(QStringLiteral("ui_latency: the consultation page did not open"));
    co_return 2;
  }
  bool met = true;
  const int seconds = qEnvironmentVariableIntValue(kSecondsVariable);
  for (const QString& rateText : qEnvironmentVariable(kRatesVariable).split(u',')) {
    const int rate = rateText.toInt();
    if (rate <= 0) continue;
    const std::optional<RateReport> report = co_await feedRecording(app, endpoint, rate, seconds);
    if (!report) {
      printLine(QStringLiteral("ui_latency: the recording did not start"));
      co_return 2;
    }
    const bool ok = report->unseen == 0 && report->latency.p99 <= kLatencyGoalMs &&
                    report->longestFrameMs <= kFrameGoalMs;
    met = met && ok;
    printLine(QStringLiteral("%1 messages/s: socket to frame %2; longest frame %3 ms%4%5")
                  .arg(rate)
                  .arg(report->latency.text())
                  .arg(report->longestFrameMs, 0, 'f', 1)
                  .arg(report->unseen ? QStringLiteral("; %1 never shown").arg(report->unseen)
                                      : QString())
                  .arg(ok ? QString() : QStringLiteral("  (goal: p99 <= 16 ms, frames <= 50 ms)")));
  }
  co_return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const QCommandLineOption rates(QStringLiteral("rates"),
                                 QStringLiteral("Messages per second, one run each."),
                                 QStringLiteral("list"), QStringLiteral("10,50"));
  const QCommandLineOption seconds(QStringLiteral("seconds"),
                                   QStringLiteral("Length of each run's feed."),
                                   QStringLiteral("seconds"), QStringLiteral("20"));
  return runScreenBench(
      argc, argv,
      {QStringLiteral("ui_latency"),
       kPatients,
       {rates, seconds},
       [rates, seconds](const QCommandLineParser& parser) {
         QProcessEnvironment variables;
         variables.insert(QString::fromLatin1(kRatesVariable), parser.value(rates));
         variables.insert(QString::fromLatin1(kSecondsVariable),
                          QString::number(std::max(1, parser.value(seconds).toInt())));
         return variables;
       },
       measure});
}
