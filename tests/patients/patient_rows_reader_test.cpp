/*
 * Checks how readPatientRows turns the JSON answer of a download into two parallel lists, ids and
 * ciphertexts, where equal positions belong to one row. An answer that holds no rows gives empty
 * lists, while one broken row throws and discards the good ones too.
 */
#include "app/patients/patient_rows_reader.h"
#include "app/platform/base/errors.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

TEST(PatientRowsReaderTest, ReadsIdAndCiphertextOfEveryRowInOrder) {
  // The nested id 99 must not be taken for the row's own. The last id is the largest unsigned
  // 64-bit number, which a double or a signed integer would change.
  const QByteArray answer = R"([{"id":7,"patientnumber":"a\"b\\c\u00e4"}, 
 {"extra":{"x":[1,{"id":99}]},"patientnumber":"zwei","id":"8"},
 {"id":18446744073709551615,"patientnumber":"drei"}])";
  const StoredPatientRows rows = readPatientRows(answer);
  EXPECT_EQ(rows.ids, QStringList({"7", "8", "18446744073709551615"}));
  EXPECT_EQ(rows.ciphertexts, QStringList({QString::fromUtf8("a\"b\\cä"), "zwei", "drei"}));
}

TEST(PatientRowsReaderTest, AnAnswerWithoutRowsHasNone) {
  for (const QByteArray& answer :
       {QByteArray(), QByteArray("  "), QByteArray("[]"),
        QByteArray(R"({"id":1,"patientnumber":"x"})"), QByteArray("3")}) {
    const StoredPatientRows rows = readPatientRows(answer);
    EXPECT_TRUE(rows.ids.isEmpty()) << answer.toStdString();
    EXPECT_TRUE(rows.ciphertexts.isEmpty()) << answer.toStdString();
  }
}

// Each of these fails the whole download, as the import treats every failure: no patient found.
TEST(PatientRowsReaderTest, RowsThatCannotBeReadFailTheAnswer) {
  // Covers wrong types, missing fields, a bad row after a good one, and answers cut off midway.
  for (const QByteArray& answer :
       {QByteArray(R"([{"id":1,"patientnumber":null}])"),
        QByteArray(R"([{"id":1,"patientnumber":5}])"),
        QByteArray(R"([{"id":1,"patientnumber":["x"]}])"), QByteArray(R"([{"id":1}])"),
        QByteArray(R"([{"patientnumber":"x"}])"),
        QByteArray(R"([{"id":null,"patientnumber":"x"}])"),
        QByteArray(R"([{"id":1,"patientnumber":"x"},7])"), QByteArray(R"([[1]])"),
        QByteArray(R"([{"id":1,"patientnumber":"x"})"), QByteArray(R"([{"id":1,"patientn)")}) {
    EXPECT_THROW(readPatientRows(answer), DatabaseError) << answer.toStdString();
  }
}

}  // namespace
}  // namespace tirva
