/*
 * Raises the counter before announcing it, so slots read the new value.
 */
#include "app/consultation/cards/flush_edits_signal.h"

namespace tirva {

void FlushEditsSignal::bump() {
  ++value_;
  emit valueChanged(value_);
}

}  // namespace tirva
