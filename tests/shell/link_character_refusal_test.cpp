// What comes in from outside never brings a character that turns the screen around or breaks a
// value over two lines, nor a value without a bound: each character (a line break, a direction
// override, a format character, a line separator, ...) and each overlong value, through each way
// in: a first start's launch link, a later start's link handed over the channel, a GDT file's
// value. A link is refused and the running program tells the user why; a GDT value loses the
// character.
#include "app/connectors/links/tirva_deep_link_service.h"
#include "app/core/app_strings.h"
#include "app/core/language_state.h"
#include "app/patients/screen_context.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/preferences_store.h"
#include "app/platform/storage/secure_store.h"
#include "app/shell/deep_link_channel.h"
#include "app/shell/deep_link_queue.h"
#include "app/transfer/gdt_import_parser.h"
#include "app/ui/toast_sink.h"

#include "tests/recording/screen_doubles.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QUrl>

#include <future>

#include <gtest/gtest.h>

namespace tirva::test {
namespace {

using namespace std::chrono_literals;

enum class Entry { firstStart, secondStart, gdtValue };

struct RefusalCase {
  const char* name;
  QString piece;  // put into the surname as it is, and percent-encoded
  // The reason the user reads for the link as written and for it percent-encoded; none: the
  // way in does not apply.
  const char* rawReason;
  const char* encodedReason;
  QString gdtValue;  // what a GDT surname with the piece reads as; empty: no GDT line holds it
};

struct RefusalParam {
  RefusalCase refusal;
  Entry entry;
};

void PrintTo(const RefusalParam& param, std::ostream* out) {
  *out << param.refusal.name;
}

// Each toast as "kind|title|text".
class Toasts final : public ToastSink {
public:
  void showToast(const QString& kind, const QString& title, const QString& text, int) override {
    shown.append(kind + u'|' + title + u'|' + text);
  }
  QStringList shown;
};

const QString kLinkStart =
    QStringLiteral("tirva://duria?patient_id=4711&vorname=Eva&geburtsdatum=05.03.1980&nachname=");
const QString kSurname = QStringLiteral("Mustermann");
const QString kPlainIdentifier = QStringLiteral("Mustermann | Eva | 05.03.1980 | 4711");

class LinkCharacterRefusalTest : public testing::TestWithParam<RefusalParam> {
protected:
  LinkCharacterRefusalTest() {
    navigation.route = Route{QStringLiteral("/home"), {}, 1};
    screen.attach(toasts, *language);
    queue.setDrain([this] { drain.drain(queue); });
  }

  // The link of the case's surname: the piece before "Mustermann", as written or encoded.
  static QString link(const QString& piece, bool encoded) {
    return kLinkStart + (encoded ? QString::fromUtf8(QUrl::toPercentEncoding(piece)) : piece) +
           kSurname;
  }

  // The start's link reaches the running program by the case's way in; then the home screen
  // lets the links be read.
  void start(const QString& link, Entry entry) {
    const QStringList arguments{QStringLiteral("scribe_app"), link};
    if (entry == Entry::firstStart) {
      queue.enqueueLaunchLinks(launchDeepLinks(arguments));
    } else {
      DeepLinkChannel first(
          SessionChannelPlace::inFolder(folder.filePath("channel"), QStringLiteral("deep-link")));
      ASSERT_EQ(first.claim({}), DeepLinkChannel::Start::instance);
      first.serve({[this](const QString& handed) { queue.enqueueDeepLink(handed); }, [] {},
                   [this](DeepLinkRefusal refusal) { queue.enqueueRefusal(refusal); }});
      std::future<DeepLinkChannel::Start> later = std::async(std::launch::async, [&] {
        DeepLinkChannel channel(
            SessionChannelPlace::inFolder(folder.filePath("channel"), QStringLiteral("deep-link")));
        return channel.claim(launchDeepLinks(arguments));
      });
      ASSERT_TRUE(waitUntil([&] { return later.wait_for(0s) == std::future_status::ready; }, 60s));
      ASSERT_EQ(later.get(), DeepLinkChannel::Start::handedOver);
    }
    queue.markHomeReached();
    ASSERT_TRUE(waitUntil([&] { return !drain.isDraining() && !queue.hasPending(); }));
  }

  // The link is refused: nobody is opened and one error toast gives the reason.
  void expectRefused(const char* reasonKey) {
    EXPECT_TRUE(imported.isEmpty()) << imported.join(u',').toStdString();
    ASSERT_EQ(toasts.shown.size(), 1) << toasts.shown.join(u',').toStdString();
    EXPECT_TRUE(toasts.shown.front().startsWith(QStringLiteral("error|")));
    EXPECT_TRUE(toasts.shown.front().contains(en.tr(QString::fromLatin1(reasonKey))))
        << toasts.shown.front().toStdString();
  }

