/*
 * Checks how the automation call wrapper drives a simulated word processor: retries while it is
 * busy, conversion of results, argument order and ownership of returned objects. A test gets an
 * object from the fixture, scripts failures or answers in sim.rules(), calls through `calls`, then
 * reads the returned code, the out variable, the call log and the recorded back-offs. Rules must
 * be set before the call they steer. Positions and texts refer to the simulated story
 * 0123456789abcdefghijKLMNOP with its final \r.
 */
#include "native/docfill/dispatch/automation_calls.h"

#include "native/wordsim/sim_object.h"
#include "tests/docfill/sim_fixture.h"

#include <functional>
#include <vector>

namespace docfill {
namespace {

using namespace std::chrono_literals;
using test::SimFixture;
using wordsim::CallRules;

class AutomationCallsTest : public SimFixture {
protected:
  // Failed calls count too, as long as they reached the member; a failed lookup leaves no entry in
  // the log.
  int callsOf(std::u16string_view member) const {
    int count = 0;
    for (const wordsim::CallRecord& call : sim.rules().calls()) count += call.member == member;
    return count;
  }
  // Returns a copy, so it stays valid while later calls extend the log. At least one call must
  // have been made, because back() on an empty log is undefined.
  wordsim::CallRecord lastCall() const { return sim.rules().calls().back(); }
};

TEST_F(AutomationCallsTest, AMemberBusyTwiceSucceedsAfterTwoBackOffs) {
  ObjectRef documents = documentsObject();
  // The rule fails calls 1 and 2 of Count, so the third succeeds after back-offs of 100 ms and 200
  // ms.
  sim.rules().failCall(u"Count", 1, hresult::kServerCallRetryLater, 2);
  std::int32_t count = -1;
  EXPECT_EQ(calls.getLongProperty(documents.get(), u"Count", count), hresult::kOk);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(sleeps, (std::vector{100ms, 200ms}));
  EXPECT_EQ(callsOf(u"Count"), 3);
}

TEST_F(AutomationCallsTest, AMemberThatStaysBusyAnswersBusyAfterThreeAttempts) {
  for (HResult busy : {hresult::kCallRejected, hresult::kServerCallRetryLater}) {
    // reset() also empties the call log; otherwise the second busy code would find 6 calls instead
    // of 3. The back-offs are kept apart from it and need their own clear.
    sim.rules().reset();
    sleeps.clear();
    ObjectRef documents = documentsObject();
    sim.rules().failCall(u"Count", 1, busy, CallRules::kEveryLaterCall);
    std::int32_t count = -1;
    EXPECT_EQ(calls.getLongProperty(documents.get(), u"Count", count), busy);
    EXPECT_EQ(count, -1);
    // A back-off follows the third attempt too, so a member that stays busy costs 600 ms in all
    // before the caller gets the busy code.
    EXPECT_EQ(sleeps, (std::vector{100ms, 200ms, 300ms}));
    EXPECT_EQ(callsOf(u"Count"), 3);
  }
}

TEST_F(AutomationCallsTest, OtherFailuresAreAnsweredAtOnce) {
  ObjectRef documents = documentsObject();
  sim.rules().failCall(u"Count", 1, hresult::kFail);
  std::int32_t count = -1;
  EXPECT_EQ(calls.getLongProperty(documents.get(), u"Count", count), hresult::kFail);
  EXPECT_TRUE(sleeps.empty());
  EXPECT_EQ(callsOf(u"Count"), 1);
}

TEST_F(AutomationCallsTest, AFailedLookupIsNotRetriedEvenWhenBusy) {
  ObjectRef documents = documentsObject();
  // The lookup fails with a code that would be retried had a call returned it. Zero logged calls
  // shows that the failure came before the call was made.
  sim.rules().hideMember(u"Count", hresult::kCallRejected);
  std::int32_t count = -1;
  EXPECT_EQ(calls.getLongProperty(documents.get(), u"Count", count), hresult::kCallRejected);
  EXPECT_TRUE(sleeps.empty());
  EXPECT_EQ(callsOf(u"Count"), 0);
}

TEST_F(AutomationCallsTest, MembersAreLookedUpOnEveryCall) {
  ObjectRef documents = documentsObject();
  std::int32_t count = 0;
  calls.getLongProperty(documents.get(), u"Count", count);
  calls.getLongProperty(documents.get(), u"Count", count);
  // Two reads, two lookups: the member's id is not cached, even for the same object and name.
  EXPECT_EQ(sim.rules().lookups(u"Count"), 2);
}

// No object is fetched first, because the fetch itself would appear in the log that must stay
// empty. The flag, number and text start with non-default values, so an operation that cleared
// them would show.
TEST_F(AutomationCallsTest, EveryOperationOnANullObjectAnswersInvalidPointerWithoutACall) {
  bool flag = true;
  std::int32_t number = 7;
  std::u16string text = u"kept";
  ObjectRef slot;
  AutomationValue result;
  const std::vector<std::function<HResult()>> operations{
      [&] { return calls.invokeMethod(nullptr, u"Undo", {}, &result); },
      [&] { return calls.invokeMethodWithInt(nullptr, u"Undo", 1); },
      [&] { return calls.invokeMethodWithString(nullptr, u"StartCustomRecord", u"x"); },
      [&] { return calls.getBoolProperty(nullptr, u"ReadOnly", flag); },
      [&] { return calls.getLongProperty(nullptr, u"Count", number); },
      [&] { return calls.getStringProperty(nullptr, u"Name", text); },
      [&] { return calls.getObjectProperty(nullptr, u"Content", slot); },
      [&] { return calls.getRange(nullptr, 0, 1, slot); },
      [&] { return calls.getItem(nullptr, 1, slot); },
      [&] { return calls.setBoolProperty(nullptr, u"ScreenUpdating", false); },
      [&] { return calls.setLongProperty(nullptr, u"Start", 1); },
      [&] { return calls.setStringProperty(nullptr, u"Text", u"x"); },
  };
  for (const auto& operation : operations) EXPECT_EQ(operation(), hresult::kPointer);
  EXPECT_TRUE(sim.rules().calls().empty());
  EXPECT_TRUE(flag);
  EXPECT_EQ(number, 7);
  EXPECT_EQ(text, u"kept");
}

TEST_F(AutomationCallsTest, GettersCoerceTheResult) {
  ObjectRef doc = documentObject();
  // Each answer differs in kind from what its getter returns: 1 becomes true, 42 becomes the text
  // 42, and true becomes -1, the number a COM VARIANT uses for true.
  sim.rules().answerCall(u"ReadOnly", 1, AutomationValue(std::int32_t{1}));
  sim.rules().answerCall(u"Name", 1, AutomationValue(std::int32_t{42}));
  sim.rules().answerCall(u"ProtectionType", 1, AutomationValue(true));
  bool readOnly = false;
  std::u16string name;
  std::int32_t protection = 0;
  EXPECT_EQ(calls.getBoolProperty(doc.get(), u"ReadOnly", readOnly), hresult::kOk);
  EXPECT_EQ(calls.getStringProperty(doc.get(), u"Name", name), hresult::kOk);
  EXPECT_EQ(calls.getLongProperty(doc.get(), u"ProtectionType", protection), hresult::kOk);
  EXPECT_TRUE(readOnly);
  EXPECT_EQ(name, u"42");
  EXPECT_EQ(protection, -1);
}

TEST_F(AutomationCallsTest, AGetterWhoseResultDoesNotConvertWritesNothing) {
  ObjectRef doc = documentObject();
  // A text that is no number can't become an int32. The call itself succeeded, so the mismatch is
  // reported without a retry and `protection` keeps its 5.
  sim.rules().answerCall(u"ProtectionType", 1, AutomationValue(std::u16string(u"none")));
  std::int32_t protection = 5;
  EXPECT_EQ(calls.getLongProperty(doc.get(), u"ProtectionType", protection),
            hresult::kTypeMismatch);
  EXPECT_EQ(protection, 5);
  EXPECT_TRUE(sleeps.empty());
}

TEST_F(AutomationCallsTest, TextsKeepEmbeddedNuls) {
  ObjectRef doc = documentObject();
  // The explicit length 3 keeps the NUL and the b; built from the literal alone, the string would
  // end after the a and the test would prove nothing.
  const std::u16string withNul(u"a\0b", 3);
  sim.rules().answerCall(u"Name", 1, AutomationValue(withNul));
  std::u16string name;
  ASSERT_EQ(calls.getStringProperty(doc.get(), u"Name", name), hresult::kOk);
  EXPECT_EQ(name, withNul);
}

TEST_F(AutomationCallsTest, AnObjectGetterWithoutAnObjectLeavesTheSlotAlone) {
  ObjectRef doc = documentObject();
  ObjectRef slot;
  ASSERT_EQ(calls.getObjectProperty(doc.get(), u"Content", slot), hresult::kOk);
  AutomationObject* before = slot.get();
  const std::vector<AutomationValue> answers{AutomationValue(ObjectRef()), AutomationValue(),
                                             AutomationValue(std::int32_t{3})};
  for (const AutomationValue& answer : answers) {
    sim.rules().answerCall(u"Content", 1, answer, CallRules::kEveryLaterCall);
    EXPECT_EQ(calls.getObjectProperty(doc.get(), u"Content", slot), hresult::kTypeMismatch);
    EXPECT_EQ(slot.get(), before);
    // One reference means that the failed read neither added one to the kept object nor gave up
    // the slot's own.
    EXPECT_EQ(static_cast<wordsim::SimObject*>(slot.get())->references(), 1);
    sim.rules().reset();
  }
}

TEST_F(AutomationCallsTest, AnObjectGetterReplacesTheSlotsObjectWithoutAnExtraReference) {
  ObjectRef doc = documentObject();
  ObjectRef slot;
  ASSERT_EQ(calls.getObjectProperty(doc.get(), u"Content", slot), hresult::kOk);
  // Counted while the slot holds Content. Reading Paragraphs adds one object and must release the
  // old one, so the total stays equal.
  const int live = wordsim::WordSim::liveObjects();
  ASSERT_EQ(calls.getObjectProperty(doc.get(), u"Paragraphs", slot), hresult::kOk);
  EXPECT_EQ(wordsim::WordSim::liveObjects(), live) << "the old object is released";
  EXPECT_EQ(static_cast<wordsim::SimObject*>(slot.get())->references(), 1);
  std::int32_t paragraphs = 0;
  EXPECT_EQ(calls.getLongProperty(slot.get(), u"Count", paragraphs), hresult::kOk);
  EXPECT_EQ(paragraphs, 1);
}

TEST_F(AutomationCallsTest, GetRangeAsksForStartThenEnd) {
  ObjectRef doc = documentObject();
  ObjectRef range;
  ASSERT_EQ(calls.getRange(doc.get(), 10, 20, range), hresult::kOk);
  // Arguments travel last first, so getRange with 10 and 20 is logged as 20, 10. Start and End
  // read back in the intended order, and the text covers positions 10 to 19, the end being
  // excluded.
  const wordsim::CallRecord call = lastCall();
  EXPECT_EQ(call.kind, CallKind::method);
  ASSERT_EQ(call.arguments.size(), 2u);
  EXPECT_EQ(call.arguments[0].int32(), 20) << "the last argument comes first";
  EXPECT_EQ(call.arguments[1].int32(), 10);
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::u16string text;
  calls.getLongProperty(range.get(), u"Start", start);
  calls.getLongProperty(range.get(), u"End", end);
  calls.getStringProperty(range.get(), u"Text", text);
  EXPECT_EQ(start, 10);
  EXPECT_EQ(end, 20);
  EXPECT_EQ(text, u"abcdefghij");
}

TEST_F(AutomationCallsTest, GetItemCallsItemAsMethodOrProperty) {
  ObjectRef doc = documentObject();
  const wordsim::CallRecord call = sim.rules().calls().back();
  EXPECT_EQ(call.member, u"Item");
  EXPECT_EQ(call.kind, CallKind::methodOrPropertyGet);
  ASSERT_EQ(call.arguments.size(), 1u);
  EXPECT_EQ(call.arguments[0].int32(), 1);
  std::u16string name;
  calls.getStringProperty(doc.get(), u"Name", name);
  EXPECT_EQ(name, u"Brief.docx");
}

TEST_F(AutomationCallsTest, PutsPassTheirValueAsTheNamedPropertyPutArgument) {
  ObjectRef doc = documentObject();
  ObjectRef range;
  ASSERT_EQ(calls.getRange(doc.get(), 0, 5, range), hresult::kOk);
  ASSERT_EQ(calls.setLongProperty(range.get(), u"HighlightColorIndex", wordsim::kYellow),
            hresult::kOk);
  const wordsim::CallRecord call = lastCall();
  EXPECT_EQ(call.kind, CallKind::propertyPut);
  // A put must name its single argument kPropertyPutArgument, as IDispatch requires. The range 0
  // to 5 covers positions 0 to 4, so position 5 has to stay without highlight.
  EXPECT_EQ(call.namedArguments, (std::vector<MemberId>{kPropertyPutArgument}));
  ASSERT_EQ(call.arguments.size(), 1u);
  EXPECT_EQ(call.arguments[0].kind(), AutomationValue::Kind::int32);
  EXPECT_EQ(document->formatAt(4).highlight, wordsim::kYellow);
  EXPECT_EQ(document->formatAt(5).highlight, wordsim::kNoHighlight);
}

TEST_F(AutomationCallsTest, BooleanPutsPassABooleanValue) {
  ASSERT_EQ(calls.setBoolProperty(application.get(), u"ScreenUpdating", false), hresult::kOk);
  EXPECT_EQ(lastCall().arguments[0].kind(), AutomationValue::Kind::boolean);
  EXPECT_FALSE(instance->screenUpdating);
  ASSERT_EQ(calls.setBoolProperty(application.get(), u"ScreenUpdating", true), hresult::kOk);
  EXPECT_TRUE(instance->screenUpdating);
}

TEST_F(AutomationCallsTest, AnEmptyTextPutClearsTheText) {
  ObjectRef doc = documentObject();
  ObjectRef range;
  ASSERT_EQ(calls.getRange(doc.get(), 0, 10, range), hresult::kOk);
  // The empty text goes out as a text value, not as a missing one, and replaces the ten digits at
  // 0 to 9 with nothing.
  ASSERT_EQ(calls.setStringProperty(range.get(), u"Text", u""), hresult::kOk);
  EXPECT_EQ(lastCall().arguments[0].text(), u"");
  EXPECT_EQ(document->story(), u"abcdefghijKLMNOP\r");
}

TEST_F(AutomationCallsTest, InvokeMethodPassesTheCallersArgumentsUnchanged) {
  ObjectRef doc = documentObject();
  // invokeMethod does not reorder, so its caller must give the last argument first: 4 is the end,
  // 2 the start, and the result holds the characters at 2 and 3.
  const std::array lastFirst{AutomationValue(std::int32_t{4}), AutomationValue(std::int32_t{2})};
  AutomationValue result;
  ASSERT_EQ(calls.invokeMethod(doc.get(), u"Range", lastFirst, &result), hresult::kOk);
  ASSERT_EQ(result.kind(), AutomationValue::Kind::object);
  std::u16string text;
  calls.getStringProperty(result.object(), u"Text", text);
  EXPECT_EQ(text, u"23");
}

TEST_F(AutomationCallsTest, MethodsWithAnIntegerOrATextArgument) {
  ObjectRef doc = documentObject();
  ObjectRef undoRecord;
  ASSERT_EQ(calls.getObjectProperty(application.get(), u"UndoRecord", undoRecord), hresult::kOk);
  ASSERT_EQ(calls.invokeMethodWithString(undoRecord.get(), u"StartCustomRecord",
                                         u"Tirva KI-Bef\u00FCllung"),
            hresult::kOk);
  EXPECT_EQ(instance->customRecord(), u"Tirva KI-Bef\u00FCllung");
  ObjectRef range;
  // The edit turns the leading 0 into X inside the custom record. One Undo after the record is
  // closed brings the 0 back.
  calls.getRange(doc.get(), 0, 1, range);
  calls.setStringProperty(range.get(), u"Text", u"X");
  ASSERT_EQ(calls.invokeMethod(undoRecord.get(), u"EndCustomRecord", {}, nullptr), hresult::kOk);
  ASSERT_EQ(calls.invokeMethodWithInt(doc.get(), u"Undo", 1), hresult::kOk);
  EXPECT_EQ(document->story(), u"0123456789abcdefghijKLMNOP\r");
}

}  // namespace
}  // namespace docfill
