#include "app/shell/deep_link_channel.h"
#include "app/shell/deep_link_queue.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <future>
#include <optional>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tirva::test {
namespace {

using Start = DeepLinkChannel::Start;
using namespace std::chrono_literals;

constexpr uid_t kOtherUser = 65534;

// Real sockets in a folder of the test's own; every later start runs in a thread of its own, as
// it would in a process of its own, because its waits block while the first instance's event
// loop answers.
class DeepLinkChannelTest : public testing::Test {
protected:
  SessionChannelPlace place() const {
    return SessionChannelPlace::inFolder(channelFolder(), QStringLiteral("deep-link"));
  }
  QString channelFolder() const { return folder_.filePath(QStringLiteral("channel")); }
  QString socketPath() const { return place().serverName(); }

  // The first instance, recording what later starts hand it.
  void startFirst() {
    ASSERT_EQ(first_.claim({}), Start::instance);
    first_.serve({[this](const QString& link) { links_.append(link); }, [this] { ++shown_; },
                  [this](DeepLinkRefusal refusal) { refusals_.append(refusal); }});
  }

  Start startLater(const LaunchLinks& launch) {
    std::future<Start> start = std::async(std::launch::async, [this, launch] {
      DeepLinkChannel later(place());
      return later.claim(launch);
    });
    EXPECT_TRUE(waitUntil([&] { return start.wait_for(0s) == std::future_status::ready; }, 60s));
    return start.get();
  }

  QTemporaryDir folder_;
  DeepLinkChannel first_{place()};
  QStringList links_;
  int shown_ = 0;
  QList<DeepLinkRefusal> refusals_;
};

TEST_F(DeepLinkChannelTest, LaterStartsHandOverAndTheFirstInstanceKeepsReceiving) {
  startFirst();
  const QString oversized = QStringLiteral("tirva://duria?patient_id=1&vorname=") +
                            QString(kMaxDeepLinkBytes, QLatin1Char('a'));
  LaunchLinks oversizedStart;
  {
    LogCapture log;
    oversizedStart = launchDeepLinks({QStringLiteral("scribe_app"), oversized});
    EXPECT_TRUE(log.contains(
        QStringLiteral("Launch link refused: %1 bytes, at most 16384").arg(oversized.size())));
    EXPECT_FALSE(log.contains(QStringLiteral("patient_id=1")));
  }
  EXPECT_TRUE(oversizedStart.links.isEmpty());
  EXPECT_EQ(oversizedStart.refused, QList<DeepLinkRefusal>{DeepLinkRefusal::tooLong});

  // Neither the start with the refused link nor a plain start becomes a second instance: each
  // asks the running one to show its window and ends; the refusal is handed over for the user.
  EXPECT_EQ(startLater(oversizedStart), Start::handedOver);
  EXPECT_EQ(startLater(launchDeepLinks({QStringLiteral("scribe_app")})), Start::handedOver);
  EXPECT_EQ(shown_, 2);
  EXPECT_TRUE(links_.isEmpty());
  EXPECT_EQ(refusals_, QList<DeepLinkRefusal>{DeepLinkRefusal::tooLong});

  ASSERT_EQ(startLater(launchDeepLinks(
                {QStringLiteral("scribe_app"), QStringLiteral(" tirva://duria?patient_id=7 ")})),
            Start::handedOver);
  ASSERT_EQ(startLater({{QStringLiteral("tirva://duria?patient_id=8")}, {}}), Start::handedOver);
  EXPECT_EQ(links_, (QStringList{"tirva://duria?patient_id=7", "tirva://duria?patient_id=8"}));
  EXPECT_TRUE(QFile::exists(socketPath()));
}

TEST_F(DeepLinkChannelTest, ASocketLeftByAnEndedRunIsTakenOver) {
  ASSERT_FALSE(place().prepare());
  // What a crashed instance leaves: its socket file, with nobody listening on it.
  const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray path = QFile::encodeName(socketPath());
  ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof address.sun_path);
  std::copy(path.begin(), path.end(), address.sun_path);
  ASSERT_EQ(::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(descriptor);
  ASSERT_EQ(::chmod(path.constData(), 0700), 0);

  {
    LogCapture log;
    startFirst();
    EXPECT_TRUE(log.contains(QStringLiteral("DeepLinkChannel: Socket of an ended run removed")));
  }
  EXPECT_EQ(startLater({{QStringLiteral("tirva://duria?patient_id=7")}, {}}), Start::handedOver);
  EXPECT_EQ(links_, QStringList{"tirva://duria?patient_id=7"});
}

struct SpoiledPlaceCase {
  const char* name;
  bool needsRoot;  // giving a file to another user
  std::function<void(const QByteArray& folder, const QByteArray& socket)> spoil;
  const char* reason;
};

void PrintTo(const SpoiledPlaceCase& c, std::ostream* out) {
  *out << c.name;
}

class SpoiledPlaceTest : public DeepLinkChannelTest,
                         public testing::WithParamInterface<SpoiledPlaceCase> {};

// A place that is not this user's alone gets no link and no second instance; the running
// instance's socket stays.
TEST_P(SpoiledPlaceTest, IsRefused) {
  const SpoiledPlaceCase& c = GetParam();
  if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  startFirst();
  c.spoil(QFile::encodeName(channelFolder()), QFile::encodeName(socketPath()));

  LogCapture log;
  DeepLinkChannel later(place());
  EXPECT_EQ(later.claim({{QStringLiteral("tirva://duria?patient_id=7")}, {}}), Start::refused);
  EXPECT_TRUE(log.contains(QString::fromUtf8(c.reason))) << log.lines().join('\n').toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("patient_id")));
  EXPECT_TRUE(QFile::exists(socketPath()));
  EXPECT_TRUE(links_.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Places, SpoiledPlaceTest,
    testing::Values(SpoiledPlaceCase{"FolderOpenToOthers", false,
                                     [](const QByteArray& folder, const QByteArray&) {
                                       ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
                                     },
                                     "is open to others (mode 0755)"},
                    SpoiledPlaceCase{"FolderOfAnotherUser", true,
                                     [](const QByteArray& folder, const QByteArray&) {
                                       ASSERT_EQ(
                                           ::chown(folder.constData(), kOtherUser, kOtherUser), 0);
                                     },
                                     "belongs to user 65534"},
                    SpoiledPlaceCase{"FolderIsALink", false,
                                     [](const QByteArray& folder, const QByteArray&) {
                                       const QByteArray real = folder + "-real";
                                       ASSERT_EQ(::rename(folder.constData(), real.constData()), 0);
                                       ASSERT_EQ(::symlink(real.constData(), folder.constData()),
                                                 0);
                                     },
                                     "is no folder"},
                    SpoiledPlaceCase{"SocketOpenToOthers", false,
                                     [](const QByteArray&, const QByteArray& socket) {
                                       ASSERT_EQ(::chmod(socket.constData(), 0777), 0);
                                     },
                                     "is open to others (mode 0777)"},
                    SpoiledPlaceCase{"SocketOfAnotherUser", true,
                                     [](const QByteArray&, const QByteArray& socket) {
                                       ASSERT_EQ(
                                           ::chown(socket.constData(), kOtherUser, kOtherUser), 0);
                                     },
                                     "belongs to user 65534"}),
    [](const testing::TestParamInfo<SpoiledPlaceCase>& info) { return info.param.name; });

