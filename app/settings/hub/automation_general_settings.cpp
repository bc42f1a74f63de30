/*
 * Loads, changes and stores the hub's device-wide audio and cache settings. One load reads the
 * four preferences and publishes them with a single changed(); after that the three switches share
 * one write path, and the sample choice follows the same order: preference first, then the member,
 * the signal and the toast. The setters only start these coroutines and return before the write is
 * done. Each coroutine that touches the object after a wait asks its guard first, because the hub
 * may have closed meanwhile. Both the list for the page and the check of a chosen name come from
 * one static sample table.
 */
#include "app/settings/hub/automation_general_settings.h"

#include "app/config/automation_modes.h"
#include "app/platform/base/errors.h"
#include "app/platform/storage/preferences_store.h"
#include "app/recording/audio/audio_helper.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/ui/toast_sink.h"

namespace tirva {

namespace {

constexpr int kToastMs = 2000;
// 16,000 samples a second times 2 bytes a sample. A double, so that the duration keeps its
// fraction of a second.
constexpr double kBytesPerSecond = 32000.0;

// Built at the first call and never changed, so pointers to its entries stay valid for the rest of
// the run; visibleSample hands such pointers out.
const std::vector<TestAudioSample>& sampleTable() {
  static const std::vector<TestAudioSample> table{
      {kDefaultTestAudio, QStringLiteral("Test Audio (Default)"),
       QStringLiteral("Standard test audio sample"), false},
      {QStringLiteral("letzbeuergesch.pcm"), QStringLiteral("Luxembourgish Sample"),
       QStringLiteral("Medical consultation in Luxembourgish"), true},
      {QStringLiteral("otite_francais.pcm"), QStringLiteral("French - Otitis Case"),
       QStringLiteral("Otitis consultation in French"), true},
      {QStringLiteral("sji.pcm"), QStringLiteral("SJI Sample"),
       QStringLiteral("SJI medical sample"), true},
      {QStringLiteral("alterbayer.pcm"), QStringLiteral("Bavarian German Sample"),
       QStringLiteral("Medical consultation in Bavarian dialect"), true},
      {QStringLiteral("presbyakusis.pcm"), QStringLiteral("Presbycusis Case"),
       QStringLiteral("Hearing loss consultation sample"), true},
      {QStringLiteral("osteo.pcm"), QStringLiteral("Osteopathie Sample"),
       QStringLiteral("Osteopathie consultation sample"), false},
      {QStringLiteral("orthofall.pcm"), QStringLiteral("Orthofall Sample"),
       QStringLiteral("Orthofall medical consultation sample"), true},
      {QStringLiteral("langeNachsorge.pcm"), QStringLiteral("Lange Nachsorge"),
       QStringLiteral("Long follow-up consultation sample"), true}};
  return table;
}

// Null for a hidden sample as well as for an unknown name, so callers treat both alike. The name
// must match exactly, including case.
const TestAudioSample* visibleSample(const QString& fileName) {
  for (const TestAudioSample& sample : sampleTable()) {
    if (!sample.hidden && sample.fileName == fileName) return &sample;
  }
  return nullptr;
}

}  // namespace

// Copies the entries that are not hidden; with this table that is two, test_audio.pcm and
// osteo.pcm.
std::vector<TestAudioSample> testAudioSamples() {
  std::vector<TestAudioSample> visible;
  for (const TestAudioSample& sample : sampleTable()) {
    if (!sample.hidden) visible.push_back(sample);
  }
  return visible;
}

QVariantMap testAudioInfo(const QString& fileName, qint64 byteCount) {
  return {{QStringLiteral("filename"), fileName},
          {QStringLiteral("sizeBytes"), byteCount},
          {QStringLiteral("sizeKB"), static_cast<double>(byteCount) / 1024.0},
          {QStringLiteral("durationSeconds"), static_cast<double>(byteCount) / kBytesPerSecond},
          {QStringLiteral("chunkCount"),
           (byteCount + TestAudio::kChunkBytes - 1) / TestAudio::kChunkBytes}};
}

// One of the three switches: its preference and the toasts for on and off (translation keys,
// or fixed texts when `translated` is off).
struct AutomationGeneralSettings::Switch {
  QString key;
  // Names the flag to set, which lets one writeSwitch serve all three switches and tell them
  // apart.
  bool AutomationGeneralSettings::*value;
  QString whenOn;
  QString whenOff;
  bool translated;
};

// testAudio_ is built from the member services_, not from the parameter, which has been moved from
// by then. This needs services_ to stay declared before testAudio_ in the class.
AutomationGeneralSettings::AutomationGeneralSettings(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      testAudio_(services_.clock, services_.assetFolder) {}

QVariantList AutomationGeneralSettings::samples() const {
  QVariantList list;
  for (const TestAudioSample& sample : testAudioSamples()) {
    list.append(QVariantMap{{QStringLiteral("fileName"), sample.fileName},
                            {QStringLiteral("label"), sample.label},
                            {QStringLiteral("description"), sample.description}});
  }
  return list;
}

QCoro::Task<> AutomationGeneralSettings::loadSelectedTestAudio(Self self) {
  // Taken before the first wait: the later reads go through this reference without asking the
  // guard again, so the store must outlive this object.
  PreferencesStore& preferences = self->services_.preferences;
  std::optional<QString> stored =
      co_await preferences.getString(RecordingStateNotifier::kSelectedTestAudioKey);
  if (!self) co_return;
  QString selected = stored.value_or(kDefaultTestAudio);
  // A stored name that is hidden, such as "sji.pcm", becomes test_audio.pcm. The replacement is
  // also written back, so the preference agrees with what the hub shows; the load does not wait
  // for that write.
  if (!visibleSample(selected)) {
    selected = kDefaultTestAudio;
    preferences.setString(RecordingStateNotifier::kSelectedTestAudioKey, selected);
  }
  const std::optional<bool> useTestAudio =
      co_await preferences.getBool(RecordingStateNotifier::kUseTestAudioKey);
  const std::optional<bool> autoGain = co_await preferences.getBool(AudioHelper::kAutoGainKey);
  const std::optional<bool> clearCache =
      co_await preferences.getBool(kClearCacheBeforeExecutionKey);
  if (!self) co_return;
  // Nothing has been set up to here, so the page sees all values change together. A preference
  // never stored gives the same value as the member's initialiser: the first two off, cache
  // clearing on.
  self->useTestAudio_ = useTestAudio.value_or(false);
  self->audioAutoGain_ = autoGain.value_or(false);
  self->selectedTestAudio_ = selected;
  self->clearCacheBeforeExecution_ = clearCache.value_or(true);
  emit self->changed();
  co_await showSelectedInfo(self);
}

// Takes the name by value, since the coroutine may still need it after the caller's string is
// gone. A failure comes back as a map with "error", so callers test for that key instead of
// catching.
QCoro::Task<QVariantMap> AutomationGeneralSettings::loadTestAudioInfo(QString fileName) {
  try {
    const QByteArray bytes = co_await testAudio_.loadFromAssets(fileName);
    co_return testAudioInfo(fileName, bytes.size());
  } catch (...) {
    co_return QVariantMap{{QStringLiteral("filename"), fileName},
                          {QStringLiteral("error"), QStringLiteral("Could not load audio info: ") +
                                                        describeError(std::current_exception())}};
  }
}

// Only when there is no choice to make, the one sample's information is shown instead.
QCoro::Task<> AutomationGeneralSettings::showSelectedInfo(Self self) {
  // The guard is not asked before this line, so callers must pass an object that is still shown.
  // Two visible samples already count as a choice and end it here.
  if (!self->useTestAudio_ || testAudioSamples().size() >= 2) co_return;
  const QVariantMap info = co_await self->loadTestAudioInfo(self->selectedTestAudio_);
  if (!self) co_return;
  // The error text is dropped: the page gets an empty map and the signal either way.
  self->audioInfo_ = info.contains(QStringLiteral("error")) ? QVariantMap() : info;
  emit self->audioInfoChanged();
}

void AutomationGeneralSettings::setUseTestAudio(bool on) {
  // Static because writeSwitch keeps a reference to it while the write is under way, after this
  // setter has returned.
  static const Switch testAudio{
      RecordingStateNotifier::kUseTestAudioKey, &AutomationGeneralSettings::useTestAudio_,
      QStringLiteral("audio.testAudio.enabled"), QStringLiteral("audio.testAudio.disabled"), true};
  writeSwitch(this, testAudio, on);
}

void AutomationGeneralSettings::setAudioAutoGain(bool on) {
  static const Switch autoGain{
      AudioHelper::kAutoGainKey, &AutomationGeneralSettings::audioAutoGain_,
      QStringLiteral("audio.autoGain.enabled"), QStringLiteral("audio.autoGain.disabled"), true};
  writeSwitch(this, autoGain, on);
}

void AutomationGeneralSettings::setClearCacheBeforeExecution(bool on) {
  static const Switch clearCache{
      kClearCacheBeforeExecutionKey, &AutomationGeneralSettings::clearCacheBeforeExecution_,
      QStringLiteral("Cache clearing enabled (reliability mode)"),
      QStringLiteral("Cache clearing disabled (performance mode)"), false};
  writeSwitch(this, clearCache, on);
}

QCoro::Task<> AutomationGeneralSettings::writeSwitch(Self self, const Switch& which, bool on) {
  try {
    co_await self->services_.preferences.setBool(which.key, on);
  } catch (...) {
    co_return;  // the store has logged it; the switch stays as it was
  }
  // The preference is already written here; a closed hub only misses the new flag, the signal and
  // the toast.
  if (!self) co_return;
  self.get()->*which.value = on;
  emit self->changed();
  const QString& text = on ? which.whenOn : which.whenOff;
  self->toast(which.translated ? self->services_.translate(text) : text);
  // Only this switch decides whether the sample's information is due. Switched off,
  // showSelectedInfo returns at its first line.
  if (which.value == &AutomationGeneralSettings::useTestAudio_) co_await showSelectedInfo(self);
}

void AutomationGeneralSettings::selectTestAudio(const QString& fileName) {
  if (!fileName.isEmpty()) writeSelection(this, fileName);
}

// The name is held by value across the write, because selectTestAudio only has a reference to it.
QCoro::Task<> AutomationGeneralSettings::writeSelection(Self self, QString fileName) {
  const TestAudioSample* sample = visibleSample(fileName);
  if (!sample) co_return;  // hidden samples cannot be chosen
  try {
    co_await self->services_.preferences.setString(RecordingStateNotifier::kSelectedTestAudioKey,
                                                   fileName);
  } catch (...) {
    co_return;
  }
  if (!self) co_return;
  // Reached only after a successful write, so a failed one keeps the earlier selection and shows
  // no toast. `sample` is still valid after the wait, as it points into the static table.
  self->selectedTestAudio_ = fileName;
  emit self->changed();
  self->toast(QStringLiteral("Audio file selected: ") + sample->label);
}

void AutomationGeneralSettings::toast(const QString& text) {
  services_.toasts.showToast(QStringLiteral("success"), text, kToastMs);
}

}  // namespace tirva
