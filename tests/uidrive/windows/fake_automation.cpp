/*
 * Plays UI Automation from a plain list of nodes and keeps book on how its COM objects are used.
 * The registration puts a class object in place for this process; CoCreateInstance reaches it, and
 * the automation it makes hands out elements, arrays, conditions and a tree walker. All of them
 * come from State::make and share that one State, which keeps them in memory until the
 * registration ends, even after their last release. That is what lets live(), overReleased() and
 * mistypedConditions() give their answers afterwards. Interface pointers must therefore not be
 * used once the registration is gone.
 */
#include "tests/uidrive/windows/fake_automation.h"

namespace uidrive::wintest {

namespace {

constexpr uia::PropertyId kControlType = 30003;
constexpr uia::PropertyId kName = 30005;
constexpr uia::PropertyId kAutomationId = 30011;
constexpr uia::PropertyId kClassName = 30012;
constexpr uia::PropertyId kValue = 30045;

// What every object the fake hands out shares: its reference count, kept after it reached 0.
struct Counted {
  virtual ~Counted() = default;
  // Starts at 1 because, by COM's rules, a new object already carries the reference that its
  // receiver has to release.
  long references = 1;
  bool overReleased = false;
};

}  // namespace

// The node list and the book of all objects made from it. Objects hold a reference to this State,
// so it has to stay at one address for as long as they exist.
struct FakeAutomationRegistration::State {
  std::vector<FakeNode> tree;
  FactoryMode mode = FactoryMode::automation;
  // Owns the objects whatever their reference count says. A Release too many therefore meets a
  // living object that can record it, instead of freed memory.
  std::vector<std::unique_ptr<Counted>> objects;
  int mistyped = 0;

  // Makes an object, enters it in the book and returns a plain pointer. The caller gets the one
  // initial reference but not the memory, so it must call Release and never delete.
  template <typename Object, typename... Arguments>
  Object* make(Arguments&&... arguments) {
    auto object = std::make_unique<Object>(*this, std::forward<Arguments>(arguments)...);
    Object* made = object.get();
    objects.push_back(std::move(object));
    return made;
  }
};

namespace {

using State = FakeAutomationRegistration::State;

// The IUnknown part of the fake's counted objects, put on top of one interface. Counting is not
// atomic, so calls have to come from one thread at a time.
template <typename Interface>
class FakeCom : public Interface, public Counted {
public:
  FakeCom(State& state, const GUID& interfaceId) : state_(state), interfaceId_(interfaceId) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(const IID& wanted, void** object) override {
    if (!object) return E_POINTER;
    // An object answers only for IUnknown and for the one interface it was made with; the base
    // interfaces in between do not matter here.
    if (wanted != IID_IUnknown && wanted != interfaceId_) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    // The pointer handed out is a reference of its own, so the caller owes one Release for it on
    // top of those it already owed.
    AddRef();
    *object = static_cast<Interface*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count stays at 0 instead of going negative, which would turn into a huge ULONG; the
    // extra call is remembered in the flag. No object is destroyed here.
    if (references == 0) {
      overReleased = true;
      return 0;
    }
    return static_cast<ULONG>(--references);
  }

protected:
  State& state_;

private:
  GUID interfaceId_;
};

// Fills an interface method the fake does not play: the call fails with E_NOTIMPL and leaves its
// out parameters untouched. Because of override, a name or signature that the interface does not
// declare will not compile.
#define UNUSED_SLOT(name, ...)                           \
  HRESULT STDMETHODCALLTYPE name(__VA_ARGS__) override { \
    return E_NOTIMPL;                                    \
  }

// UI Automation's "not supported" value: an object of its own in a VT_UNKNOWN variant.
class NotSupported final : public FakeCom<IUnknown> {
public:
  explicit NotSupported(State& state) : FakeCom(state, IID_IUnknown) {}
};

// One search condition: true for everything, a property compared with a value, or two conditions
// joined by "and". Parts of an "and" may be "and" conditions themselves, so three criteria can be
// built as a pair whose first part is a pair.
class Condition final : public FakeCom<uia::IUIAutomationCondition> {
public:
  enum class Kind { always, property, both };

