#pragma once

namespace tirva {

// The process-wide request to end the running automation sequence: the consultation screen
// sets it on Escape; the sequence executor clears it when a run starts and ends the run as
// cancelled when it finds it set before an action. Used on the UI thread only.
void requestSequenceCancel();
void clearSequenceCancel();
bool sequenceCancelRequested();

}  // namespace tirva
