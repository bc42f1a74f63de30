/*
 * Keeps a single cancel request for the whole process, which stays set until clearSequenceCancel,
 * however often it is read.
 */
#include "app/automation/sequence_cancel.h"

namespace tirva {

namespace {

bool& cancelFlag() {
  static bool requested = false;
  return requested;
}

}  // namespace

void requestSequenceCancel() {
  cancelFlag() = true;
}

void clearSequenceCancel() {
  cancelFlag() = false;
}

bool sequenceCancelRequested() {
  return cancelFlag();
}

}  // namespace tirva
