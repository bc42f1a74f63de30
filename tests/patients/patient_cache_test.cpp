/*
 * Checks how typed patient identifiers become one common key, and a cache that finds patient ids
 * by that key and decrypted names by their ciphertext. Adding fills both lookups and removing
 * empties both for that id, which is then kept out for a while so that a late add cannot bring it
 * back. The block is timed on the manual clock, so its limit can be tested to the millisecond.
 */
#include "app/patients/patient_cache.h"
#include "app/patients/patient_name_key.h"
#include "app/platform/base/manual_clock.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tirva {
namespace {

TEST(PatientNameKeyTest, NormalisesTheFormsAPracticeTypes) {
  // With a d.m.yyyy date at the end, the three parts are joined by " | ". Without one, only the
  // first ", " is replaced, by a bare "|", and the rest stays as typed. Day and month keep their
  // digits, so 5.3.1980 and 05.03.1980 give different keys.
  const QList<QPair<QString, QString>> cases = {
      {"Müller, Jürgen 5.3.1980", "Müller | Jürgen | 5.3.1980"},
      {"  Meier,Anna   01.02.1970 ", "Meier | Anna | 01.02.1970"},
      {"Meier, Anna Maria 01.02.1970", "Meier | Anna Maria | 01.02.1970"},
      {"Meier,\u00A0Anna\u2003 1.2.1970", "Meier | Anna | 1.2.1970"},  // Unicode spaces
      {"Meier | Anna | 01.02.1970", "Meier | Anna | 01.02.1970"},      // already a key
      {"Meier|Anna", "Meier|Anna"},
      {"Meier, Anna", "Meier|Anna"},            // no birth date
      {"Meier, Anna 1970", "Meier|Anna 1970"},  // not d.m.yyyy
      {"Meier, Anna | 1.2.1970", "Meier|Anna | 1.2.1970"},
      {"Meier,Anna", "Meier,Anna"},  // no ", ": unchanged
      {"4711", "4711"},
      {"Meier, Anna 01.02.1970\nx", "Meier|Anna 01.02.1970\nx"},
  };
  for (const auto& [identifier, key] : cases)
    EXPECT_EQ(patientNameKey(identifier), key) << identifier.toStdString();
}

class PatientCacheTest : public ::testing::Test {
protected:
  ManualClock clock;
  PatientCache cache{clock};
  test::LogCapture log;
};

TEST_F(PatientCacheTest, LooksUpByTheLowerCasedNameKey) {
  cache.add("17", "c:i:p", "Müller, Jürgen 5.3.1980");
  // A finished key passes through normalisation unchanged, so callers may look up by key or by the
  // typed form, in either case of letters.
  EXPECT_EQ(cache.lookup("müller | JÜRGEN | 5.3.1980"), "17");
  EXPECT_EQ(cache.lookup("MÜLLER,   jürgen 5.3.1980"), "17");
  EXPECT_EQ(cache.lookup("Müller, Jürgen 05.03.1980"), std::nullopt);  // dates as typed
  EXPECT_EQ(cache.decryptedName("c:i:p"), "Müller, Jürgen 5.3.1980");
  EXPECT_EQ(cache.size(), 1);
  EXPECT_TRUE(log.contains("[PATIENT_CACHE] Added patient ID: 17. Total cached: 1"));
  EXPECT_TRUE(log.contains("[PATIENT_CACHE] Lookup: Found ID 17 (cache size: 1)"));
  EXPECT_TRUE(log.contains("[PATIENT_CACHE] Lookup: Not found (cache size: 1)"));
  // Names must not reach the log. "ller" is the part of the name after the umlaut, so the search
  // does not depend on how the umlaut is written.
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains("ller")) << line.toStdString();
}

TEST_F(PatientCacheTest, ARemovedPatientStaysOutForFiveSeconds) {
  cache.add("17", "c1", "Müller, Jürgen 5.3.1980");
  cache.add("18", "c2", "Meier, Anna 1.2.1970");
  cache.remove("17");
  EXPECT_EQ(cache.lookup("Müller, Jürgen 5.3.1980"), std::nullopt);
  // The ciphertext entry goes too, though the identifier was stored as typed.
  EXPECT_EQ(cache.decryptedName("c1"), std::nullopt);
  // Ids 17 and 18 were both cached, so this shows that the removal took only the ciphertext entry
  // of 17.
  EXPECT_EQ(cache.decryptedName("c2"), "Meier, Anna 1.2.1970");
  EXPECT_TRUE(log.contains("[PATIENT_CACHE] Removed 1 entries from encryptedToDecrypted"));
  EXPECT_TRUE(log.contains("[PATIENT_CACHE] Cache removal complete. Remaining cached patients: 1"));

  // The block lasts while less than 5000 ms have passed: an add at 4999 ms is skipped, one at 5000
  // ms is taken. The skipped add does not restart the period, or the one a millisecond later would
  // fail too.
  clock.advance(4999ms);
  cache.add("17", "c1", "Müller, Jürgen 5.3.1980");
  EXPECT_EQ(cache.lookup("Müller, Jürgen 5.3.1980"), std::nullopt);
  EXPECT_TRUE(
      log.contains("[PATIENT_CACHE] BLOCKED: Skipping add for recently deleted patient 17 "
                   "(deleted 4999ms ago)"));
  clock.advance(1ms);
  cache.add("17", "c1", "Müller, Jürgen 5.3.1980");
  EXPECT_EQ(cache.lookup("Müller, Jürgen 5.3.1980"), "17");

  // Another id under the same name is not blocked: a deleted patient can be added anew.
  cache.remove("17");
  cache.add("19", "c3", "Müller, Jürgen 5.3.1980");
  EXPECT_EQ(cache.lookup("Müller, Jürgen 5.3.1980"), "19");
}

TEST_F(PatientCacheTest, RemovingAnUnknownPatientOnlyWarns) {
  cache.add("18", "c2", "Meier, Anna 1.2.1970");
  cache.remove("99");
  EXPECT_TRUE(log.contains("[PATIENT_CACHE] WARNING: Patient ID not found in cache"));
  EXPECT_EQ(cache.size(), 1);
}

TEST_F(PatientCacheTest, ClearingEmptiesEverythingAndStartsANewGeneration) {
  cache.add("17", "c1", "Müller, Jürgen 5.3.1980");
  // Id 18 is removed without having been added, so the add after the clearing would expose a block
  // left over from before.
  cache.remove("18");
  // Only growth is asked of the generation, not a step of one. A caller that remembers the number
  // can tell that the cache was cleared in between.
  const quint64 before = cache.generation();
  cache.clearLocalData();
  EXPECT_EQ(cache.size(), 0);
  EXPECT_EQ(cache.decryptedName("c1"), std::nullopt);
  EXPECT_GT(cache.generation(), before);
  cache.add("18", "c2", "Meier, Anna 1.2.1970");  // no longer blocked
  EXPECT_EQ(cache.lookup("Meier, Anna 1.2.1970"), "18");
  EXPECT_TRUE(log.contains("[PATIENT_CACHE] Previous cache size: 1 patients"));
  EXPECT_TRUE(log.contains("[PATIENT_CACHE] Cache cleared"));
}

}  // namespace
}  // namespace tirva
