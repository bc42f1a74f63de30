#include "app/platform/system/program_runner.h"

#include "app/platform/base/async.h"

#include <QProcess>

#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorosignal.h>

namespace tirva {

QCoro::Task<ProgramOutcome> ProcessProgramRunner::run(QString program, QStringList arguments) {
  QProcess process;
  process.start(program, arguments, QIODevice::ReadOnly);
  // A program that cannot start leaves "starting" without a "started" signal: waiting for the
  // state to change answers at once rather than at the limit.
  // The state signal is private: awaited through a relay of our own, as an awaiter copies a
  // signal's arguments and a private signal's tag has nothing to copy.
  if (process.state() == QProcess::Starting) {
    SettleSignal leftStarting;
    QObject::connect(&process, &QProcess::stateChanged, &leftStarting, &SettleSignal::settled);
    co_await qCoro(&leftStarting, &SettleSignal::settled, limit_);
  }
  if (process.state() == QProcess::Starting || process.error() == QProcess::FailedToStart)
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
