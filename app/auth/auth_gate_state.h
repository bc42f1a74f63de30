#pragma once

#include "app/auth/auth_service.h"
#include "app/ui/screen_state.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

namespace tirva {

// The first route's decision: login, second-factor setup or verification, or home, from the
// stored session. The page leaves by route replacement once the decision is known.
class AuthGateState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY decided)
  Q_PROPERTY(QString targetRoute READ targetRoute NOTIFY decided)
  Q_PROPERTY(QVariant routeArguments READ routeArguments NOTIFY decided)

public:
  AuthGateState(HostedClient& client, SecureStore& secureStore, LocalDataOwners& localData,
                QObject* parent = nullptr);

  bool isLoading() const { return isLoading_; }
  const QString& targetRoute() const { return targetRoute_; }
  // For "/mfa": {"factorId", "factorName"} and, with two or more factors, "allFactors".
  const QVariant& routeArguments() const { return routeArguments_; }

  // Runs determineRoute without waiting (the page calls it when it is created).
  Q_INVOKABLE void start();
  using Self = StateGuard<AuthGateState>;
  static QCoro::Task<> determineRoute(Self self);
  // Replaces the gate's route with the decision; `navigator` is the shell's navigator.
  Q_INVOKABLE void leave(QObject* navigator) const;

signals:
  void decided();

private:
  static QCoro::Task<> decide(Self self);

  HostedClient& client_;
  AuthService auth_;
  bool isLoading_ = true;
  QString targetRoute_ = QStringLiteral("/login");
  QVariant routeArguments_;
};

// Makes a gate state for each appearance of the "/" page; QML owns what it makes.
class AuthGateFactory : public QObject {
  Q_OBJECT
public:
  AuthGateFactory(HostedClient& client, SecureStore& secureStore, LocalDataOwners& localData,
                  QObject* parent = nullptr);
  Q_INVOKABLE tirva::AuthGateState* create();

private:
  HostedClient& client_;
  SecureStore& secureStore_;
  LocalDataOwners& localData_;
};

}  // namespace tirva