  TempFolder folder;
  ManualClock clock{QDateTime(QDate(2025, 3, 4), QTime(10, 0))};
  MemorySecureStore secrets;
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("preferences.ini"))};
  std::unique_ptr<LanguageState> language = LanguageState::create(preferences, "en");
  const AppStrings en{QStringLiteral("en")};
  OneRouteNavigation navigation;
  Toasts toasts;
  ScreenContext screen{navigation};
  T2medContextStore contexts{clock};
  QStringList imported;
  DeepLinkQueue queue;
  // The drain as the application composes it.
  DeepLinkDrain drain{
      [this](QString handed) -> QCoro::Task<> {
        TirvaDeepLinkService service(
            {clock, secrets, preferences, contexts, screen, [this] {
               return [this](QString identifier) -> QCoro::Task<PatientImportResult> {
                 imported << identifier;
                 co_return PatientImportResult::succeeded(QStringLiteral("p-1"));
               };
             }});
        co_await service.process(std::move(handed));
      },
      [this](DeepLinkRefusal refusal) {
        TirvaDeepLinkService::showRefusal(screen, deepLinkRefusalKey(refusal));
      }};
};

TEST_P(LinkCharacterRefusalTest, IsRefusedOrDropped) {
  const RefusalCase& c = GetParam().refusal;
  const Entry entry = GetParam().entry;
  if (entry == Entry::gdtValue) {
    const QString value = c.piece + kSurname;
    const QString line = QStringLiteral("%1").arg(value.toUtf8().size() + 9, 3, 10, QChar(u'0')) +
                         QStringLiteral("3101") + value;
    const GdtParsedContent parsed =
        parseGdtContent(line + QStringLiteral("\r\n"), GdtLineLengths::charactersOrUtf8Bytes);
    ASSERT_EQ(parsed.record.fields.size(), 1);
    EXPECT_EQ(parsed.record.fields.front().value, c.gdtValue);
    return;
  }
  for (const bool encoded : {false, true}) {
    SCOPED_TRACE(encoded ? "percent-encoded" : "as written");
    const char* reason = encoded ? c.encodedReason : c.rawReason;
    imported.clear();
    toasts.shown.clear();
    start(link(c.piece, encoded), entry);
    if (!reason) {
      EXPECT_EQ(imported, QStringList{kPlainIdentifier});
      EXPECT_TRUE(toasts.shown.isEmpty()) << toasts.shown.join(u',').toStdString();
    } else {
      expectRefused(reason);
    }
  }
}

constexpr const char* kCharacters = "deepLink.refused.characters";

std::vector<RefusalCase> refusalCases() {
  const QString secondLink =
      QStringLiteral("tirva://duria?patient_id=666&vorname=Max&geburtsdatum=01.01.1970&nachname=");
  std::vector<RefusalCase> cases = {
      {"Nothing", QString(), nullptr, nullptr, kSurname},
      {"LineFeedStartingASecondLink", u'\n' + secondLink, kCharacters, kCharacters,
       secondLink + kSurname},
      {"CarriageReturn", QStringLiteral("\r"), kCharacters, kCharacters, kSurname},
      {"NextLine", QStringLiteral("\u0085"), kCharacters, kCharacters, kSurname},
      {"RightToLeftOverride", QStringLiteral("\u202E"), kCharacters, kCharacters, kSurname},
      {"LeftToRightMark", QStringLiteral("\u200E"), kCharacters, kCharacters, kSurname},
      {"RightToLeftMark", QStringLiteral("\u200F"), kCharacters, kCharacters, kSurname},
      {"LeftToRightEmbedding", QStringLiteral("\u202A"), kCharacters, kCharacters, kSurname},
      {"LeftToRightIsolate", QStringLiteral("\u2066"), kCharacters, kCharacters, kSurname},
      {"PopDirectionalIsolate", QStringLiteral("\u2069"), kCharacters, kCharacters, kSurname},
      {"ZeroWidthSpace", QStringLiteral("\u200B"), kCharacters, kCharacters, kSurname},
      {"ByteOrderMark", QStringLiteral("\uFEFF"), kCharacters, kCharacters, kSurname},
      {"LanguageTagAboveTheBasicPlane", QStringLiteral("\U000E0001"), kCharacters, kCharacters,
       kSurname},
      {"LineSeparator", QStringLiteral("\u2028"), kCharacters, kCharacters, kSurname},
      {"ParagraphSeparator", QStringLiteral("\u2029"), kCharacters, kCharacters, kSurname},
      {"SurnameOf5000Characters", QString(5000, u'a'), "deepLink.refused.valueTooLong",
       "deepLink.refused.valueTooLong", QString()},
      {"LinkOf20KiB", QString(20 * 1024, u'a'), "deepLink.refused.tooLong",
       "deepLink.refused.tooLong", QString()},
  };
  return cases;
}

std::vector<RefusalParam> refusalParams() {
  std::vector<RefusalParam> params;
  for (const RefusalCase& c : refusalCases()) {
    params.push_back({c, Entry::firstStart});
    params.push_back({c, Entry::secondStart});
    // A GDT line holds at most 999 bytes.
    if (!c.gdtValue.isEmpty()) params.push_back({c, Entry::gdtValue});
  }
  return params;
}

INSTANTIATE_TEST_SUITE_P(CharactersAndWaysIn, LinkCharacterRefusalTest,
                         testing::ValuesIn(refusalParams()),
                         [](const testing::TestParamInfo<RefusalParam>& info) {
                           const char* entry = info.param.entry == Entry::firstStart ? "FirstStart"
                                               : info.param.entry == Entry::secondStart
                                                   ? "SecondStart"
                                                   : "GdtValue";
                           return std::string(info.param.refusal.name) + "_" + entry;
                         });

}  // namespace
}  // namespace tirva::test
