#pragma once

#include "app/codes/catalog_assets.h"
#include "app/codes/code_catalog.h"
#include "app/codes/worker_task.h"
#include "app/platform/base/async.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace tirva {

// A catalogue read from one asset file of the installation, once per run. The file is read and
// parsed on a worker thread; `Content` is the plain value the parser answers, with the search
// index as `index`. The first caller of ensureLoaded starts the load and every caller shares
// it; a load that failed is not started again, so every later caller gets the same failure.
template <typename Content>
class AssetCatalog : public CodeCatalog {
public:
  // Throws StorageError naming the file (never its content) when the bytes are unusable.
  using Parser = Content (*)(const QByteArray& bytes, const QString& fileName);

  AssetCatalog(QString path, Parser parse) : state_(std::make_shared<State>()), parse_(parse) {
    state_->path = std::move(path);
  }

  QCoro::Task<> ensureLoaded() override {
    // The state outlives the catalogue while a load runs.
    const std::shared_ptr<State> state = state_;
    if (state->loaded) co_return;
    std::shared_ptr<Settlement<void>> pending = state->pending;
    if (!pending) {
      pending = std::make_shared<Settlement<void>>();
      state->pending = pending;
      settleFrom(load(state, parse_), pending);
    }
    co_await pending->wait();
  }

  QList<BillingCodeEntry> search(const QString& query) const override {
    return state_->content.index.search(query);
  }
  bool isLoaded() const { return state_->loaded; }

protected:
  // Empty until the load has finished.
  const Content& content() const { return state_->content; }

private:
  struct State {
    QString path;
    Content content;
    bool loaded = false;
    std::shared_ptr<Settlement<void>> pending;
  };

  static QCoro::Task<> load(std::shared_ptr<State> state, Parser parse) {
    const QString path = state->path;
    // Named before the await: GCC 12 mishandles temporaries inside a co_await expression.
    std::function<Content()> work = [path, parse] {
      return parse(readCatalogFile(path), QFileInfo(path).fileName());
    };
    QCoro::Task<Content> running = runInWorker<Content>(std::move(work));
    try {
      Content content = co_await std::move(running);
      // A file that parsed but gave nothing says why; the worker leaves the logging to us.
      if constexpr (requires { content.problem; }) {
        if (!content.problem.isEmpty()) {
          logWarning(QStringLiteral("[CodeCatalog] ") + content.problem +
                     QStringLiteral(", loaded empty"));
        }
      }
      state->content = std::move(content);
      state->loaded = true;
    } catch (const TirvaError& error) {
      logWarning(QStringLiteral("[CodeCatalog] load failed: ") + error.message());
      throw;
    }
  }

  std::shared_ptr<State> state_;
  Parser parse_;
};

}  // namespace tirva