// What another program of this user may write to the channel: only a link or the show request
// in UTF-8, a line at most a link long; anything else ends the connection unanswered.
TEST_F(DeepLinkChannelTest, RefusesRequestsThatAreNoLinkOrRequest) {
  startFirst();
  const QByteArray requests[] = {
      "tirva://duria?patient_id=7&vorname=\xFF\n",
      "x://y\n",
      "tirva://duria?patient_id=7&vorname=" + QByteArray(kMaxDeepLinkBytes, 'a') + "\n",
      "tirva://duria?patient_id=7" + QByteArray(2 * kMaxDeepLinkBytes, 'a'),
  };
  for (const QByteArray& request : requests) {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    ASSERT_TRUE(socket.waitForConnected(10000));
    socket.write(request);
    EXPECT_TRUE(waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 30s));
    EXPECT_FALSE(socket.canReadLine()) << "answered " << request.left(40).toStdString();
  }
  EXPECT_TRUE(links_.isEmpty());
  EXPECT_EQ(shown_, 0);
  // The running instance tells the user of each.
  EXPECT_EQ(refusals_, QList<DeepLinkRefusal>(std::size(requests), DeepLinkRefusal::unreadable));
}

// A server that answers on the channel but runs as another user (or in another session) gets
// nothing: this start ends, and says why for the user.
TEST_F(DeepLinkChannelTest, AServerOfAnotherUserGetsNothingAndTheRefusalSaysWhy) {
  startFirst();
  std::future<std::pair<Start, QString>> start = std::async(std::launch::async, [this] {
    DeepLinkChannel later(place(), [](QLocalSocket&) { return false; });
    const Start decided = later.claim({{QStringLiteral("tirva://duria?patient_id=7")}, {}});
    return std::pair{decided, later.refusal()};
  });
  ASSERT_TRUE(waitUntil([&] { return start.wait_for(0s) == std::future_status::ready; }, 60s));
  const auto [decided, refusal] = start.get();
  EXPECT_EQ(decided, Start::refused);
  EXPECT_EQ(refusal, QStringLiteral("another user's program answers on ") + socketPath());
  EXPECT_TRUE(links_.isEmpty());
  EXPECT_EQ(shown_, 0);
}

// The session's place is never in the shared temporary folder, where another user could create
// its names first: without a runtime folder of this user's alone it lies in the user's home.
TEST(SessionChannelPlaceTest, LiesInAFolderOfThisUsersAloneNeverTheSharedTemporaryOne) {
  const QByteArray kept = qgetenv("XDG_RUNTIME_DIR");
  QTemporaryDir runtime;
  const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  const struct {
    const char* name;
    std::optional<mode_t> mode;  // none: XDG_RUNTIME_DIR unset
    bool runtimeUsed;
  } cases[] = {{"unset", std::nullopt, false},
               {"open to others", 0777, false},
               {"this user's alone", 0700, true}};
  for (const auto& c : cases) {
    if (c.mode) {
      ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), *c.mode), 0);
      qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    } else {
      qunsetenv("XDG_RUNTIME_DIR");
    }
    const QString server =
        SessionChannelPlace::ofThisSession(QStringLiteral("tirva-deep-link")).serverName();
    EXPECT_TRUE(server.startsWith((c.runtimeUsed ? runtime.path() : home) + u'/'))
        << c.name << ": " << server.toStdString();
    EXPECT_FALSE(server.startsWith(QDir::tempPath() + QStringLiteral("/tirva-"))) << c.name;
  }
  if (kept.isNull())
    qunsetenv("XDG_RUNTIME_DIR");
  else
    qputenv("XDG_RUNTIME_DIR", kept);
}

}  // namespace
}  // namespace tirva::test
