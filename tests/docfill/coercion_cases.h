/*
 * A table of conversions between kinds of automation value, each row giving a source, a target
 * kind, the expected result code and the expected value. A test builds the source with input(),
 * converts it to `to`, compares the code with expectedResult and, when that is kOk, passes the
 * converted value to matches(). Rows refer to string literals instead of owning text, which lets
 * the table be constexpr.
 */
#pragma once

// Cases of the variant conversion of results, shared by the Linux tests (the library's own
// rules) and the Windows test program (the platform's conversion).

#include "native/docfill/dispatch/automation_value.h"
#include "native/docfill/dispatch/value_coercion.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace docfill::test {

// Fields that a row's kinds don't use hold 0 or an empty text as filler, and so do the expected
// fields of a failing row; check expectedResult before calling matches().
struct CoercionCase {
  const char* name;
  AutomationValue::Kind fromKind;
  std::int32_t fromNumber;  // for boolean (0 or 1) and int32
  std::u16string_view fromText;
  CoercedKind to;
  HResult expectedResult;
  std::int32_t expectedNumber;  // for boolean (0 or 1) and int32
  std::u16string_view expectedText;

  AutomationValue input() const {
    switch (fromKind) {
      case AutomationValue::Kind::null:
        return AutomationValue::null();
      case AutomationValue::Kind::boolean:
        // The comparison yields a bool and so picks the boolean constructor; passing fromNumber
        // itself would make an int32 value.
        return AutomationValue(fromNumber != 0);
      case AutomationValue::Kind::int32:
        return AutomationValue(fromNumber);
      case AutomationValue::Kind::text:
        return AutomationValue(std::u16string(fromText));
      // Kind::empty lands here and gives a default-constructed value, as does a kind without a
      // case above.
      default:
        return AutomationValue();
    }
  }
  // Whether a converted value is the expected one.
  bool matches(const AutomationValue& value) const {
    // The kind is checked before the content, so a value left unconverted fails and an accessor is
    // used only on a value of its own kind.
    switch (to) {
      case CoercedKind::boolean:
        return value.kind() == AutomationValue::Kind::boolean &&
               value.boolean() == (expectedNumber != 0);
      case CoercedKind::int32:
        return value.kind() == AutomationValue::Kind::int32 && value.int32() == expectedNumber;
      case CoercedKind::text:
        return value.kind() == AutomationValue::Kind::text && value.text() == expectedText;
    }
    return false;
  }
};

using Kind = AutomationValue::Kind;
inline constexpr HResult kOk = hresult::kOk;
inline constexpr HResult kMismatch = hresult::kTypeMismatch;

// The size is part of the type: raise 30 for a new row and lower it for a removed one, or the
// array ends in a zeroed row whose name is null. 2147483648 is one past the largest int32 and
// gives kOverflow, not a mismatch. The smallest int32 is written as -2147483647 - 1 because
// 2147483648 does not fit a 32-bit int.
inline constexpr std::array<CoercionCase, 30> kCoercionCases{{
    {"IntegerOneIsTrue", Kind::int32, 1, u"", CoercedKind::boolean, kOk, 1, u""},
    {"IntegerZeroIsFalse", Kind::int32, 0, u"", CoercedKind::boolean, kOk, 0, u""},
    {"NegativeIntegerIsTrue", Kind::int32, -1, u"", CoercedKind::boolean, kOk, 1, u""},
    {"TrueIsMinusOne", Kind::boolean, 1, u"", CoercedKind::int32, kOk, -1, u""},
    {"TrueAsText", Kind::boolean, 1, u"", CoercedKind::text, kOk, 0, u"-1"},
    {"FalseAsText", Kind::boolean, 0, u"", CoercedKind::text, kOk, 0, u"0"},
    {"IntegerAsText", Kind::int32, 42, u"", CoercedKind::text, kOk, 0, u"42"},
    {"NegativeIntegerAsText", Kind::int32, -7, u"", CoercedKind::text, kOk, 0, u"-7"},
    {"DigitsAsInteger", Kind::text, 0, u"12", CoercedKind::int32, kOk, 12, u""},
    {"DigitsWithBlanks", Kind::text, 0, u" 7 ", CoercedKind::int32, kOk, 7, u""},
    {"NegativeDigits", Kind::text, 0, u"-3", CoercedKind::int32, kOk, -3, u""},
    {"PlusSign", Kind::text, 0, u"+4", CoercedKind::int32, kOk, 4, u""},
    {"LargestInteger", Kind::text, 0, u"2147483647", CoercedKind::int32, kOk, 2147483647, u""},
    {"SmallestInteger", Kind::text, 0, u"-2147483648", CoercedKind::int32, kOk, -2147483647 - 1,
     u""},
    {"IntegerTooLarge", Kind::text, 0, u"2147483648", CoercedKind::int32, hresult::kOverflow, 0,
     u""},
    {"WordsAreNoInteger", Kind::text, 0, u"abc", CoercedKind::int32, kMismatch, 0, u""},
    {"EmptyTextIsNoInteger", Kind::text, 0, u"", CoercedKind::int32, kMismatch, 0, u""},
    {"TrueWord", Kind::text, 0, u"True", CoercedKind::boolean, kOk, 1, u""},
    {"FalseWordLowerCase", Kind::text, 0, u"false", CoercedKind::boolean, kOk, 0, u""},
    {"ZeroTextIsFalse", Kind::text, 0, u"0", CoercedKind::boolean, kOk, 0, u""},
    {"NumberTextIsTrue", Kind::text, 0, u"5", CoercedKind::boolean, kOk, 1, u""},
    {"OtherWordIsNoBoolean", Kind::text, 0, u"yes", CoercedKind::boolean, kMismatch, 0, u""},
    {"EmptyTextIsNoBoolean", Kind::text, 0, u"", CoercedKind::boolean, kMismatch, 0, u""},
    {"TextStaysText", Kind::text, 0, u"Befund", CoercedKind::text, kOk, 0, u"Befund"},
    {"EmptyIsFalse", Kind::empty, 0, u"", CoercedKind::boolean, kOk, 0, u""},
    {"EmptyIsZero", Kind::empty, 0, u"", CoercedKind::int32, kOk, 0, u""},
    {"EmptyIsEmptyText", Kind::empty, 0, u"", CoercedKind::text, kOk, 0, u""},
    {"NullIsNoBoolean", Kind::null, 0, u"", CoercedKind::boolean, kMismatch, 0, u""},
    {"NullIsNoInteger", Kind::null, 0, u"", CoercedKind::int32, kMismatch, 0, u""},
    {"NullIsNoText", Kind::null, 0, u"", CoercedKind::text, kMismatch, 0, u""},
}};

}  // namespace docfill::test
