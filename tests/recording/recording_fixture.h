/*
 * Gives recording tests a patient form service wired to its state holders, a fake row store and a
 * manual clock. Ownership messages end in the sender's list, which a test can compare with the
 * texts built by the two static helpers.
 */
#pragma once

#include "app/platform/base/manual_clock.h"
#include "app/recording/field_protection/field_protection_notifier.h"
#include "app/recording/field_protection/field_protection_ownership.h"
#include "app/recording/form/icd_provenance.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/session_state/voice_mode_state_notifier.h"
#include "tests/recording/fake_patient_row_store.h"
#include "tests/support/log_capture.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tirva::test {

// Records the ownership messages as their wire texts, in the order sent.
class RecordingOwnershipSender final : public FieldOwnershipSender {
public:
  bool sendOwnership(bool edited, const QString& key) override {
    sent.append(fieldOwnershipMessage(edited, key));
    // Reports success for each message, so the reporter sees a sender that takes everything.
    return true;
  }
  QStringList sent;
};

// The form service with the state holders it resets, over an in-memory patients table.
class RecordingFixture : public ::testing::Test {
protected:
  RecordingFixture() { ownership.setSender(&sender); }

  static QString edited(const char* key) {
    return fieldOwnershipMessage(true, QString::fromUtf8(key));
  }
  static QString unlocked(const char* key) {
    return fieldOwnershipMessage(false, QString::fromUtf8(key));
  }

  LogCapture logs;
  // Declared ahead of the store, the voice mode and the service, which are all built from it.
  ManualClock clock;
  FakePatientRowStore store{clock};
  FieldProtectionNotifier protection;
  IcdProvenanceNotifier icdProvenance;
  VoiceModeNotifier voiceMode{clock};
  // Declared before the reporter, which is given a pointer to it, so that it is destroyed after
  // the reporter.
  RecordingOwnershipSender sender;
  FieldOwnershipReporter ownership{protection};
  PatientFormService service{clock, store, {protection, icdProvenance, voiceMode}};
};

}  // namespace tirva::test
