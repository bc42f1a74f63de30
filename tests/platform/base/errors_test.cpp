#include "app/platform/base/errors.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tirva {
namespace {

TEST(ErrorTypeNameTest, NamesTheTypeWithoutTheErrorsText) {
  EXPECT_EQ(errorTypeName(std::make_exception_ptr(TimeoutError(QStringLiteral("Patient Weber")))),
            QStringLiteral("TimeoutError"));
  EXPECT_EQ(errorTypeName(std::make_exception_ptr(std::runtime_error("x"))),
            QStringLiteral("std::runtime_error"));
  EXPECT_EQ(errorTypeName(std::make_exception_ptr(42)), QStringLiteral("int"));
  EXPECT_EQ(errorTypeName(nullptr), QStringLiteral("none"));
}

}  // namespace
}  // namespace tirva
