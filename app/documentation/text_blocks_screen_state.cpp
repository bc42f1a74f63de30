/*
 * Holds the state of the text-block screen and runs its repository calls as coroutines, which the
 * public methods start without awaiting. A coroutine carries a Self guard and tests it after a
 * suspension before it touches the screen, which may be gone by then. The block list is replaced
 * in runLoad() alone, so a successful insert, update, enable or delete ends there. The editor
 * works on its own copies of one block; selectedId_ decides whether saving updates that block or
 * inserts a new one.
 */
#include "app/documentation/text_blocks_screen_state.h"

#include "app/config/hotkey_preferences.h"
#include "app/documentation/documentation_services.h"
#include "app/documentation/message_bar_state.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <QVariantMap>

namespace tirva {

namespace {

const QString kTextBlocksTag = QStringLiteral("[Textbausteine] ");

void logFailure(const QString& what) {
  logWarning(kTextBlocksTag + what + describeError(std::current_exception()));
}

// Expects the filter in lower case already, so that the caller lowers it once for the whole list.
bool matchesFilter(const UserSnippet& block, const QString& lowerFilter) {
  return block.name.toLower().contains(lowerFilter) || block.body.toLower().contains(lowerFilter);
}

}  // namespace

TextBlocksScreenState::TextBlocksScreenState(DocumentationServices& services)
    : ScreenState(services.navigator(), services.languageState()),
      services_(services),
      messageBar_(new MessageBarState(services.clock(), this)) {
  // Started last, when the members that runLoad() uses are set up.
  load();
}

TextBlocksScreenState::~TextBlocksScreenState() = default;

QObject* TextBlocksScreenState::messageBarObject() const {
  return messageBar_;
}

// Builds a new list on each read. An empty filter lets all blocks through, and the preview is the
// first line of the body: "A\nB" shows "A".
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
  // The signal also announces the filtered list, so an unchanged filter must not cause it to be
  // built again.
  if (filter_ == filter) return;
  filter_ = filter;
  emit blocksChanged();
}

void TextBlocksScreenState::setName(const QString& name) {
  // Stopping at an equal value keeps a two-way bound input from signalling back and forth; the
  // signal also refreshes canSave.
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

// Text of white space alone counts as empty. This is only a test: saveSnippet() trims the name but
// stores the body as typed.
bool TextBlocksScreenState::canSave() const {
  return !name_.trimmed().isEmpty() && !body_.trimmed().isEmpty();
}

// The pointer refers into blocks_ and is valid only until a load replaces the list, so copy what
// you need before a co_await.
const UserSnippet* TextBlocksScreenState::findBlock(qint64 id) const {
  for (const UserSnippet& block : blocks_) {
    if (block.id == id) return &block;
  }
  return nullptr;
}

void TextBlocksScreenState::load() {
  runLoad(this);
}

QCoro::Task<> TextBlocksScreenState::runLoad(Self self) {
  // Taken before the first suspension: the reads below then need the services but not the screen,
  // so the guard can wait until they are done.
  DocumentationServices& services = self->services_;
  // If a second load starts while the first is waiting, the counter goes from 1 to 2; the first
  // then finds 1 != 2 and leaves without storing its older rows.
  const quint64 generation = ++self->loadGeneration_;
  try {
    const HotkeyConfig hotkey = co_await HotkeyPreferences::loadStcHotkey(services.preferences());
    const SpeechToCursorTriggerMode mode =
        co_await HotkeyPreferences::loadStcTriggerMode(services.preferences());
    const TextBlockSwitches switches = co_await services.snippets().loadSwitches();
    UserSnippetList blocks = co_await services.snippets().fetchAll();
    if (!self || generation != self->loadGeneration_) co_return;
    // Stored together after all the reads succeeded, so a failed read leaves the former values
    // whole.
    self->hotkeyLabel_ = tirva::hotkeyLabel(hotkey);
    self->holdToTalk_ = mode == SpeechToCursorTriggerMode::holdToTalk;
    self->switches_ = switches;
    self->blocks_ = std::move(blocks);
  } catch (...) {
    logFailure(QStringLiteral("Load failed: "));
    if (!self) co_return;
  }
  // Reached after a failure too, so that the loading state ends and the screen shows what it has.
  self->loading_ = false;
  emit self->changed();
  emit self->blocksChanged();
}

void TextBlocksScreenState::setNormalFindingsBlocks(bool value) {
  switches_.useNormalFindings = value;
  emit changed();
  runSaveSwitch(this, TextBlockSwitch::normalFindings, value);
}

void TextBlocksScreenState::setQuickTemplateBlocks(bool value) {
  switches_.useQuickTemplates = value;
  emit changed();
  runSaveSwitch(this, TextBlockSwitch::quickTemplates, value);
}

// The caller has already shown the new value, so success needs no further step; a failure puts the
// opposite value back and signals it.
QCoro::Task<> TextBlocksScreenState::runSaveSwitch(Self self, TextBlockSwitch which, bool value) {
  try {
    co_await self->services_.snippets().saveSwitch(which, value);
  } catch (...) {
    logFailure(which == TextBlockSwitch::normalFindings
                   ? QStringLiteral("Toggle save failed: ")
                   : QStringLiteral("Schnellvorlagen toggle save failed: "));
    if (!self) co_return;
    (which == TextBlockSwitch::normalFindings ? self->switches_.useNormalFindings
                                              : self->switches_.useQuickTemplates) = !value;
    emit self->changed();
    self->showSaveError();
  }
}

void TextBlocksScreenState::setSnippetEnabled(qint64 id, bool value) {
  runSetSnippetEnabled(this, id, value);
}

QCoro::Task<> TextBlocksScreenState::runSetSnippetEnabled(Self self, qint64 id, bool value) {
  try {
    co_await self->services_.snippets().setEnabled(id, value);
  } catch (...) {
    logFailure(QStringLiteral("Enable toggle failed: "));
    if (self) self->showSaveError();
    co_return;
  }
  // The list still holds the old flag at this point; the reload brings in the stored one.
  if (self) co_await runLoad(self);
}

// Copies the block into the editor fields, so typing does not change the list, and signals once
// when the fields agree with each other.
void TextBlocksScreenState::openBlock(const UserSnippet& block) {
  creating_ = false;
  selectedId_ = block.id;
  name_ = block.name;
  body_ = block.body;
  editorEnabled_ = block.enabled;
  emit editorChanged();
}

void TextBlocksScreenState::openEditor(qint64 id) {
  // An id that is not in the loaded list leaves the editor as it is.
  if (const UserSnippet* block = findBlock(id)) openBlock(*block);
}

void TextBlocksScreenState::startNew() {
  creating_ = true;
  // Without a selected id, runSave() takes the insert path.
  selectedId_.reset();
  name_.clear();
  body_.clear();
  editorEnabled_ = true;
  emit editorChanged();
}

// editorEnabled_ may keep its value, because openBlock() and startNew() both set it before the
// editor is used again.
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
  // The texts are passed by value, so typing while the save is waiting does not change what is
  // stored.
  runSave(this, selectedId_, name_.trimmed(), body_, editorEnabled_);
}

