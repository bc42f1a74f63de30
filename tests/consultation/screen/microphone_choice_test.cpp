/*
 * Runs the microphone picker against a fake audio backend with two devices and a preference store
 * kept in an ini file. A load asks the backend for its devices, matches them with the stored id
 * and leaves both the list and the selection in the picker. A pick from the menu goes the other
 * way, changing the selection at once and the store a little later. The tests therefore run a load
 * to its end but poll the store after a pick.
 */
#include "app/consultation/screen/microphone_choice.h"

#include "app/platform/audio/fake_audio_capture.h"
#include "app/platform/storage/preferences_store.h"

#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

using test::runTask;

class MicrophoneChoiceTest : public ::testing::Test {
protected:
  void SetUp() override {
    capture.devices = {{QStringLiteral("usb-1"), QStringLiteral("USB-Mikrofon")},
                       {QStringLiteral("jack"), QStringLiteral("Headset")}};
  }
  // Reads the store itself, so a test can tell what was persisted from what the picker holds in
  // memory.
  std::optional<QString> stored() {
    return runTask(preferences.getString(MicrophoneChoice::kSelectedMicKey));
  }

  // The order of these members matters: the store needs the folder's path, and the picker is built
  // on the backend and the store. They are destroyed in reverse, so the picker goes first.
  test::TempFolder folder;
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("prefs.ini"))};
  FakeAudioCaptureBackend capture;
  MicrophoneChoice choice{capture, preferences};
};

TEST_F(MicrophoneChoiceTest, TheStoredDeviceIsSelectedAndTheRecorderReleased) {
  runTask(preferences.setString(MicrophoneChoice::kSelectedMicKey, QStringLiteral("jack")));
  test::LogCapture logs;
  runTask(MicrophoneChoice::loadMicrophones(&choice));
  EXPECT_EQ(choice.microphones().size(), 2);
  EXPECT_EQ(choice.selectedLabel(), QStringLiteral("Headset"));
  EXPECT_EQ(capture.recordersAlive(), 0);
  EXPECT_TRUE(
      logs.contains(QStringLiteral("[MIC_SELECTOR] Loaded 2 microphones, selected: Headset")));
  EXPECT_TRUE(
      logs.contains(QStringLiteral("[MIC_SELECTOR] Mic 1: id=\"jack\", label=\"Headset\"")));
}

TEST_F(MicrophoneChoiceTest, AStoredDeviceThatIsGoneSelectsNothingAndStaysStored) {
  // This id matches neither device of SetUp, so the load finds nothing to select. It must not
  // clear the preference either, or a headset that is merely switched off would be forgotten.
  runTask(preferences.setString(MicrophoneChoice::kSelectedMicKey, QStringLiteral("bluetooth")));
  runTask(MicrophoneChoice::loadMicrophones(&choice));
  EXPECT_FALSE(choice.selected());
  EXPECT_EQ(stored(), QStringLiteral("bluetooth"));
}

TEST_F(MicrophoneChoiceTest, AFailedListingKeepsWhatWasShown) {
  runTask(MicrophoneChoice::loadMicrophones(&choice));
  // The failure is switched on only after one good load, so there are two devices on show that the
  // second load could wrongly drop.
  capture.failDeviceList = true;
  test::LogCapture logs;
  runTask(MicrophoneChoice::loadMicrophones(&choice));
  EXPECT_EQ(choice.microphones().size(), 2);
  EXPECT_EQ(capture.recordersAlive(), 0);
  EXPECT_TRUE(logs.contains(QStringLiteral("[MIC_SELECTOR] Error loading microphones: ")));
}

TEST_F(MicrophoneChoiceTest, ADeviceIsStoredAndTheSystemDefaultRemovesThePreference) {
  runTask(MicrophoneChoice::loadMicrophones(&choice));
  choice.onMicrophoneMenuSelected(QVariantMap{{"id", "usb-1"}, {"label", "USB-Mikrofon"}});
  EXPECT_EQ(choice.selectedId(), QStringLiteral("usb-1"));
  // The selection has changed by now, but the write runs on after the call returns, so the store
  // has to be polled.
  ASSERT_TRUE(test::waitUntil([&] { return stored() == QStringLiteral("usb-1"); }));

  choice.onMicrophoneMenuSelected(MicrophoneChoice::kSystemDefault);
  EXPECT_FALSE(choice.selected());
  ASSERT_TRUE(test::waitUntil(
      [&] { return !runTask(preferences.contains(MicrophoneChoice::kSelectedMicKey)); }));

  // Anything else is no choice.
  choice.onMicrophoneMenuSelected(-1.0);
  // Even the id of a listed device is refused as a bare string; the pick accepted above came as a
  // map with id and label.
  choice.onMicrophoneMenuSelected(QStringLiteral("usb-1"));
  EXPECT_FALSE(choice.selected());
}

}  // namespace
}  // namespace tirva
