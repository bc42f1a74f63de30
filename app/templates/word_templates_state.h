#pragma once

#include "app/platform/base/async.h"

#include <QObject>

#include <memory>

#include <qcoro/qcorotask.h>

namespace tirva {

class QuickTemplateRepository;

// Whether the user has a word-processor template (a quick template with a document map), as
// the consultation screen asks. Asked once and kept, a failure included, until marked stale;
// readers during the query share it.
class WordTemplatesState : public QObject {
  Q_OBJECT
public:
  explicit WordTemplatesState(QuickTemplateRepository& repository, QObject* parent = nullptr);

  // Throws the kept failure.
  QCoro::Task<bool> value();
  void invalidate();

private:
  QuickTemplateRepository& repository_;
  std::shared_ptr<Settlement<bool>> answer_;
};

}  // namespace tirva
