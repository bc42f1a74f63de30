// The simulated clipboard with its formats in global memory, and COM per thread.
#include "native/desktop_sim/desktop_sim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace desktop_sim {
namespace {

// The tests go through the simulated clipboard as a program would: fill a block of global memory,
// open, empty, set the data and close. Ownership of a block passes to the clipboard only when
// setData succeeds; until then the program has to free it. The helper fills a block and unlocks it
// before handing it on. The last test covers COM, whose apartment and count belong to the calling
// thread.
std::uint64_t blockWith(GlobalMemory& memory, const void* bytes, std::size_t size) {
  const std::uint64_t block = memory.allocate(size);
  std::memcpy(memory.lock(block), bytes, size);
  memory.unlock(block);
  return block;
}

TEST(SimClipboard, DataGoesInOnlyWhileOpenAndTheClipboardOwnsWhatItTook) {
  Desktop desktop;
  Clipboard& clipboard = desktop.clipboard();
  GlobalMemory& memory = desktop.memory();
  // "Befund" and its terminator are 7 UTF-16 units, or 14 bytes.
  const std::uint64_t text = blockWith(memory, u"Befund", 14);
  // Refused because the clipboard isn't open; the block still belongs to the test and is used
  // again below.
  EXPECT_FALSE(clipboard.setData(kUnicodeTextFormat, text));

  ASSERT_TRUE(clipboard.open());
  // A second open fails even for the program that has it open.
  EXPECT_FALSE(clipboard.open());
  ASSERT_TRUE(clipboard.empty());
  ASSERT_TRUE(clipboard.setData(kUnicodeTextFormat, text));
  const unsigned html = clipboard.registerFormat(kHtmlFormatName);
  // Format names are compared without regard to case, so both spellings give one number.
  EXPECT_EQ(clipboard.registerFormat(u"html format"), html);
  EXPECT_GE(html, kFirstRegisteredFormat);
  ASSERT_TRUE(clipboard.setData(html, blockWith(memory, "<b>x</b>", 9)));
  // The very block that was set comes back, not a copy.
  EXPECT_EQ(clipboard.data(kUnicodeTextFormat), text);
  EXPECT_TRUE(clipboard.close());

  EXPECT_EQ(desktop.clipboardText(), u"Befund");
  EXPECT_EQ(desktop.clipboardHtml(), "<b>x</b>");
  EXPECT_EQ(clipboard.data(kUnicodeTextFormat), 0u);  // reading needs it open
  desktop.setClipboard(u"neu");
  // The text and HTML blocks are gone, and only the one for "neu" is left.
  EXPECT_EQ(memory.liveBlocks(), 1u);  // the replaced blocks were freed
  EXPECT_EQ(desktop.clipboardHtml(), std::nullopt);
}

TEST(SimClipboard, AnotherProgramCanHoldItOpenAndCallsCanBeRefused) {
  Desktop desktop;
  Clipboard& clipboard = desktop.clipboard();
  clipboard.holdOpenElsewhere(true);
  EXPECT_FALSE(clipboard.open());
  clipboard.holdOpenElsewhere(false);
  ASSERT_TRUE(clipboard.open());
  clipboard.refuseFormatRegistration(true);
  EXPECT_EQ(clipboard.registerFormat(kHtmlFormatName), 0u);
  clipboard.refuseData(true);
  const std::uint64_t block = desktop.memory().allocate(2);
  EXPECT_FALSE(clipboard.setData(kUnicodeTextFormat, block));
  EXPECT_TRUE(desktop.memory().free(block));  // a refused block stays its program's

  // One more allocation succeeds, and those after it answer 0.
  desktop.memory().failAllocationsAfter(1);
  EXPECT_NE(desktop.memory().allocate(4), 0u);
  EXPECT_EQ(desktop.memory().allocate(4), 0u);
}

TEST(SimCom, EachThreadHasItsApartmentAndCount) {
  ComApartments com;
  EXPECT_EQ(com.createAutomation(), 0u);  // not without COM
  EXPECT_EQ(com.initialize(Apartment::multiThreaded), ComStart::started);
  EXPECT_EQ(com.initialize(Apartment::multiThreaded), ComStart::alreadyStarted);
  EXPECT_EQ(com.initialize(Apartment::singleThreaded), ComStart::otherApartment);
  // The start and its repeat count; the refused change of apartment does not.
  EXPECT_EQ(com.initializations(), 2);
  // A new thread has no apartment yet, so it may choose the kind that was refused to the first.
  std::thread([&] {
    EXPECT_EQ(com.apartment(), Apartment::none);
    EXPECT_EQ(com.initialize(Apartment::singleThreaded), ComStart::started);
  }).join();

  const std::uint64_t automation = com.createAutomation();
  EXPECT_NE(automation, 0u);
  EXPECT_EQ(com.liveAutomationObjects(), 1u);
  EXPECT_TRUE(com.releaseAutomation(automation));
  // One call for each of the two counted starts; only after both is the apartment gone.
  com.uninitialize();
  com.uninitialize();
  EXPECT_EQ(com.apartment(), Apartment::none);

  com.failInitialization(true);
  EXPECT_EQ(com.initialize(Apartment::singleThreaded), ComStart::failed);
}

}  // namespace
}  // namespace desktop_sim
