// How fast the backend's live messages reach the doctor's screen: the consultation page of the
// application as a practice runs it, recording (the sample consultation in place of the
// microphone), fed by the session stand-in at a fixed rate with the scripted consultation's
// texts: transcript updates (the transcript growing turn by turn) and, every fifth message, a
// documentation text. For every message three moments: sent (the stand-in writes it to the
// socket), applied (its text is in the patient form) and shown (the first frame swapped with its
// text in the transcript view or the card's text). Between sent and applied lie the session's
// batching (100 ms after the last text, at most 200 ms after a batch's first) and the
// coordinator's pacing (one text per 50 ms), which the design prescribes; applied to shown is
// the screen's own part, the one a frame's budget (16 ms) is for. Also the longest frame while
// recording: from the window's update request to the frame's swap.
// Also the peak memory of each feed above what the process held as it began: run with several
// lengths (--seconds 10,20,40) to see that it grows with the feed's length, not its square.
// Run: build-release/bench/ui_latency [--rates 10,50] [--seconds 20]
// It starts a PostgreSQL cluster and the hosted stand-in of its own, and the application in a
// child process on the offscreen platform (software rendering).
#include "bench/resident_memory.h"
#include "bench/screens/app_under_bench.h"
#include "bench/screens/figures.h"
#include "bench/screens/screen_bench_main.h"
#include "bench/screens/screen_bench_stage.h"

#include "app/consultation/screen/conversation_page_state.h"
#include "app/platform/base/json.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/recording_subsystem.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/shell/navigator.h"
#include "devstack/backend/session_endpoint.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <qcoro/qcorotimer.h>

#include <vector>

using namespace tirva;
using namespace tirva::bench;
using namespace std::chrono_literals;

