// Synthetic keyboard and mouse input: the key state, what an edit does with keys, and the log.
#include "native/desktop_sim/desktop_sim.h"

namespace desktop_sim {

namespace {

constexpr std::uint16_t kShiftKey = 0x10, kControlKey = 0x11, kMenuKey = 0x12, kInsertKey = 0x2D;

bool isModifier(std::uint16_t virtualKey) {
  // The generic keys and their left and right variants (0xA0 to 0xA5).
  return virtualKey == kShiftKey || virtualKey == kControlKey || virtualKey == kMenuKey ||
         (virtualKey >= 0xA0 && virtualKey <= 0xA5);
}

}  // namespace

// Spends one call of the budget, however many events the call carries. After refuseInputAfter(2)
// two calls pass and the third is refused; an empty budget optional never refuses.
bool Desktop::takeInputCall() {
  if (!inputCallsLeft_) return true;
  if (*inputCallsLeft_ == 0) return false;
  --*inputCallsLeft_;
  return true;
}

void Desktop::refuseInputAfter(std::size_t calls) {
  std::lock_guard lock(mutex_);
  inputCallsLeft_ = calls;
}

// Runs the delivery at once or hands it to the clock, and with mutex_ held either way. Returns the
// number of events accepted, so 0 tells a refused call from one that is merely delayed.
std::size_t Desktop::takeInput(std::size_t events, std::function<void()> deliverLocked) {
  std::int64_t delayMs = 0;
  {
    // The scope ends this lock before the clock is called, because the delayed delivery takes
    // mutex_ itself.
    std::lock_guard lock(mutex_);
    if (!takeInputCall()) return 0;
    // The delay applies only under a virtual clock; otherwise delivery is immediate.
    delayMs = clock_.isVirtual() ? keyDeliveryDelayMs_ : 0;
    if (delayMs <= 0) {
      deliverLocked();
      return events;
    }
  }
  // Taken now, handled later and in the order sent: as a program that is busy reads its input
  // queue, where keys and mouse buttons wait alike.
  clock_.at(clock_.nowMs() + delayMs, [this, deliver = std::move(deliverLocked)] {
    std::lock_guard lock(mutex_);
    deliver();
  });
  return events;
}

std::size_t Desktop::sendKeyInput(const std::vector<KeyInput>& events) {
  // The events are captured by copy, since a delayed delivery can run after the caller's vector is
  // gone.
  return takeInput(events.size(), [this, events] { deliverKeysLocked(events); });
}

void Desktop::setKeyDeliveryDelay(std::int64_t ms) {
  std::lock_guard lock(mutex_);
  keyDeliveryDelayMs_ = ms;
}

std::int64_t Desktop::keyDeliveryDelayMs() const {
  std::lock_guard lock(mutex_);
  return keyDeliveryDelayMs_;
}

void Desktop::deliverKeysLocked(const std::vector<KeyInput>& events) {
  for (const KeyInput& event : events) {
    using Kind = InputRecord::Kind;
    // Focus is read at delivery, so delayed keys go to whatever has the focus by then, not when
    // they were sent.
    const ElementId focus = focusedLocked();
    InputRecord record{.window = foreground_, .element = focus, .atMs = clock_.nowMs()};
    if (event.unicode) {
      record.kind = event.up ? Kind::characterUp : Kind::characterDown;
      record.character = event.character;
      // Character events type directly: they change no key state and ignore held modifiers.
      if (!event.up) typeLocked(focus, std::u16string(1, event.character));
    } else {
      record.kind = event.up ? Kind::keyUp : Kind::keyDown;
      record.virtualKey = event.virtualKey;
      // Must precede keyDownLocked, which reads modifiers from keys_: with Control down, then V
      // down, the V finds Control held and pastes.
      keys_[event.virtualKey] = !event.up;
      if (!event.up) keyDownLocked(event.virtualKey);
    }
    inputLog_.push_back(record);
  }
}

void Desktop::keyDownLocked(std::uint16_t virtualKey) {
  if (isModifier(virtualKey)) return;
  const auto held = [this](int key) {
    const auto found = keys_.find(key);
    return found != keys_.end() && found->second;
  };
  const bool shift = held(kShiftKey), control = held(kControlKey), alt = held(kMenuKey);
  const ElementId focus = focusedLocked();
  const auto edit = elements_.find(focus);
  const bool editable = edit != elements_.end() && edit->second.spec.value;
  // Control alone makes a shortcut and types nothing, even for keys without a meaning here.
  // Control with Alt goes on to the layout below.
  if (control && !alt) {
    if (!editable) return;
    if (virtualKey == 'A') edit->second.allSelected = true;
    // Copying an empty selection leaves the clipboard as it is.
    if (virtualKey == 'C' && edit->second.allSelected && !edit->second.spec.value->empty())
      clipboard_.writeTextUnlessOpen(*edit->second.spec.value);
    if (virtualKey == 'V') {
      // Pasting goes through typeLocked, so read-only and length limits hold for it; copying from
      // a read-only edit still works.
      if (const auto text = clipboard_.readTextUnlessOpen()) typeLocked(focus, *text);
    }
    return;
  }
  if (shift && !alt && virtualKey == kInsertKey) {
    if (const auto text = clipboard_.readTextUnlessOpen()) typeLocked(focus, *text);
    return;
  }
  unsigned state = shift ? kShiftHeld : 0u;
  // Control adds its bit only together with Alt, as Control alone has returned above.
  if (alt) state |= control ? kCtrlHeld | kAltHeld : kAltHeld;
  if (const auto character = layout_->character(static_cast<std::uint8_t>(virtualKey), state))
    typeLocked(focus, std::u16string(1, *character));
}

void Desktop::typeLocked(ElementId element, const std::u16string& text) {
  const auto edit = elements_.find(element);
  // Text for a missing, valueless or read-only element is dropped silently.
  if (edit == elements_.end() || !edit->second.spec.value || edit->second.spec.readOnly) return;
  takeText(edit->second, false, text);
}

// The value must be present, as it is dereferenced unchecked; typeLocked and sendTextMessage both
// test it first.
void Desktop::takeText(StoredElement& edit, bool replaceAll, const std::u16string& text) {
  std::u16string& value = *edit.spec.value;
  if (replaceAll || edit.allSelected) value.clear();
  edit.allSelected = false;
  std::u16string taken;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // With carriageReturnBreaks, "a\r\nb\nc" becomes "a\rb\rc"; the extra step of i skips the line
    // feed of a pair.
    const bool crlf = text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
    if (edit.spec.carriageReturnBreaks && (crlf || text[i] == u'\n')) {
      taken += u'\r';
      if (crlf) ++i;
      continue;
    }
    taken += text[i];
  }
  // 0 means no limit. With a limit of 5 and "abc" present, room is 2, so "wxyz" adds "wx". Testing
  // the size first keeps the unsigned subtraction from wrapping when the value is already too
  // long. Breaks are converted before this, so a converted pair counts as one character.
  if (const std::size_t limit = edit.spec.maxLength; limit > 0) {
    const std::size_t room = value.size() < limit ? limit - value.size() : 0;
    if (taken.size() > room) taken.resize(room);
  }
  value += taken;
}

