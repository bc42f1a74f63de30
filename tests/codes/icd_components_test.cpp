/*
 * Checks how IcdComponents::fromEntryText splits a typed ICD entry into base code, certainty
 * letter and side letter, and how the result prints.
 */
#include "app/codes/icd_components.h"

#include <gtest/gtest.h>

using namespace tirva;

namespace {

struct IcdCase {
  const char* text;
  const char* base;
  std::optional<QString> sicherheit;
  std::optional<QString> seite;
};

TEST(IcdComponentsTest, SplitsCertaintyAndSideOffTheCode) {
  const std::optional<QString> none;
  // "M17.1RG" gives side R and certainty G, and "J0G" gives J0 and G, while "JG", which has no
  // digit, stays whole. A separate letter that is neither, such as X, is dropped. The base keeps
  // its case, but a split-off letter becomes upper case.
  const IcdCase cases[] = {
      {"", "", none, none},
      {"   ", "", none, none},
      {"J06.9 G", "J06.9", "G", none},
      {"J06.9G", "J06.9", "G", none},
      {"j06.9 g", "j06.9", "G", none},
      {"M17.1+R G", "M17.1", "G", "R"},
      {"M17.1RG", "M17.1", "G", "R"},
      {"M17.1 X", "M17.1", none, none},
      {"J0G", "J0", "G", none},
      {"JG", "JG", none, none},
      {"+J06.9", "J06.9", none, none},
      {"J06.9G+", "J06.9", "G", none},
      {"+++", "", none, none},
      {"H81.1 V A", "H81.1", "V", none},  // the second certainty is ignored
  };
  for (const IcdCase& icd : cases) {
    const IcdComponents expected{QString::fromLatin1(icd.base), icd.sicherheit, icd.seite};
    EXPECT_EQ(IcdComponents::fromEntryText(QString::fromLatin1(icd.text)), expected) << icd.text;
  }
}

TEST(IcdComponentsTest, ReadableForm) {
  EXPECT_EQ(IcdComponents::fromEntryText(QStringLiteral("J06.9 G")).toString(),
            QStringLiteral("IcdComponents(baseCode: J06.9, sicherheit: G, seite: null)"));
}

}  // namespace
