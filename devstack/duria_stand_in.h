#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace tirva {
class Clock;
}

namespace tirva::devstack {

class DuriaService;

// The casefile practice system's REST stand-in of the devstack program, kept apart from the
// backend's headers (both parties have scripted answers of their own). Prints the topic and
// size of each casefile it takes, never its text.
class DuriaStandIn {
public:
  DuriaStandIn(Clock& clock, const QString& username, const QString& password,
               const QStringList& refusedOnce);
  ~DuriaStandIn();

  QString baseUrl() const;

private:
  std::unique_ptr<DuriaService> service_;
};

}  // namespace tirva::devstack