std::size_t Desktop::sendMouseInput(MouseButtonEvent event) {
  // The button goes down where the cursor is now, whenever the program handles it.
  const auto [x, y] = cursorPos();
  return takeInput(1, [this, event, x, y] { deliverMouseLocked(event, x, y); });
}

void Desktop::deliverMouseLocked(MouseButtonEvent event, int x, int y) {
  // The position dates from sending, but what lies there is looked up at delivery, after any
  // windows have moved.
  const ElementId target = elementAtLocked(x, y);
  const Handle window = windowOfLocked(target);
  const bool down = event == MouseButtonEvent::leftDown;
  inputLog_.push_back({.kind = down ? InputRecord::Kind::leftDown : InputRecord::Kind::leftUp,
                       .x = x,
                       .y = y,
                       .window = window,
                       .element = target,
                       .atMs = clock_.nowMs()});
  // A release, or a press on the bare desktop, is only logged.
  if (down && window) {
    // A click activates its window, whatever holds the foreground, and places the caret.
    foreground_ = window;
    raiseLocked(window);
    windowFocus_[window] = target;
    if (const auto edit = elements_.find(target); edit != elements_.end())
      edit->second.allSelected = false;
  }
}

void Desktop::setCursorPos(int x, int y) {
  std::lock_guard lock(mutex_);
  cursorX_ = x;
  cursorY_ = y;
}

std::pair<int, int> Desktop::cursorPos() const {
  std::lock_guard lock(mutex_);
  return {cursorX_, cursorY_};
}

std::vector<InputRecord> Desktop::inputLog() const {
  std::lock_guard lock(mutex_);
  return inputLog_;
}

void Desktop::setKeyboardLayout(const KeyboardLayout& layout) {
  std::lock_guard lock(mutex_);
  // Keeps a pointer, so the layout must outlive its use here.
  layout_ = &layout;
}

std::int16_t Desktop::keyScan(char16_t character) const {
  std::lock_guard lock(mutex_);
  return layout_->keyScan(character);
}

}  // namespace desktop_sim
