#pragma once

#include <QString>

namespace tirva {

class LanguageState;
class ToastSink;

// Shows every stored file or setting the application cannot read (UnreadableStoredData) as an
// error toast: the loading error of the current language, with what it is and the reader's
// error. The ones reported before show at once. Both must outlive `stopTellingUnreadableData`.
void tellUnreadableDataAsToasts(ToastSink& toasts, const LanguageState& language);
// Before the toasts go: later reports wait again.
void stopTellingUnreadableData();

}  // namespace tirva