namespace {

constexpr double kLatencyGoalMs = 16;
constexpr double kFrameGoalMs = 50;
// A longer feed may take at most this much more memory per second of feed than the shortest
// one at its rate (a memory that grew with the square of the length would double it each time
// the length doubles).
constexpr double kMemoryGrowthAllowance = 1.5;
constexpr int kPatients = 5;
constexpr char kRatesVariable[] = "TIRVA_UI_LATENCY_RATES";
constexpr char kSecondsVariable[] = "TIRVA_UI_LATENCY_SECONDS";
const QString kTranscript = QStringLiteral("transcript");

// The positive numbers of a comma-separated list, smallest first.
std::vector<int> positiveNumbers(const QString& list) {
  std::vector<int> numbers;
  for (const QString& text : list.split(u',')) {
    if (const int number = text.toInt(); number > 0) numbers.push_back(number);
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// The scripted consultation's turns and documentation texts.
QStringList turns() {
  static const QRegularExpression speaker(QStringLiteral("\\s(?=(Arzt|Patient):)"));
  return devstack::ScriptedConsultation::kFinalTranscript.split(speaker);
}

struct Documentation {
  QString key;
  QString text;
};

const std::vector<Documentation>& documentation() {
  using S = devstack::ScriptedConsultation;
  static const std::vector<Documentation> texts{{QStringLiteral("history"), S::kHistory},
                                                {QStringLiteral("findings"), S::kFindings},
                                                {QStringLiteral("therapy"), S::kTherapy}};
  return texts;
}

// Every text carries the number of its message, tagged with the run (plain ASCII, which the
// rich text keeps as it is); the newest number in a text tells which messages it holds (the
// transcript grows in order, a card holds its latest).
QString marker(const QString& run, int index) {
  return QStringLiteral("@%1-%2@").arg(run).arg(index);
}

int newestIn(const QString& text, const QString& run) {
  const QString opening = u'@' + run + u'-';
  const qsizetype at = text.lastIndexOf(opening);
  if (at < 0) return -1;
  const qsizetype digits = at + opening.size();
  const qsizetype end = text.indexOf(u'@', digits);
  bool ok = false;
  const int index = text.mid(digits, end - digits).toInt(&ok);
  return ok ? index : -1;
}

// The words a card's text shows: one text item each, in reading order.
void collectWords(const QQuickItem* item, QStringList& words) {
  for (const QQuickItem* child : item->childItems()) {
    if (!child->isVisible()) continue;
    if (QByteArray(child->metaObject()->className()).startsWith("QQuickText"))
      words << child->property("text").toString();
    collectWords(child, words);
  }
}

QString documentText(QQuickItem* item) {
  QString text;
  QMetaObject::invokeMethod(item, "getText", Q_RETURN_ARG(QString, text), Q_ARG(int, 0),
                            Q_ARG(int, item->property("length").toInt()));
  return text;
}

// The text an item shows: of the transcript view's rows (documents, whose "text" would be
// written out anew as HTML) the last ones, back to the first that holds one of the run's
// numbers; or a card's words.
QString shownText(QQuickItem* item, const QString& run) {
  if (item->objectName() == QLatin1String("transcriptText")) {
    const QString opening = u'@' + run + u'-';
    QString text;
    const QList<QQuickItem*> rows = item->childItems();
    for (auto row = rows.rbegin(); row != rows.rend() && !text.contains(opening); ++row) {
      if ((*row)->property("paragraphEnd").isValid()) text.prepend(documentText(*row));
    }
    return text;
  }
  QStringList words;
  collectWords(item, words);
  return words.join(u' ');
}

QString itemNameFor(const QString& target) {
  return target == kTranscript ? QStringLiteral("transcriptText")
                               : QStringLiteral("card:%1:text").arg(target);
}

// One message the stand-in sends, where its text goes, and its three moments.
struct Message {
  QString target;         // "transcript" or the category key
  double dueMs = 0;       // on the feed's schedule, from its start
  double sentMs = -1;     // written to the socket
  double appliedMs = -1;  // its text in the form
  double shownMs = -1;    // the frame that showed it
};

std::vector<Message> schedule(int rate, int seconds) {
  std::vector<Message> messages(static_cast<size_t>(rate) * seconds);
  for (size_t i = 0; i < messages.size(); ++i) {
    messages[i].dueMs = 1000.0 * static_cast<double>(i) / rate;
    messages[i].target =
        i % 5 == 4 ? documentation().at((i / 5) % documentation().size()).key : kTranscript;
  }
  return messages;
}

// The texts of a feed, made as each becomes due: the transcript grows turn by turn and each of
// its messages carries it whole, as the backend sends it, so texts made in advance would take
// memory that grows with the square of the feed's length.
class FeedTexts {
public:
  explicit FeedTexts(QString run) : run_(std::move(run)), turns_(turns()) {}

  QString next(const Message& message) {
    const int index = next_++;
    const QString mark = marker(run_, index);
    if (message.target != kTranscript) {
      const Documentation& field = documentation().at((index / 5) % documentation().size());
      return QString::fromUtf8(
          toJsonBytes(Json{{"category", field.key.toStdString()},
                           {field.key.toStdString(), (field.text + u' ' + mark).toStdString()}}));
    }
    if (!transcript_.isEmpty()) transcript_ += u' ';
    transcript_ += turns_.at(index % turns_.size()) + u' ' + mark;
    return QString::fromUtf8(
        toJsonBytes(Json{{"transcript", transcript_.toStdString()}, {"temporarytranscript", ""}}));
  }

private:
  QString run_;
  QStringList turns_;
  QString transcript_;
  int next_ = 0;
};

// For every target, the newest message whose text `textOf` holds; each target read once.
void markNewest(std::vector<Message>& messages, const QString& run, double now,
                double Message::*moment, const std::function<bool(const Message&)>& due,
                const std::function<QString(const QString& target)>& textOf) {
  QHash<QString, int> newest;
  for (size_t i = 0; i < messages.size(); ++i) {
    Message& message = messages[i];
    if (message.*moment >= 0 || !due(message)) continue;
    auto found = newest.find(message.target);
    if (found == newest.end())
      found = newest.insert(message.target, newestIn(textOf(message.target), run));
    if (static_cast<int>(i) <= *found) message.*moment = now;
  }
}

// The start of each frame: the window's update request, which polishes, synchronises, renders
// and swaps in one go on the offscreen platform's loop.
class FrameStarts : public QObject {
public:
  explicit FrameStarts(QQuickWindow* window) : window_(window) { window->installEventFilter(this); }
  ~FrameStarts() override { window_->removeEventFilter(this); }
  QElapsedTimer frame;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::UpdateRequest) frame.start();
    return false;
  }

private:
  QQuickWindow* window_;
};

struct RateReport {
  Figures applied;     // applied to shown
  Figures transcript;  // of those, the transcript's
  Figures sent;        // sent to shown
  double longestFrameMs = 0;
  double peakMemoryMb = 0;  // above what the process held when the feed began
  int unseen = 0;
};

// Feeds one recording at `rate` messages a second for `seconds` and times each message.
QCoro::Task<std::optional<RateReport>> feedRecording(AppUnderBench& app,
                                                     devstack::SessionEndpoint& endpoint,
                                                     PatientFormService& form, int rate,
                                                     int seconds) {
  auto* page = qobject_cast<ConversationPageState*>(app.currentState());
  if (!page) co_return std::nullopt;
  const int connectionsBefore = static_cast<int>(endpoint.connections().size());
  const size_t framesBefore = endpoint.frames().size();
  // Recording, and the first audio reached the stand-in. The record button ignores presses
  // for a moment after each change, so it is pressed until it takes one.
  const std::function<bool()> recording = [&] {
    return static_cast<int>(endpoint.connections().size()) > connectionsBefore &&
           endpoint.frames().size() > framesBefore && page->mainRecording();
  };
  for (int press = 0; press < 10 && !recording(); ++press) {
    QMetaObject::invokeMethod(page, "toggleRecording", Q_ARG(bool, false));
    co_await AppUnderBench::until(recording, 3s);
  }
  if (!recording()) co_return std::nullopt;
  const int connection = endpoint.connections().back().id;

  // Each feed's numbers apart from the earlier feeds' still in the transcript.
  const QString run = QStringLiteral("%1s%2").arg(rate).arg(seconds);
  std::vector<Message> messages = schedule(rate, seconds);
  FeedTexts texts(run);
  QElapsedTimer clock;
  const auto now = [&clock] { return static_cast<double>(clock.nsecsElapsed()) / 1e6; };
  const auto sent = [](const Message& m) { return m.sentMs >= 0; };
  QHash<QString, QPointer<QQuickItem>> items;  // found once, found again when replaced
  const auto itemText = [&](const QString& target) {
    QPointer<QQuickItem>& item = items[target];
    if (!item) item = findItem(app.currentPage(), itemNameFor(target));
    return item ? shownText(item, run) : QString();
  };
  // Connected before the page was made, so it sees the text reach the form before the page
  // redraws from it.
  const QMetaObject::Connection applied = QObject::connect(
      &form, &PatientFormService::formChanged, &form,
      [&] {
        markNewest(messages, run, now(), &Message::appliedMs, sent,
                   [&form](const QString& target) { return form.form().fieldValue(target); });
      },
      Qt::DirectConnection);
  double longestFrame = 0;
  FrameStarts starts(app.window());
  const QMetaObject::Connection frames = QObject::connect(
      app.window(), &QQuickWindow::frameSwapped, app.window(),
      [&] {
        const double swapped = now();
        if (starts.frame.isValid())
          longestFrame = std::max(longestFrame, starts.frame.nsecsElapsed() / 1e6);
        starts.frame.invalidate();
        markNewest(
            messages, run, swapped, &Message::shownMs,
            [](const Message& m) { return m.appliedMs >= 0; }, itemText);
      },
      Qt::DirectConnection);
  resetPeakResidentSet();
  const qint64 residentBefore = residentSetBytes();
  clock.start();
  for (Message& message : messages) {
    const double wait = message.dueMs - now();
    if (wait > 0)
      co_await QCoro::sleepFor(std::chrono::microseconds(static_cast<qint64>(wait * 1000)));
    const QString text = texts.next(message);
    message.sentMs = now();
    endpoint.sendText(connection, text);
  }
  // The coordinator's pacing carries at most 20 texts a second; a faster feed drains later.
  const auto drainBound = std::chrono::seconds(10 + seconds * rate / 15);
  co_await AppUnderBench::until(
      [&] {
        return std::all_of(messages.begin(), messages.end(),
                           [](const Message& m) { return m.shownMs >= 0; });
      },
      drainBound);
  const double peakMemoryMb =
      static_cast<double>(peakResidentSetBytes() - residentBefore) / (1024.0 * 1024.0);
  QObject::disconnect(applied);
  QObject::disconnect(frames);
  QMetaObject::invokeMethod(page, "toggleRecording", Q_ARG(bool, true));
  // The stop waits for the final transcript; the next recording starts from idle.
  RecordingStateNotifier& session = page->services().recording.recording();
  co_await AppUnderBench::until(
      [&] { return session.state().state == RecordingState::idle && !page->mainRecording(); });

  RateReport report;
  std::vector<double> fromApplied;
  std::vector<double> transcriptApplied;
  std::vector<double> fromSent;
  for (const Message& message : messages) {
    if (message.shownMs < 0) {
      ++report.unseen;
      continue;
    }
    fromApplied.push_back(message.shownMs - message.appliedMs);
    if (message.target == kTranscript)
      transcriptApplied.push_back(message.shownMs - message.appliedMs);
    fromSent.push_back(message.shownMs - message.sentMs);
  }
  report.applied = Figures::of(std::move(fromApplied));
  report.transcript = Figures::of(std::move(transcriptApplied));
  report.sent = Figures::of(std::move(fromSent));
  report.longestFrameMs = longestFrame;
  report.peakMemoryMb = peakMemoryMb;
  co_return report;
}

QCoro::Task<bool> openConsultation(AppUnderBench& app) {
  app.navigator().push(QStringLiteral("/conversation"),
                       QVariantMap{{"patientId", qEnvironmentVariable(kPatientIdVariable)},
                                   {"patientName", qEnvironmentVariable(kPatientNameVariable)},
                                   {"fromHotkey", false}});
  const bool shown = co_await app.shown(QStringLiteral("/conversation"));
  const bool ready = shown && co_await AppUnderBench::until([&] {
                       auto* page = qobject_cast<ConversationPageState*>(app.currentState());
                       return page && page->isInitialized();
                     });
  if (!ready) co_return false;
  // The transcript beside the cards, as a doctor who follows it has it.
  QObject* sidebar = app.currentState()->property("sidebar").value<QObject*>();
  if (sidebar && sidebar->property("collapsed").toBool())
    QMetaObject::invokeMethod(sidebar, "toggleSidebar");
  co_return true;
}

QCoro::Task<int> measure(AppUnderBench& app) {
  devstack::SessionEndpoint& endpoint = app.backend().sessions;
  // The form outlives the page; opened once to reach it, the page is opened anew for the feed,
  // its observers then coming after the bench's.
  if (!co_await openConsultation(app)) {
    printLine(QStringLiteral("ui_latency: the consultation page did not open"));
    co_return 2;
  }
  PatientFormService& form =
      qobject_cast<ConversationPageState*>(app.currentState())->services().recording.patientForm();
  app.navigator().replaceAll(QStringLiteral("/home"));
  if (!co_await app.shown(QStringLiteral("/home")) || !co_await openConsultation(app)) {
    printLine(QStringLiteral("ui_latency: the consultation page did not open again"));
    co_return 2;
  }
  bool met = true;
  for (const int rate : positiveNumbers(qEnvironmentVariable(kRatesVariable))) {
    // The peak of the shortest feed at this rate, per second of feed.
    std::optional<double> shortestPerSecond;
    for (const int seconds : positiveNumbers(qEnvironmentVariable(kSecondsVariable))) {
      const std::optional<RateReport> report =
          co_await feedRecording(app, endpoint, form, rate, seconds);
      if (!report) {
        printLine(QStringLiteral("ui_latency: the recording did not start"));
        co_return 2;
      }
      const double perSecond = report->peakMemoryMb / seconds;
      if (!shortestPerSecond) shortestPerSecond = perSecond;
      const bool linear = perSecond <= kMemoryGrowthAllowance * std::max(*shortestPerSecond, 1.0);
      const bool ok = report->unseen == 0 && report->applied.p99 <= kLatencyGoalMs &&
                      report->longestFrameMs <= kFrameGoalMs && linear;
      met = met && ok;
      printLine(QStringLiteral("%1 messages/s for %2 s: applied to frame %3 (transcript %4); sent "
                               "to frame %5; longest frame %6 ms; peak memory +%7 MB%8%9")
                    .arg(rate)
                    .arg(seconds)
                    .arg(report->applied.text(), report->transcript.text(), report->sent.text())
                    .arg(report->longestFrameMs, 0, 'f', 1)
                    .arg(report->peakMemoryMb, 0, 'f', 1)
                    .arg(report->unseen ? QStringLiteral("; %1 never shown").arg(report->unseen)
                                        : QString())
                    .arg(ok ? QString()
                            : QStringLiteral("  (goal: applied to frame p99 <= 16 ms, frames <= "
                                             "50 ms, peak memory linear in the feed's length)")));
    }
  }
  co_return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const QCommandLineOption rates(QStringLiteral("rates"),
                                 QStringLiteral("Messages per second, one run each."),
                                 QStringLiteral("list"), QStringLiteral("10,50"));
  const QCommandLineOption seconds(QStringLiteral("seconds"),
                                   QStringLiteral("Lengths of the feeds, one run each per rate."),
                                   QStringLiteral("list"), QStringLiteral("20"));
  return runScreenBench(
      argc, argv,
      {QStringLiteral("ui_latency"),
       kPatients,
       {rates, seconds},
       [rates, seconds](const QCommandLineParser& parser) {
         QProcessEnvironment variables;
         variables.insert(QString::fromLatin1(kRatesVariable), parser.value(rates));
         variables.insert(QString::fromLatin1(kSecondsVariable), parser.value(seconds));
         return variables;
       },
       measure});
}
