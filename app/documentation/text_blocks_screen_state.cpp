#include "app/documentation/text_blocks_screen_state.h"

#include "app/config/hotkey_preferences.h"
#include "app/documentation/documentation_services.h"
#include "app/documentation/message_bar_state.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <QPointer>
#include <QVariantMap>

namespace tirva {

namespace {

const QString kTextBlocksTag = QStringLiteral("[Textbausteine] ");

void logFailure(const QString& what) {
  logWarning(kTextBlocksTag + what + describeError(std::current_exception()));
}

bool matchesFilter(const UserSnippet& block, const QString& lowerFilter) {
  return block.name.toLower().contains(lowerFilter) || block.body.toLower().contains(lowerFilter);
}

}  // namespace

TextBlocksScreenState::TextBlocksScreenState(DocumentationServices& services)
    : ScreenState(services.navigator(), services.languageState()),
      services_(services),
      messageBar_(new MessageBarState(services.clock(), this)) {
  load();
}

TextBlocksScreenState::~TextBlocksScreenState() = default;

QObject* TextBlocksScreenState::messageBarObject() const {
  return messageBar_;
}

QVariantList TextBlocksScreenState::filteredBlocks() const {
  const QString lowerFilter = filter_.toLower();
  QVariantList list;
  for (const UserSnippet& block : blocks_) {
    if (!lowerFilter.isEmpty() && !matchesFilter(block, lowerFilter)) continue;
    list.append(
        QVariantMap{{QStringLiteral("id"), block.id},
                    {QStringLiteral("name"), block.name},
                    {QStringLiteral("preview"), block.body.section(QLatin1Char('\n'), 0, 0)},
                    {QStringLiteral("enabled"), block.enabled}});
  }
  return list;
}

void TextBlocksScreenState::setFilter(const QString& filter) {
  if (filter_ == filter) return;
  filter_ = filter;
  emit blocksChanged();
}

void TextBlocksScreenState::setName(const QString& name) {
  if (name_ == name) return;
  name_ = name;
  emit editorChanged();
}

void TextBlocksScreenState::setBody(const QString& body) {
  if (body_ == body) return;
  body_ = body;
  emit editorChanged();
}

void TextBlocksScreenState::setEditorEnabled(bool enabled) {
  if (editorEnabled_ == enabled) return;
  editorEnabled_ = enabled;
  emit editorChanged();
}

bool TextBlocksScreenState::canSave() const {
  return !name_.trimmed().isEmpty() && !body_.trimmed().isEmpty();
}

const UserSnippet* TextBlocksScreenState::findBlock(qint64 id) const {
  for (const UserSnippet& block : blocks_) {
    if (block.id == id) return &block;
  }
  return nullptr;
}

void TextBlocksScreenState::load() {
  runLoad();
}

QCoro::Task<> TextBlocksScreenState::runLoad() {
  QPointer<TextBlocksScreenState> self(this);
  DocumentationServices& services = services_;
  const quint64 generation = ++loadGeneration_;
  try {
    const HotkeyConfig hotkey = co_await HotkeyPreferences::loadStcHotkey(services.preferences());
    const SpeechToCursorTriggerMode mode =
        co_await HotkeyPreferences::loadStcTriggerMode(services.preferences());
    const TextBlockSwitches switches = co_await services.snippets().loadSwitches();
    UserSnippetList blocks = co_await services.snippets().fetchAll();
    if (!shown(self) || generation != loadGeneration_) co_return;
    hotkeyLabel_ = tirva::hotkeyLabel(hotkey);
    holdToTalk_ = mode == SpeechToCursorTriggerMode::holdToTalk;
    switches_ = switches;
    blocks_ = std::move(blocks);
  } catch (...) {
    logFailure(QStringLiteral("Load failed: "));
    if (!shown(self)) co_return;
  }
  loading_ = false;
  emit changed();
  emit blocksChanged();
}

void TextBlocksScreenState::setNormalFindingsBlocks(bool value) {
  switches_.useNormalFindings = value;
  emit changed();
  runSaveSwitch(TextBlockSwitch::normalFindings, value);
}

void TextBlocksScreenState::setQuickTemplateBlocks(bool value) {
  switches_.useQuickTemplates = value;
  emit changed();
  runSaveSwitch(TextBlockSwitch::quickTemplates, value);
}

QCoro::Task<> TextBlocksScreenState::runSaveSwitch(TextBlockSwitch which, bool value) {
  QPointer<TextBlocksScreenState> self(this);
  try {
    co_await services_.snippets().saveSwitch(which, value);
  } catch (...) {
    logFailure(which == TextBlockSwitch::normalFindings
                   ? QStringLiteral("Toggle save failed: ")
                   : QStringLiteral("Schnellvorlagen toggle save failed: "));
    if (!shown(self)) co_return;
    (which == TextBlockSwitch::normalFindings ? switches_.useNormalFindings
                                              : switches_.useQuickTemplates) = !value;
    emit changed();
    showSaveError();
  }
}

void TextBlocksScreenState::setSnippetEnabled(qint64 id, bool value) {
  runSetSnippetEnabled(id, value);
}

QCoro::Task<> TextBlocksScreenState::runSetSnippetEnabled(qint64 id, bool value) {
  QPointer<TextBlocksScreenState> self(this);
  try {
    co_await services_.snippets().setEnabled(id, value);
  } catch (...) {
    logFailure(QStringLiteral("Enable toggle failed: "));
    if (shown(self)) showSaveError();
    co_return;
  }
  if (shown(self)) co_await runLoad();
}

void TextBlocksScreenState::openBlock(const UserSnippet& block) {
  creating_ = false;
  selectedId_ = block.id;
  name_ = block.name;
  body_ = block.body;
  editorEnabled_ = block.enabled;
  emit editorChanged();
}

void TextBlocksScreenState::openEditor(qint64 id) {
  if (const UserSnippet* block = findBlock(id)) openBlock(*block);
}

void TextBlocksScreenState::startNew() {
  creating_ = true;
  selectedId_.reset();
  name_.clear();
  body_.clear();
  editorEnabled_ = true;
  emit editorChanged();
}

void TextBlocksScreenState::closeEditor() {
  creating_ = false;
  selectedId_.reset();
  name_.clear();
  body_.clear();
  emit editorChanged();
}

void TextBlocksScreenState::saveSnippet() {
  if (!canSave() || saving_) return;
  saving_ = true;
  emit changed();
  runSave(selectedId_, name_.trimmed(), body_, editorEnabled_);
}

QCoro::Task<> TextBlocksScreenState::runSave(std::optional<qint64> selected, QString name,
                                             QString body, bool enabled) {
  QPointer<TextBlocksScreenState> self(this);
  std::optional<qint64> newId;
  try {
    if (selected) {
      const UserSnippet* loaded = findBlock(*selected);
      const QStringList synonyms = loaded ? loaded->synonyms : QStringList();
      co_await services_.snippets().update(*selected, name, synonyms, body, enabled);
    } else {
      newId = co_await services_.snippets().insert(name, body, enabled);
    }
  } catch (...) {
    logFailure(QStringLiteral("Save failed: "));
    if (!shown(self)) co_return;
    saving_ = false;
    emit changed();
    showSaveError();
    co_return;
  }
  if (!shown(self)) co_return;
  showMessage(strings().tr(QStringLiteral("textbausteine.saved")));
  co_await runLoad();
  if (!shown(self)) co_return;
  saving_ = false;
  emit changed();
  if (!newId) co_return;
  // The row the insert answered, never another block that happens to share its name.
  if (const UserSnippet* saved = findBlock(*newId)) {
    openBlock(*saved);
  } else {
    closeEditor();
  }
}

void TextBlocksScreenState::deleteSnippet() {
  if (!selectedId_ || saving_) return;
  runDelete(*selectedId_);
}

QCoro::Task<> TextBlocksScreenState::runDelete(qint64 id) {
  QPointer<TextBlocksScreenState> self(this);
  try {
    co_await services_.snippets().remove(id);
  } catch (...) {
    logFailure(QStringLiteral("Delete failed: "));
    if (shown(self)) showSaveError();
    co_return;
  }
  if (!shown(self)) co_return;
  showMessage(strings().tr(QStringLiteral("textbausteine.deleted")));
  closeEditor();
  co_await runLoad();
}

void TextBlocksScreenState::showMessage(const QString& text, bool isError) {
  if (!isShown()) return;
  messageBar_->show(text, isError, std::chrono::milliseconds(kMessageDurationMs));
}

void TextBlocksScreenState::showSaveError() {
  showMessage(strings().tr(QStringLiteral("textbausteine.saveError")), true);
}

}  // namespace tirva