  Condition(State& state, Kind kind) : FakeCom(state, uia::kConditionInterface), kind_(kind) {
    // VariantCopy clears its target first and the destructor clears it last, so the variant must
    // be a valid empty one from the start, also for the kinds that never store a value.
    VariantInit(&value_);
  }
  ~Condition() override { VariantClear(&value_); }

  static Condition* property(State& state, uia::PropertyId property, VARIANT& value) {
    auto* condition = state.make<Condition>(Kind::property);
    condition->property_ = property;
    // The copy has its own BSTR, so the caller stays the owner of the variant it passed and must
    // still clear it.
    VariantCopy(&condition->value_, &value);
    // The control type has to come as a VT_I4 and any other property as a VT_BSTR. A control type
    // sent as text, for example, raises the count by one and the condition is still made, but it
    // then matches no node.
    const VARTYPE wanted = property == kControlType ? VT_I4 : VT_BSTR;
    if (value.vt != wanted) ++state.mistyped;
    return condition;
  }
  static Condition* both(State& state, uia::IUIAutomationCondition* first,
                         uia::IUIAutomationCondition* second) {
    auto* condition = state.make<Condition>(Kind::both);
    // The pair takes its own references, so the caller may release both parts right after joining
    // them.
    first->AddRef();
    second->AddRef();
    condition->parts_[0] = static_cast<Condition*>(first);
    condition->parts_[1] = static_cast<Condition*>(second);
    return condition;
  }
  // The "and" condition lets go of its parts as UI Automation would when it is released.
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = FakeCom::Release();
    // Release also returns 0 when it is called once too often. Setting the parts to null on the
    // first time keeps them from being released again, so only the pair itself is marked as
    // over-released.
    if (left == 0 && kind_ == Kind::both && parts_[0]) {
      parts_[0]->Release();
      parts_[1]->Release();
      parts_[0] = parts_[1] = nullptr;
    }
    return left;
  }

  // Tells whether a node meets the condition; an "and" asks its parts in turn and stops at the
  // first that fails. It may be called only while an "and" still holds its parts, that is, before
  // its last release.
  bool matches(const FakeNode& node) const {
    switch (kind_) {
      case Kind::always:
        return true;
      case Kind::both:
        return parts_[0]->matches(node) && parts_[1]->matches(node);
      case Kind::property:
        break;
    }
    if (property_ == kControlType) return value_.vt == VT_I4 && value_.lVal == node.controlType;
    if (value_.vt != VT_BSTR) return false;
    // The length comes from the BSTR itself, not from a terminator. OLECHAR is 16 bits wide on
    // Windows, so the characters can be read as char16_t.
    const std::u16string text(reinterpret_cast<const char16_t*>(value_.bstrVal),
                              SysStringLen(value_.bstrVal));
    if (property_ == kClassName) return text == node.className;
    if (property_ == kAutomationId) return text == node.automationId;
    // Only control type, class name and AutomationId can be searched for; a condition on another
    // property matches nothing.
    return false;
  }

private:
  Kind kind_;
  uia::PropertyId property_ = 0;
  VARIANT value_;
  Condition* parts_[2] = {nullptr, nullptr};
};

// Declared ahead because the array makes elements while Element, further down, makes arrays.
uia::IUIAutomationElement* newElement(State& state, int node);

// The result of a FindAll, kept as node indexes. Elements are made when they are asked for, so
// reading the same index twice gives two objects, each with a reference to release.
class ElementArray final : public FakeCom<uia::IUIAutomationElementArray> {
public:
  ElementArray(State& state, std::vector<int> nodes)
      : FakeCom(state, uia::kElementArrayInterface), nodes_(std::move(nodes)) {}

