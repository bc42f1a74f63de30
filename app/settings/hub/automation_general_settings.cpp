#include "app/settings/hub/automation_general_settings.h"

#include "app/config/automation_modes.h"
#include "app/platform/base/errors.h"
#include "app/platform/storage/preferences_store.h"
#include "app/recording/audio/audio_helper.h"
#include "app/recording/session/recording_state_notifier.h"
#include "app/ui/toast_sink.h"

#include <QPointer>

namespace tirva {

namespace {

constexpr int kToastMs = 2000;
constexpr double kBytesPerSecond = 32000.0;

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

const TestAudioSample* visibleSample(const QString& fileName) {
  for (const TestAudioSample& sample : sampleTable()) {
    if (!sample.hidden && sample.fileName == fileName) return &sample;
  }
  return nullptr;
}

}  // namespace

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
  bool AutomationGeneralSettings::*value;
  QString whenOn;
  QString whenOff;
  bool translated;
};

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

QCoro::Task<> AutomationGeneralSettings::loadSelectedTestAudio() {
  const QPointer<AutomationGeneralSettings> self(this);
  PreferencesStore& preferences = services_.preferences;
  std::optional<QString> stored =
      co_await preferences.getString(RecordingStateNotifier::kSelectedTestAudioKey);
  if (!self || !services_.isShown()) co_return;
  QString selected = stored.value_or(kDefaultTestAudio);
  if (!visibleSample(selected)) {
    selected = kDefaultTestAudio;
    preferences.setString(RecordingStateNotifier::kSelectedTestAudioKey, selected);
  }
  const std::optional<bool> useTestAudio =
      co_await preferences.getBool(RecordingStateNotifier::kUseTestAudioKey);
  const std::optional<bool> autoGain = co_await preferences.getBool(AudioHelper::kAutoGainKey);
  const std::optional<bool> clearCache =
      co_await preferences.getBool(kClearCacheBeforeExecutionKey);
  if (!self || !services_.isShown()) co_return;
  useTestAudio_ = useTestAudio.value_or(false);
  audioAutoGain_ = autoGain.value_or(false);
  selectedTestAudio_ = selected;
  clearCacheBeforeExecution_ = clearCache.value_or(true);
  emit changed();
  co_await showSelectedInfo();
}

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
QCoro::Task<> AutomationGeneralSettings::showSelectedInfo() {
  if (!useTestAudio_ || testAudioSamples().size() >= 2) co_return;
  const QPointer<AutomationGeneralSettings> self(this);
  const QVariantMap info = co_await loadTestAudioInfo(selectedTestAudio_);
  if (!self || !services_.isShown()) co_return;
  audioInfo_ = info.contains(QStringLiteral("error")) ? QVariantMap() : info;
  emit audioInfoChanged();
}

void AutomationGeneralSettings::setUseTestAudio(bool on) {
  static const Switch testAudio{
      RecordingStateNotifier::kUseTestAudioKey, &AutomationGeneralSettings::useTestAudio_,
      QStringLiteral("audio.testAudio.enabled"), QStringLiteral("audio.testAudio.disabled"), true};
  writeSwitch(testAudio, on);
}

void AutomationGeneralSettings::setAudioAutoGain(bool on) {
  static const Switch autoGain{
      AudioHelper::kAutoGainKey, &AutomationGeneralSettings::audioAutoGain_,
      QStringLiteral("audio.autoGain.enabled"), QStringLiteral("audio.autoGain.disabled"), true};
  writeSwitch(autoGain, on);
}

void AutomationGeneralSettings::setClearCacheBeforeExecution(bool on) {
  static const Switch clearCache{
      kClearCacheBeforeExecutionKey, &AutomationGeneralSettings::clearCacheBeforeExecution_,
      QStringLiteral("Cache clearing enabled (reliability mode)"),
      QStringLiteral("Cache clearing disabled (performance mode)"), false};
  writeSwitch(clearCache, on);
}

QCoro::Task<> AutomationGeneralSettings::writeSwitch(const Switch& which, bool on) {
  const QPointer<AutomationGeneralSettings> self(this);
  try {
    co_await services_.preferences.setBool(which.key, on);
  } catch (...) {
    co_return;  // the store has logged it; the switch stays as it was
  }
  if (!self || !services_.isShown()) co_return;
  this->*which.value = on;
  emit changed();
  const QString& text = on ? which.whenOn : which.whenOff;
  toast(which.translated ? services_.translate(text) : text);
  if (which.value == &AutomationGeneralSettings::useTestAudio_) co_await showSelectedInfo();
}

void AutomationGeneralSettings::selectTestAudio(const QString& fileName) {
  if (!fileName.isEmpty()) writeSelection(fileName);
}

QCoro::Task<> AutomationGeneralSettings::writeSelection(QString fileName) {
  const TestAudioSample* sample = visibleSample(fileName);
  if (!sample) co_return;  // hidden samples cannot be chosen
  const QPointer<AutomationGeneralSettings> self(this);
  try {
    co_await services_.preferences.setString(RecordingStateNotifier::kSelectedTestAudioKey,
                                             fileName);
  } catch (...) {
    co_return;
  }
  if (!self || !services_.isShown()) co_return;
  selectedTestAudio_ = fileName;
  emit changed();
  toast(QStringLiteral("Audio file selected: ") + sample->label);
}

void AutomationGeneralSettings::toast(const QString& text) {
  services_.toasts.showToast(QStringLiteral("success"), text, kToastMs);
}

}  // namespace tirva
