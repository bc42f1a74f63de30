/*
 * Checks how a crash report is addressed and packed. A DSN text is taken apart into key, project
 * and the address the envelope is posted to, and an envelope is written to bytes and read back.
 * Both parsers answer with an empty optional on malformed input, so the tests assert a value
 * before they look into it.
 */
#include "app/platform/crash_reports/crash_envelope.h"
#include "app/platform/crash_reports/crash_report_dsn.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

const QString kKey = QStringLiteral("0123456789abcdef0123456789abcdef");

TEST(CrashReportDsnTest, DerivesTheIngestAddressAndAuthHeader) {
  const auto dsn =
      CrashReportDsn::parse(QStringLiteral("https://%1@o1.ingest.example/42").arg(kKey));
  ASSERT_TRUE(dsn);
  EXPECT_EQ(dsn->publicKey, kKey);
  EXPECT_EQ(dsn->projectId, u"42");
  EXPECT_EQ(dsn->envelopeUrl.toString(), u"https://o1.ingest.example/api/42/envelope/");
  EXPECT_EQ(dsn->authHeader(QStringLiteral("c/1")),
            "Sentry sentry_version=7, sentry_client=c/1, sentry_key=" + kKey.toUtf8());

  // A path before the project number is kept in front of "/api/", and so is the port: "/base/7"
  // becomes "/base/api/7/envelope/".
  const auto local =
      CrashReportDsn::parse(QStringLiteral("http://%1@127.0.0.1:9000/base/7").arg(kKey));
  ASSERT_TRUE(local);
  EXPECT_EQ(local->envelopeUrl.toString(), u"http://127.0.0.1:9000/base/api/7/envelope/");
}

TEST(CrashReportDsnTest, RejectsMalformedDsns) {
  // Each text breaks one thing: the scheme, the key (absent or too short), a project that is not a
  // number, or the host.
  for (const QString& text :
       {QString(), QStringLiteral("not a url"), QStringLiteral("ftp://%1@host/42").arg(kKey),
        QStringLiteral("https://host/42"), QStringLiteral("https://abc123@host/42"),
        QStringLiteral("https://%1@host/project").arg(kKey),
        QStringLiteral("https://%1@/42").arg(kKey)}) {
    EXPECT_FALSE(CrashReportDsn::parse(text)) << text.toStdString();
  }
}

TEST(CrashEnvelopeTest, RoundTripsItemsWhosePayloadHoldsLineBreaks) {
  CrashEnvelope envelope;
  envelope.header = {{"event_id", "abc"}};
  // The payload has 8 bytes, line break included. Its item header must state that length, since a
  // reader that stopped at the line break would cut the payload after 5 bytes.
  envelope.items.push_back({{{"type", "event"}}, QByteArray("{\"a\":\n1}")});
  envelope.items.push_back({{{"type", "attachment"}}, QByteArray("x")});
  const QByteArray bytes = envelope.serialize();
  EXPECT_TRUE(bytes.startsWith("{\"event_id\":\"abc\"}\n{\"type\":\"event\",\"length\":8}\n"));

  const auto parsed = CrashEnvelope::parse(bytes);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->header, envelope.header);
  ASSERT_EQ(parsed->items.size(), 2u);
  EXPECT_EQ(parsed->items[0].payload, envelope.items[0].payload);
  EXPECT_EQ(parsed->items[1].header.value("type", ""), "attachment");
}

TEST(CrashEnvelopeTest, RejectsMalformedEnvelopes) {
  // A stated length must be neither negative nor longer than the bytes that follow: 50 is refused
  // with only "short" behind it. An item header must also be an object, not a list.
  for (const QByteArray& bytes :
       {QByteArray(), QByteArray("not json\n"), QByteArray("{}\n{\"length\":50}\nshort\n"),
        QByteArray("{}\n{\"length\":-1}\nx\n"), QByteArray("{}\n[1]\n")}) {
    EXPECT_FALSE(CrashEnvelope::parse(bytes)) << bytes.toStdString();
  }
}

}  // namespace
}  // namespace tirva
