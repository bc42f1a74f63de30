#pragma once

#include "app/consultation/screen/consultation_parameters.h"
#include "app/consultation/screen/conversation_page_state.h"
#include "app/shell/navigator.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace tirva::test {

// Follows the navigator as the application's shell does, without its window: a consultation
// route pushed gets its screen state (and the screen it covers is deactivated); a route that
// leaves activates the one it uncovers first and then disposes and deletes its own state; a
// stack replaced disposes every state it had. Routes other than "/conversation" have no state.
class HeadlessShell {
public:
  using MakeState = std::function<ConversationPageState*(const ConsultationParameters&)>;

  HeadlessShell(Navigator& navigator, MakeState make) : make_(std::move(make)) {
    QObject::connect(&navigator, &Navigator::pushed, &context_,
                     [this](const QString& name, const QVariant& arguments) {
                       ConversationPageState* covered = top();
                       add(name, arguments);
                       if (covered) covered->pageDeactivated();
                     });
    QObject::connect(&navigator, &Navigator::replacedTop, &context_,
                     [this](const QString& name, const QVariant& arguments) {
                       removeTop(1);
                       add(name, arguments);
                     });
    QObject::connect(&navigator, &Navigator::replacedRoutes, &context_,
                     [this](int count, const QString& name, const QVariant& arguments) {
                       ConversationPageState* covered =
                           static_cast<int>(stack_.size()) > count
                               ? stack_[stack_.size() - count - 1].get()
                               : nullptr;
                       removeTop(count);
                       add(name, arguments);
                       if (covered) covered->pageDeactivated();
                     });
    QObject::connect(&navigator, &Navigator::poppedTop, &context_, [this] {
      if (stack_.empty()) return;
      std::unique_ptr<ConversationPageState> left = std::move(stack_.back());
      stack_.pop_back();
      if (ConversationPageState* uncovered = top()) uncovered->pageActivated();
      if (left) left->dispose();
    });
    QObject::connect(&navigator, &Navigator::replacedAll, &context_,
                     [this](const QString& name, const QVariant& arguments) {
                       removeTop(static_cast<int>(stack_.size()));
                       add(name, arguments);
                     });
  }
  ~HeadlessShell() { clear(); }

  // The state of the top route, if it is a consultation.
  ConversationPageState* top() const { return stack_.empty() ? nullptr : stack_.back().get(); }
  // Every consultation state on the stack, the lowest first.
  std::vector<ConversationPageState*> pages() const {
    std::vector<ConversationPageState*> all;
    for (const auto& state : stack_)
      if (state) all.push_back(state.get());
    return all;
  }
  // The shell goes: every state is disposed.
  void clear() { removeTop(static_cast<int>(stack_.size())); }

private:
  void add(const QString& name, const QVariant& arguments) {
    if (name != QLatin1String("/conversation")) {
      stack_.emplace_back();
      return;
    }
    stack_.emplace_back(make_(ConsultationParameters::fromRouteArguments(arguments.toMap())));
  }
  void removeTop(int count) {
    for (int i = 0; i < count && !stack_.empty(); ++i) {
      std::unique_ptr<ConversationPageState> left = std::move(stack_.back());
      stack_.pop_back();
      if (left) left->dispose();
    }
  }

  MakeState make_;
  QObject context_;
  std::vector<std::unique_ptr<ConversationPageState>> stack_;
};

}  // namespace tirva::test