  HRESULT STDMETHODCALLTYPE get_Length(int* length) override {
    *length = static_cast<int>(nodes_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetElement(int index, uia::IUIAutomationElement** element) override {
    *element = nullptr;
    if (index < 0 || index >= static_cast<int>(nodes_.size())) return E_INVALIDARG;
    *element = newElement(state_, nodes_[static_cast<std::size_t>(index)]);
    return S_OK;
  }

private:
  std::vector<int> nodes_;
};

// One node of the tree as an element. It holds only the node's index and reads the list on each
// call, so several Element objects can stand for the same node.
class Element final : public FakeCom<uia::IUIAutomationElement> {
public:
  Element(State& state, int node) : FakeCom(state, uia::kElementInterface), node_(node) {}
  int node() const { return node_; }

  HRESULT STDMETHODCALLTYPE FindFirst(uia::TreeScopeValue scope,
                                      uia::IUIAutomationCondition* condition,
                                      uia::IUIAutomationElement** found) override {
    // Collects every match and takes the first, so FindFirst and the first entry of FindAll agree
    // on the node.
    const std::vector<int> matching = search(scope, condition);
    *found = matching.empty() ? nullptr : newElement(state_, matching.front());
    return S_OK;  // UI Automation answers success and no element when nothing matches
  }
  HRESULT STDMETHODCALLTYPE FindAll(uia::TreeScopeValue scope,
                                    uia::IUIAutomationCondition* condition,
                                    uia::IUIAutomationElementArray** found) override {
    *found = state_.make<ElementArray>(search(scope, condition));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(uia::PropertyId property,
                                                    VARIANT* value) override {
    VariantInit(value);
    const FakeNode& own = state_.tree[static_cast<std::size_t>(node_)];
    // Comes before the stored texts, so for such a node the value is read from the real control at
    // the time of the call, whatever the node's own value holds.
    if (property == kValue && own.valueFromWindow) return windowText(own.window, value);
    // Stays null for a property the fake does not know and for a node without a value. An empty
    // value still gives a pointer, so it is returned as an empty BSTR and not as "not supported".
    const std::u16string* text = property == kName                 ? &own.name
                                 : property == kAutomationId       ? &own.automationId
                                 : property == kClassName          ? &own.className
                                 : property == kValue && own.value ? &*own.value
                                                                   : nullptr;
    if (!text) {
      value->vt = VT_UNKNOWN;
      // The variant carries the object's initial reference. VariantClear on the receiving side
      // releases it; if that is forgotten, the object shows up in live().
      value->punkVal = state_.make<NotSupported>();
      return S_OK;
    }
    value->vt = VT_BSTR;
    // The variant owns this copy of the text, and the receiver frees it with VariantClear. BSTRs
    // are not in the book, so live() does not count one that was kept.
    value->bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text->data()),
                                       static_cast<UINT>(text->size()));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CurrentControlType(uia::ControlTypeId* type) override {
    *type = state_.tree[static_cast<std::size_t>(node_)].controlType;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CurrentNativeWindowHandle(uia::NativeHandle* window) override {
    *window =
        reinterpret_cast<uia::NativeHandle>(state_.tree[static_cast<std::size_t>(node_)].window);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CurrentBoundingRectangle(RECT* bounds) override {
    *bounds = state_.tree[static_cast<std::size_t>(node_)].bounds;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetClickablePoint(POINT* clickable, BOOL* gotClickable) override {
    // The middle of the bounds is given even when the node is not clickable; only the flag tells
    // the two apart. Bounds of 10, 50, 110, 80 give (60, 65) either way, and the call succeeds in
    // both cases.
    const FakeNode& own = state_.tree[static_cast<std::size_t>(node_)];
    *clickable =
        POINT{(own.bounds.left + own.bounds.right) / 2, (own.bounds.top + own.bounds.bottom) / 2};
    *gotClickable = own.clickable;
    return S_OK;
  }

  // From here on come the element methods the fake does not play. A caller that starts to use one
  // gets E_NOTIMPL until it is written out above.
  UNUSED_SLOT(unusedSetFocus)
  UNUSED_SLOT(unusedGetRuntimeId, void*)
  UNUSED_SLOT(unusedFindFirstBuildCache, uia::TreeScopeValue, void*, void*, void*)
  UNUSED_SLOT(unusedFindAllBuildCache, uia::TreeScopeValue, void*, void*, void*)
  UNUSED_SLOT(unusedBuildUpdatedCache, void*, void*)
  UNUSED_SLOT(unusedGetCurrentPropertyValueEx, uia::PropertyId, BOOL, VARIANT*)
  UNUSED_SLOT(unusedGetCachedPropertyValue, uia::PropertyId, VARIANT*)
  UNUSED_SLOT(unusedGetCachedPropertyValueEx, uia::PropertyId, BOOL, VARIANT*)
  UNUSED_SLOT(unusedGetCurrentPatternAs, int, const GUID&, void**)
  UNUSED_SLOT(unusedGetCachedPatternAs, int, const GUID&, void**)
  UNUSED_SLOT(unusedGetCurrentPattern, int, IUnknown**)
  UNUSED_SLOT(unusedGetCachedPattern, int, IUnknown**)
  UNUSED_SLOT(unusedGetCachedParent, uia::IUIAutomationElement**)
  UNUSED_SLOT(unusedGetCachedChildren, uia::IUIAutomationElementArray**)
  UNUSED_SLOT(unusedCurrentProcessId, int*)
  UNUSED_SLOT(unusedCurrentLocalizedControlType, BSTR*)
  UNUSED_SLOT(unusedCurrentName, BSTR*)
  UNUSED_SLOT(unusedCurrentAcceleratorKey, BSTR*)
  UNUSED_SLOT(unusedCurrentAccessKey, BSTR*)
  UNUSED_SLOT(unusedCurrentHasKeyboardFocus, BOOL*)
  UNUSED_SLOT(unusedCurrentIsKeyboardFocusable, BOOL*)
  UNUSED_SLOT(unusedCurrentIsEnabled, BOOL*)
  UNUSED_SLOT(unusedCurrentAutomationId, BSTR*)
  UNUSED_SLOT(unusedCurrentClassName, BSTR*)
  UNUSED_SLOT(unusedCurrentHelpText, BSTR*)
  UNUSED_SLOT(unusedCurrentCulture, int*)
  UNUSED_SLOT(unusedCurrentIsControlElement, BOOL*)
  UNUSED_SLOT(unusedCurrentIsContentElement, BOOL*)
  UNUSED_SLOT(unusedCurrentIsPassword, BOOL*)
  UNUSED_SLOT(unusedCurrentItemType, BSTR*)
  UNUSED_SLOT(unusedCurrentIsOffscreen, BOOL*)
  UNUSED_SLOT(unusedCurrentOrientation, int*)
  UNUSED_SLOT(unusedCurrentFrameworkId, BSTR*)
  UNUSED_SLOT(unusedCurrentIsRequiredForForm, BOOL*)
  UNUSED_SLOT(unusedCurrentItemStatus, BSTR*)
  UNUSED_SLOT(unusedCurrentLabeledBy, uia::IUIAutomationElement**)
  UNUSED_SLOT(unusedCurrentAriaRole, BSTR*)
  UNUSED_SLOT(unusedCurrentAriaProperties, BSTR*)
  UNUSED_SLOT(unusedCurrentIsDataValidForForm, BOOL*)
  UNUSED_SLOT(unusedCurrentControllerFor, uia::IUIAutomationElementArray**)
  UNUSED_SLOT(unusedCurrentDescribedBy, uia::IUIAutomationElementArray**)
  UNUSED_SLOT(unusedCurrentFlowsTo, uia::IUIAutomationElementArray**)
  UNUSED_SLOT(unusedCurrentProviderDescription, BSTR*)
  UNUSED_SLOT(unusedCachedProcessId, int*)
  UNUSED_SLOT(unusedCachedControlType, uia::ControlTypeId*)
  UNUSED_SLOT(unusedCachedLocalizedControlType, BSTR*)
  UNUSED_SLOT(unusedCachedName, BSTR*)
  UNUSED_SLOT(unusedCachedAcceleratorKey, BSTR*)
  UNUSED_SLOT(unusedCachedAccessKey, BSTR*)
  UNUSED_SLOT(unusedCachedHasKeyboardFocus, BOOL*)
  UNUSED_SLOT(unusedCachedIsKeyboardFocusable, BOOL*)
  UNUSED_SLOT(unusedCachedIsEnabled, BOOL*)
  UNUSED_SLOT(unusedCachedAutomationId, BSTR*)
  UNUSED_SLOT(unusedCachedClassName, BSTR*)
  UNUSED_SLOT(unusedCachedHelpText, BSTR*)
  UNUSED_SLOT(unusedCachedCulture, int*)
  UNUSED_SLOT(unusedCachedIsControlElement, BOOL*)
  UNUSED_SLOT(unusedCachedIsContentElement, BOOL*)
  UNUSED_SLOT(unusedCachedIsPassword, BOOL*)
  UNUSED_SLOT(unusedCachedNativeWindowHandle, uia::NativeHandle*)
  UNUSED_SLOT(unusedCachedItemType, BSTR*)
  UNUSED_SLOT(unusedCachedIsOffscreen, BOOL*)
  UNUSED_SLOT(unusedCachedOrientation, int*)
  UNUSED_SLOT(unusedCachedFrameworkId, BSTR*)
  UNUSED_SLOT(unusedCachedIsRequiredForForm, BOOL*)
  UNUSED_SLOT(unusedCachedItemStatus, BSTR*)
  UNUSED_SLOT(unusedCachedBoundingRectangle, RECT*)
  UNUSED_SLOT(unusedCachedLabeledBy, uia::IUIAutomationElement**)
  UNUSED_SLOT(unusedCachedAriaRole, BSTR*)
  UNUSED_SLOT(unusedCachedAriaProperties, BSTR*)
  UNUSED_SLOT(unusedCachedIsDataValidForForm, BOOL*)
  UNUSED_SLOT(unusedCachedControllerFor, uia::IUIAutomationElementArray**)
  UNUSED_SLOT(unusedCachedDescribedBy, uia::IUIAutomationElementArray**)
  UNUSED_SLOT(unusedCachedFlowsTo, uia::IUIAutomationElementArray**)
  UNUSED_SLOT(unusedCachedProviderDescription, BSTR*)

private:
  // What the control shows now (WM_GETTEXT, served by the thread that owns it).
  static HRESULT windowText(std::uintptr_t window, VARIANT* value) {
    const HWND control = reinterpret_cast<HWND>(window);
    // The length leaves out the terminator, so the buffer gets one character more, and the text is
    // then cut to what was really copied. For "Befund" that is 6, a buffer of 7, and 6 again. If
    // the text grows between the two calls, its end is cut off.
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
    value->vt = VT_BSTR;
    value->bstrVal = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
    return S_OK;
  }
  // The matching children, or all matching descendants in document order.
  std::vector<int> search(uia::TreeScopeValue scope, uia::IUIAutomationCondition* condition) {
    std::vector<int> matching;
    // Scope 4 searches the whole subtree; any other value looks at the direct children only. The
    // cast is valid because conditions come from this fake's own automation.
    collect(node_, scope == 4, *static_cast<Condition*>(condition), matching);
    return matching;
  }
  // Adds matches depth first, each node before its own children and siblings in list order. With
  // the parents -1, 0, 0, 1, a deep search from node 0 visits 1, 3, 2 and a shallow one 1, 2. The
  // starting node is not tested itself. Parent indexes must not form a loop, or the recursion
  // would not end.
  void collect(int parent, bool deep, const Condition& condition, std::vector<int>& matching) {
    for (int i = 0; i < static_cast<int>(state_.tree.size()); ++i) {
      if (state_.tree[static_cast<std::size_t>(i)].parent != parent) continue;
      if (condition.matches(state_.tree[static_cast<std::size_t>(i)])) matching.push_back(i);
      // Goes below a node whether or not it matched, so a match inside a node that does not match
      // is still found.
      if (deep) collect(i, deep, condition, matching);
    }
  }

  int node_;
};

uia::IUIAutomationElement* newElement(State& state, int node) {
  return state.make<Element>(node);
}

// Gets the node index back from an interface pointer. The cast is unchecked, so the pointer must
// be a non-null element made by this fake.
int nodeOf(uia::IUIAutomationElement* element) {
  return static_cast<Element*>(element)->node();
}

class Walker final : public FakeCom<uia::IUIAutomationTreeWalker> {
public:
  explicit Walker(State& state) : FakeCom(state, uia::kTreeWalkerInterface) {}

  HRESULT STDMETHODCALLTYPE GetParentElement(uia::IUIAutomationElement* element,
                                             uia::IUIAutomationElement** parent) override {
    // A node at the top has a negative parent; the answer is then success with a null element, as
    // for a search without a match.
    const int above = state_.tree[static_cast<std::size_t>(nodeOf(element))].parent;
    *parent = above < 0 ? nullptr : newElement(state_, above);
    return S_OK;
  }
};

// The root object that a client gets from CoCreateInstance. What it hands out is made anew for
// each call and carries one reference for the caller, so equal answers do not share a pointer.
class Automation final : public FakeCom<uia::IUIAutomation> {
public:
  explicit Automation(State& state) : FakeCom(state, uia::kUiAutomationInterface) {}

  // Compares node indexes, because two elements for the same node are usually different objects.
  HRESULT STDMETHODCALLTYPE CompareElements(uia::IUIAutomationElement* first,
                                            uia::IUIAutomationElement* second,
                                            BOOL* areSame) override {
    *areSame = nodeOf(first) == nodeOf(second);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ElementFromHandle(uia::NativeHandle window,
                                              uia::IUIAutomationElement** element) override {
    *element = nullptr;
    // Takes the first node with this handle. An unknown handle is an error here, while a point
    // that hits nothing is a success with a null element.
    for (std::size_t i = 0; i < state_.tree.size(); ++i) {
      if (state_.tree[i].window == reinterpret_cast<std::uintptr_t>(window)) {
        *element = newElement(state_, static_cast<int>(i));
        return S_OK;
      }
    }
    return E_INVALIDARG;
  }
  // The innermost element whose bounds hold the point (the last one listed wins).
  HRESULT STDMETHODCALLTYPE ElementFromPoint(POINT point,
                                             uia::IUIAutomationElement** element) override {
    int found = -1;
    for (std::size_t i = 0; i < state_.tree.size(); ++i) {
      const RECT& bounds = state_.tree[i].bounds;
      // Left and top belong to the bounds, right and bottom do not: with 10 to 210, x = 209 is
      // inside and x = 210 is not.
      if (point.x >= bounds.left && point.x < bounds.right && point.y >= bounds.top &&
          point.y < bounds.bottom)
        found = static_cast<int>(i);
    }
    *element = found < 0 ? nullptr : newElement(state_, found);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ControlViewWalker(uia::IUIAutomationTreeWalker** walker) override {
    *walker = state_.make<Walker>();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateTrueCondition(uia::IUIAutomationCondition** condition) override {
    *condition = state_.make<Condition>(Condition::Kind::always);
    return S_OK;
  }
  // The variant is passed by value, but its BSTR still belongs to the caller; the condition keeps
  // a copy.
  HRESULT STDMETHODCALLTYPE CreatePropertyCondition(
      uia::PropertyId property, VARIANT value, uia::IUIAutomationCondition** condition) override {
    *condition = Condition::property(state_, property, value);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateAndCondition(uia::IUIAutomationCondition* first,
                                               uia::IUIAutomationCondition* second,
                                               uia::IUIAutomationCondition** condition) override {
    *condition = Condition::both(state_, first, second);
    return S_OK;
  }

  UNUSED_SLOT(unusedCompareRuntimeIds, void*, void*, BOOL*)
  UNUSED_SLOT(unusedGetRootElement, uia::IUIAutomationElement**)
  UNUSED_SLOT(unusedGetFocusedElement, uia::IUIAutomationElement**)
  UNUSED_SLOT(unusedGetRootElementBuildCache, void*, uia::IUIAutomationElement**)
  UNUSED_SLOT(unusedElementFromHandleBuildCache, uia::NativeHandle, void*,
              uia::IUIAutomationElement**)
  UNUSED_SLOT(unusedElementFromPointBuildCache, POINT, void*, uia::IUIAutomationElement**)
  UNUSED_SLOT(unusedGetFocusedElementBuildCache, void*, uia::IUIAutomationElement**)
  UNUSED_SLOT(unusedCreateTreeWalker, uia::IUIAutomationCondition*, uia::IUIAutomationTreeWalker**)
  UNUSED_SLOT(unusedContentViewWalker, uia::IUIAutomationTreeWalker**)
  UNUSED_SLOT(unusedRawViewWalker, uia::IUIAutomationTreeWalker**)
  UNUSED_SLOT(unusedRawViewCondition, uia::IUIAutomationCondition**)
  UNUSED_SLOT(unusedControlViewCondition, uia::IUIAutomationCondition**)
  UNUSED_SLOT(unusedContentViewCondition, uia::IUIAutomationCondition**)
  UNUSED_SLOT(unusedCreateCacheRequest, void**)
  UNUSED_SLOT(unusedCreateFalseCondition, uia::IUIAutomationCondition**)
  UNUSED_SLOT(unusedCreatePropertyConditionEx, uia::PropertyId, VARIANT, int,
              uia::IUIAutomationCondition**)
};

// The class object, which lives as long as its registration (not counted among the objects).
class Factory final : public IClassFactory {
public:
  explicit Factory(State& state) : state_(state) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(const IID& wanted, void** object) override {
    if (wanted != IID_IUnknown && wanted != IID_IClassFactory) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = this;
    return S_OK;
  }
  // The registration owns the factory and deletes it, so the counts are fixed numbers and a
  // Release never ends its life.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, const IID& wanted,
                                           void** object) override {
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // Refusing comes before anything is made, so a refused creation leaves the book of objects
    // empty.
    if (state_.mode == FactoryMode::refuse) return E_NOINTERFACE;
    Automation* automation = state_.make<Automation>();
    const HRESULT result = automation->QueryInterface(wanted, object);
    // Drops the reference from make after QueryInterface has added the caller's own. On success
    // one is left, which is the caller's; for an interface the automation does not have, none is
    // left and live() does not count the object.
    automation->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
  State& state_;
};

#undef UNUSED_SLOT

}  // namespace

// Sets up the state and then the factory that refers to it, before COM learns of the class and
// could call in. COM must already be initialized on this thread, otherwise registering fails and
// the cookie ends up 0.
FakeAutomationRegistration::FakeAutomationRegistration(std::vector<FakeNode> tree, FactoryMode mode)
    : state_(std::make_unique<State>()) {
  state_->tree = std::move(tree);
  state_->mode = mode;
  factory_ = new Factory(*state_);
  // Registered for in-process use, the class object is found by CoCreateInstance in this process,
  // and REGCLS_MULTIPLEUSE lets it serve any number of creations.
  if (FAILED(CoRegisterClassObject(uia::kUiAutomationClass, factory_, CLSCTX_INPROC_SERVER,
                                   REGCLS_MULTIPLEUSE, &cookie_)))
    cookie_ = 0;
}

FakeAutomationRegistration::~FakeAutomationRegistration() {
  // Revoking comes first, because COM holds a pointer to the factory until then and calls Release
  // on it. The state goes last, as a member, and takes all objects with it.
  if (cookie_) CoRevokeClassObject(cookie_);
  delete static_cast<Factory*>(factory_);
}

// Counts objects that still have a reference. After a client has let go of everything this is 0,
// even though the objects themselves are still in the book.
int FakeAutomationRegistration::live() const {
  int live = 0;
  for (const auto& object : state_->objects) live += object->references > 0 ? 1 : 0;
  return live;
}

// One Release too many on a single object is enough. The mark stays on the object, so this can be
// asked at any later time before the registration ends.
bool FakeAutomationRegistration::overReleased() const {
  for (const auto& object : state_->objects)
    if (object->overReleased) return true;
  return false;
}

int FakeAutomationRegistration::mistypedConditions() const {
  return state_->mistyped;
}

}  // namespace uidrive::wintest
