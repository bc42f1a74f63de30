/*
 * Checks what may be written out about an exception: the name of its type, the full text for the
 * application's own errors, and only type and text length for others. The input is an
 * exception_ptr, so a null pointer and a thrown value that is no exception class have to be
 * handled as well.
 */
#include "app/platform/base/errors.h"
#include "app/platform/base/json.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tirva {
namespace {

TEST(ErrorTypeNameTest, NamesTheTypeWithoutTheErrorsText) {
  // The application's own type is named without its namespace, whereas the standard one below
  // keeps std::.
  EXPECT_EQ(errorTypeName(std::make_exception_ptr(TimeoutError(QStringLiteral("Patient Weber")))),
            QStringLiteral("TimeoutError"));
  EXPECT_EQ(errorTypeName(std::make_exception_ptr(std::runtime_error("x"))),
            QStringLiteral("std::runtime_error"));
  EXPECT_EQ(errorTypeName(std::make_exception_ptr(42)), QStringLiteral("int"));
  EXPECT_EQ(errorTypeName(nullptr), QStringLiteral("none"));
}

// A library's error quotes what it read; only our own errors' texts pass.
TEST(OwnErrorTextTest, KeepsOurOwnMessagesAndOnlyTheTypeAndLengthOfAnyOther) {
  EXPECT_EQ(ownErrorText(std::make_exception_ptr(TimeoutError(QStringLiteral("Send timed out")))),
            QStringLiteral("Send timed out"));
  std::exception_ptr parseError;
  try {
    // The text breaks off inside the string, and the parser's message quotes what it had read up
    // to there.
    const Json document = Json::parse(R"({"history": "Mustermann hustet)");
    ADD_FAILURE() << document.dump();
  } catch (...) {
    parseError = std::current_exception();
  }
  ASSERT_TRUE(parseError);
  // Guards the test itself: if the raw description lacked the name, its absence from the redacted
  // text would prove nothing.
  ASSERT_TRUE(describeError(parseError).contains(QStringLiteral("Mustermann")));
  const QString text = ownErrorText(parseError);
  EXPECT_FALSE(text.contains(QStringLiteral("Mustermann"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("parse_error"))) << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral(" characters]"))) << text.toStdString();
  // "Erika" has five letters; the count is passed on, the name is not.
  EXPECT_EQ(ownErrorText(std::make_exception_ptr(std::runtime_error("Erika"))),
            QStringLiteral("std::runtime_error [redacted, 5 characters]"));
  // An int carries no text, so no length follows the type.
  EXPECT_EQ(ownErrorText(std::make_exception_ptr(42)), QStringLiteral("int"));
  EXPECT_EQ(ownErrorText(nullptr), QStringLiteral("no error"));
}

}  // namespace
}  // namespace tirva