QCoro::Task<> TextBlocksScreenState::runSave(Self self, std::optional<qint64> selected,
                                             QString name, QString body, bool enabled) {
  std::optional<qint64> newId;
  try {
    if (selected) {
      // The editor has no synonyms, but update() writes the whole list, so the loaded ones are
      // handed back. They are copied before the suspension, as a reload could replace the block.
      const UserSnippet* loaded = self->findBlock(*selected);
      const QStringList synonyms = loaded ? loaded->synonyms : QStringList();
      co_await self->services_.snippets().update(*selected, name, synonyms, body, enabled);
    } else {
      newId = co_await self->services_.snippets().insert(name, body, enabled);
    }
  } catch (...) {
    logFailure(QStringLiteral("Save failed: "));
    if (!self) co_return;
    self->saving_ = false;
    emit self->changed();
    self->showSaveError();
    co_return;
  }
  if (!self) co_return;
  self->showMessage(self->strings().tr(QStringLiteral("textbausteine.saved")));
  // saving_ stays set during the reload, which holds back another save or a delete until the list
  // is fresh.
  co_await runLoad(self);
  if (!self) co_return;
  self->saving_ = false;
  emit self->changed();
  // After an update the editor stays as it is; only an insert has to move from "new" to its stored
  // row.
  if (!newId) co_return;
  // The row the insert answered, never another block that happens to share its name.
  if (const UserSnippet* saved = self->findBlock(*newId)) {
    self->openBlock(*saved);
  } else {
    // With the new row not in the list, leaving the filled editor in "new" mode would let the next
    // save insert it again.
    self->closeEditor();
  }
}

void TextBlocksScreenState::deleteSnippet() {
  if (!selectedId_ || saving_) return;
  runDelete(this, *selectedId_);
}

QCoro::Task<> TextBlocksScreenState::runDelete(Self self, qint64 id) {
  try {
    co_await self->services_.snippets().remove(id);
  } catch (...) {
    logFailure(QStringLiteral("Delete failed: "));
    if (self) self->showSaveError();
    co_return;
  }
  if (!self) co_return;
  self->showMessage(self->strings().tr(QStringLiteral("textbausteine.deleted")));
  // Closed before the reload suspends, so the editor does not go on offering the removed block.
  self->closeEditor();
  co_await runLoad(self);
}

void TextBlocksScreenState::showMessage(const QString& text, bool isError) {
  // A call may finish when the screen is no longer shown; its message is then dropped.
  if (!isShown()) return;
  messageBar_->show(text, isError, std::chrono::milliseconds(kMessageDurationMs));
}

void TextBlocksScreenState::showSaveError() {
  showMessage(strings().tr(QStringLiteral("textbausteine.saveError")), true);
}

}  // namespace tirva
