#include "app/platform/system/program_runner.h"

#include <QProcess>

#include <qcoro/qcoroprocess.h>

namespace tirva {

QCoro::Task<ProgramOutcome> ProcessProgramRunner::run(QString program, QStringList arguments) {
  QProcess process;
  const bool started =
      co_await qCoro(process).start(program, arguments, QIODevice::ReadOnly, limit_);
  if (!started)
    throw ProgramStartError(program + QStringLiteral(" could not be started: ") +
                            process.errorString());
  if (!co_await qCoro(process).waitForFinished(limit_)) {
    process.kill();
    process.waitForFinished(1000);
    throw ProgramStartError(program +
                            QStringLiteral(" did not end within %1 ms").arg(limit_.count()));
  }
  if (process.exitStatus() != QProcess::NormalExit)
    throw ProgramStartError(program + QStringLiteral(" ended abnormally: ") +
                            process.errorString());
  co_return ProgramOutcome{process.exitCode(),
                           QString::fromLocal8Bit(process.readAllStandardOutput()),
                           QString::fromLocal8Bit(process.readAllStandardError())};
}

}  // namespace tirva
