#pragma once

#include "app/core/app_strings.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tirva {

class LinkOpener;
class PreferencesStore;

// The links of the referral dialog: the maker's page of its referral programme, the address
// a referral e-mail goes to and the address it copies (the maker's support). Settings of the
// installation.
struct ReferralLinks {
  QUrl programmePage;
  QString emailAddress;
  QString copyAddress;

  // The installation's links (build settings TIRVA_REFERRAL_PAGE_URL, TIRVA_REFERRAL_EMAIL,
  // TIRVA_REFERRAL_COPY_EMAIL).
  static ReferralLinks configured();
};

// "mailto:<recipient>?cc=...&subject=...&body=...": each key and value percent-encoded as a URI
// component (UTF-8, a space as "%20", never "+"); without a copy address there is no "cc".
QUrl buildReferralMailto(const QString& recipient, const QString& copyAddress,
                         const QString& subject, const QString& body);

// What the referral dialog shows and does: an invitation at a milestone of created patients,
// or, with milestone 0, one the user asked for. Showing it marks the milestone and every lower
// one as shown; its buttons open the programme page or a prepared e-mail in the interface
// language. A link the system cannot open is only logged.
class ReferralInvitation : public QObject {
  Q_OBJECT
  Q_PROPERTY(int milestone READ milestone NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)

public:
  ReferralInvitation(PreferencesStore& preferences, LinkOpener& links, ReferralLinks addresses,
                     std::function<AppStrings()> strings, QObject* parent = nullptr);

  // 0 when the user opened the dialog without a milestone.
  int milestone() const { return milestone_; }
  // The user's name for the e-mail; empty when unknown.
  QString name() const { return name_.value_or(QString()); }

  // The dialog opened.
  Q_INVOKABLE void opened();
  Q_INVOKABLE void openProgrammePage();
  Q_INVOKABLE void openReferralEmail();

signals:
  void changed();

protected:
  void invite(int milestone, std::optional<QString> name);

private:
  void openLink(const QUrl& address);

  PreferencesStore& preferences_;
  LinkOpener& links_;
  ReferralLinks addresses_;
  std::function<AppStrings()> strings_;
  int milestone_ = 0;
  std::optional<QString> name_;
};

}  // namespace tirva
