/*
 * Gives the compiler the vtable shapes it needs to call the system's UI Automation objects
 * directly. One IUIAutomation, created from the class id and interface id below, is the source of
 * the rest: it answers elements for a window or a point, the walker that climbs to a parent, and
 * the conditions that an element's FindFirst and FindAll take. A call is dispatched by the
 * position of its method alone, so a method added, dropped or moved in the middle sends later
 * calls to the wrong function without a compile error. Interface pointers received through out
 * parameters carry a reference that the receiver releases.
 */
#pragma once

// The UI Automation client interfaces the library uses, declared by us: the cross compiler's
// own UI Automation headers do not compile as C++. Each interface lists its methods in the
// order of the documented interface (UIAutomationClient), up to the last one the library
// calls; methods it does not call keep their slot under a placeholder name, so the vtable
// layout is the system's.
#include <oaidl.h>
#include <objbase.h>

namespace uidrive::uia {

// CLSID_CUIAutomation and the interface ids.
inline constexpr GUID kUiAutomationClass = {
    0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
// Passed to CoCreateInstance beside the class id; the untyped pointer it answers is cast straight
// to IUIAutomation, so this id and that struct have to describe the same interface.
inline constexpr GUID kUiAutomationInterface = {
    0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};
inline constexpr GUID kElementInterface = {
    0xd22108aa, 0x8ac5, 0x49a5, {0x83, 0x7b, 0x37, 0xbb, 0xb3, 0xd7, 0x59, 0x1e}};
inline constexpr GUID kTreeWalkerInterface = {
    0x4042c624, 0x389c, 0x4afc, {0xa6, 0x30, 0x9d, 0xf8, 0x54, 0xa5, 0x41, 0xfc}};
inline constexpr GUID kConditionInterface = {
    0x352ffba8, 0x0973, 0x437c, {0xa6, 0x1f, 0xf6, 0x4c, 0xaf, 0xd8, 0x1d, 0xf9}};
inline constexpr GUID kElementArrayInterface = {
    0x14314595, 0xb4bc, 0x4055, {0x95, 0xf2, 0x58, 0xf2, 0xe4, 0x2c, 0x98, 0x55}};

// The documented scalar types of the interfaces.
using PropertyId = int;
using ControlTypeId = int;
using TreeScopeValue = int;  // TreeScope: 2 children, 4 descendants
using NativeHandle = void*;  // UIA_HWND

// Named ahead of its definition because the array and the walker below take pointers to it, while
// its own FindAll in turn takes a pointer to the array.
struct IUIAutomationElement;

// Property, "and" and true conditions are all handed out as this interface; the library only
// passes them on.
struct IUIAutomationCondition : IUnknown {};

// FindAll's answer: a reference-counted list that is read by index and released apart from the
// elements taken out of it, which stay valid after the array is gone.
struct IUIAutomationElementArray : IUnknown {
  // The length bounds GetElement's index, which starts at 0: a length of 3 allows 0, 1 and 2.
  virtual HRESULT STDMETHODCALLTYPE get_Length(int* length) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetElement(int index, IUIAutomationElement** element) = 0;
};

// Which elements count as parents depends on the view the walker was made for; the library takes
// the control view's, so an element outside that view is skipped on the way up.
struct IUIAutomationTreeWalker : IUnknown {
  // For the root of the tree this succeeds and gives a null parent, so the caller has to test the
  // pointer as well as the result.
  virtual HRESULT STDMETHODCALLTYPE GetParentElement(IUIAutomationElement* element,
                                                     IUIAutomationElement** parent) = 0;
};

// IUnknown's three methods take slots 0 to 2, so the first method here is slot 3, FindFirst is 5
// and GetClickablePoint, the last, is 84. Counting this way checks an edit against the documented
// order.
struct IUIAutomationElement : IUnknown {
  // A placeholder is not called, so its parameter types matter little and may be bare void
  // pointers; its one duty is to fill its slot.
  virtual HRESULT STDMETHODCALLTYPE unusedSetFocus() = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedGetRuntimeId(void*) = 0;
  // Finding nothing is not an error: the call succeeds with a null element, so the result code
  // alone does not tell whether there was a match.
  virtual HRESULT STDMETHODCALLTYPE FindFirst(TreeScopeValue scope,
                                              IUIAutomationCondition* condition,
                                              IUIAutomationElement** found) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindAll(TreeScopeValue scope, IUIAutomationCondition* condition,
                                            IUIAutomationElementArray** found) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedFindFirstBuildCache(TreeScopeValue, void*, void*,
                                                              void*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedFindAllBuildCache(TreeScopeValue, void*, void*,
                                                            void*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedBuildUpdatedCache(void*, void*) = 0;
  // The value comes back in the caller's VARIANT, which may own a string and so has to be cleared
  // afterwards. Its type depends on the property and on what the element supports, so it must be
  // checked before a member is read.
  virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(PropertyId property,
                                                            VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedGetCurrentPropertyValueEx(PropertyId, BOOL, VARIANT*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedGetCachedPropertyValue(PropertyId, VARIANT*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedGetCachedPropertyValueEx(PropertyId, BOOL, VARIANT*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedGetCurrentPatternAs(int, const GUID&, void**) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedGetCachedPatternAs(int, const GUID&, void**) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedGetCurrentPattern(int, IUnknown**) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedGetCachedPattern(int, IUnknown**) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedGetCachedParent(IUIAutomationElement**) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedGetCachedChildren(IUIAutomationElementArray**) = 0;
  // First of the 32 current properties, at slot 20; each has its cached twin 32 slots further on,
  // so the native window handle at 36 pairs with the cached one at 68.
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentProcessId(int*) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentControlType(ControlTypeId* type) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentLocalizedControlType(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentName(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentAcceleratorKey(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentAccessKey(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentHasKeyboardFocus(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentIsKeyboardFocusable(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentIsEnabled(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentAutomationId(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentClassName(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentHelpText(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentCulture(int*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentIsControlElement(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentIsContentElement(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentIsPassword(BOOL*) = 0;
  // Gives a null handle with a success code for an element that has no window of its own, such as
  // an item drawn by its parent control.
  virtual HRESULT STDMETHODCALLTYPE get_CurrentNativeWindowHandle(NativeHandle* window) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentItemType(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentIsOffscreen(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentOrientation(int*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentFrameworkId(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentIsRequiredForForm(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentItemStatus(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentBoundingRectangle(RECT* bounds) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentLabeledBy(IUIAutomationElement**) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentAriaRole(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentAriaProperties(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentIsDataValidForForm(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentControllerFor(IUIAutomationElementArray**) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentDescribedBy(IUIAutomationElementArray**) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentFlowsTo(IUIAutomationElementArray**) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCurrentProviderDescription(BSTR*) = 0;
  // The 32 cached counterparts of the current properties above, in the same order.
  virtual HRESULT STDMETHODCALLTYPE unusedCachedProcessId(int*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedControlType(ControlTypeId*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedLocalizedControlType(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedName(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedAcceleratorKey(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedAccessKey(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedHasKeyboardFocus(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedIsKeyboardFocusable(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedIsEnabled(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedAutomationId(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedClassName(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedHelpText(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedCulture(int*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedIsControlElement(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedIsContentElement(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedIsPassword(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedNativeWindowHandle(NativeHandle*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedItemType(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedIsOffscreen(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedOrientation(int*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedFrameworkId(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedIsRequiredForForm(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedItemStatus(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedBoundingRectangle(RECT*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedLabeledBy(IUIAutomationElement**) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedAriaRole(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedAriaProperties(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedIsDataValidForForm(BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedControllerFor(IUIAutomationElementArray**) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedDescribedBy(IUIAutomationElementArray**) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedFlowsTo(IUIAutomationElementArray**) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCachedProviderDescription(BSTR*) = 0;
  // The answer is in two parts: the success code says that the question was answered, the BOOL
  // whether there is a point at all. The point is meaningful only when both hold.
  virtual HRESULT STDMETHODCALLTYPE GetClickablePoint(POINT* clickable, BOOL* gotClickable) = 0;
};

// Counting from slot 3 as above, ElementFromHandle is 6, get_ControlViewWalker 14,
// CreateTrueCondition 21 and CreateAndCondition, the last, 25.
struct IUIAutomation : IUnknown {
  // Two interface pointers can differ and still stand for the same element, which is why elements
  // are compared through this call and not by address.
  virtual HRESULT STDMETHODCALLTYPE CompareElements(IUIAutomationElement* first,
                                                    IUIAutomationElement* second,
                                                    BOOL* areSame) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCompareRuntimeIds(void*, void*, BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedGetRootElement(IUIAutomationElement**) = 0;
  virtual HRESULT STDMETHODCALLTYPE ElementFromHandle(NativeHandle window,
                                                      IUIAutomationElement** element) = 0;
  virtual HRESULT STDMETHODCALLTYPE ElementFromPoint(POINT point,
                                                     IUIAutomationElement** element) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedGetFocusedElement(IUIAutomationElement**) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedGetRootElementBuildCache(void*,
                                                                   IUIAutomationElement**) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedElementFromHandleBuildCache(NativeHandle, void*,
                                                                      IUIAutomationElement**) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedElementFromPointBuildCache(POINT, void*,
                                                                     IUIAutomationElement**) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedGetFocusedElementBuildCache(void*,
                                                                      IUIAutomationElement**) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCreateTreeWalker(IUIAutomationCondition*,
                                                           IUIAutomationTreeWalker**) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ControlViewWalker(IUIAutomationTreeWalker** walker) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedContentViewWalker(IUIAutomationTreeWalker**) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedRawViewWalker(IUIAutomationTreeWalker**) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedRawViewCondition(IUIAutomationCondition**) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedControlViewCondition(IUIAutomationCondition**) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedContentViewCondition(IUIAutomationCondition**) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCreateCacheRequest(void**) = 0;
  // Matches every element; it serves a search without criteria, since FindFirst and FindAll need
  // some condition.
  virtual HRESULT STDMETHODCALLTYPE CreateTrueCondition(IUIAutomationCondition** condition) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCreateFalseCondition(IUIAutomationCondition**) = 0;
  // The VARIANT goes by value, but a string inside it remains the caller's to free. Its type has
  // to suit the property: VT_I4 for the control type, VT_BSTR for a class name or automation id.
  virtual HRESULT STDMETHODCALLTYPE CreatePropertyCondition(PropertyId property, VARIANT value,
                                                            IUIAutomationCondition** condition) = 0;
  virtual HRESULT STDMETHODCALLTYPE unusedCreatePropertyConditionEx(PropertyId, VARIANT, int,
                                                                    IUIAutomationCondition**) = 0;
  // Joins exactly two conditions, so three are joined by nesting: the result for the first two
  // becomes the first argument of the next call.
  virtual HRESULT STDMETHODCALLTYPE CreateAndCondition(IUIAutomationCondition* first,
                                                       IUIAutomationCondition* second,
                                                       IUIAutomationCondition** condition) = 0;
};

}  // namespace uidrive::uia
