/*
 * Checks the mailto link for a referral by taking it apart again and comparing each decoded field
 * with the text that went in.
 */
#include "app/notices/referral_invitation.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace tirva {
namespace {

// What the mail program reads back from the link must be exactly what was written, whatever
// the text holds; spaces travel as "%20", since some mail programs show "+" literally.
TEST(ReferralMailTest, SubjectAndBodyArriveUnchanged) {
  // These subjects hold characters that have a meaning of their own in a link: "&" and "=" divide
  // query items, "#" begins a fragment and "%" begins an escape.
  const QString subjects[] = {
      QStringLiteral("Empfehlung für Tirva – Dr. Müller"),
      QStringLiteral("A & B = C"),
      QStringLiteral("1+1 ?#%"),
  };
  // The line breaks, umlauts and plus sign in the body have to survive the encoding as well.
  const QString body =
      QStringLiteral("Guten Tag,\n\nName: Ärztin Öz\nE-Mail oder Telefon: a+b@x.de");
  for (const QString& subject : subjects) {
    const QUrl mail = buildReferralMailto(QStringLiteral("empfehlung@tirva.example"),
                                          QStringLiteral("support@tirva.example"), subject, body);
    ASSERT_TRUE(mail.isValid()) << subject.toStdString();
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), QStringLiteral("empfehlung@tirva.example"));
    const QUrlQuery query(mail);
    // Read by position, so this also fixes the copy address as the first field.
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).value(0).first, QStringLiteral("cc"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("cc"), QUrl::FullyDecoded),
              QStringLiteral("support@tirva.example"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
    const QByteArray encoded = mail.toEncoded();
    EXPECT_TRUE(encoded.contains("%20")) << encoded.constData();
    EXPECT_FALSE(encoded.mid(encoded.indexOf('?')).contains(' ')) << encoded.constData();
    // fromPercentEncoding leaves "+" as it is, so a space written as "+" would raise the count.
    // For the subject "1+1 ?#%" one plus comes from the subject and one from the body, which makes
    // 2.
    EXPECT_EQ(QUrl::fromPercentEncoding(encoded).count(QLatin1Char('+')),
              subject.count('+') + body.count('+'))
        << encoded.constData();
  }
}

TEST(ReferralMailTest, WithoutACopyAddressThereIsNoCopy) {
  const QUrlQuery query(buildReferralMailto(QStringLiteral("empfehlung@tirva.example"), {},
                                            QStringLiteral("Betreff"), QStringLiteral("Text")));
  EXPECT_FALSE(query.hasQueryItem(QStringLiteral("cc")));
  // Subject and body remain, so an empty copy address leaves no blank field behind.
  EXPECT_EQ(query.queryItems().size(), 2);
}

}  // namespace
}  // namespace tirva
