#pragma once

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class PreferencesStore;

// Earlier versions sent casefiles in plain HTTP to a host of the practice's own network
// without the insecure-transport opt-in; now every plain-HTTP host other than this computer
// needs it. So that a stored setup keeps sending after the update, the first start of this
// version turns the opt-in on for a stored casefile address in plain HTTP to a practice-network
// host (`isLanHost`) and remembers the address for the casefile card's notice. It runs once:
// the done mark is stored only when the stored settings could be read (and, when changed,
// written), so an opt-in the user turns off later stays off.
inline const QString kLanPlainHttpCarriedOverKey =
    QStringLiteral("duria_lan_plain_http_carried_over");
// The address the carry-over allowed, while the card's notice about it is to be shown.
inline const QString kLanPlainHttpNoticeKey = QStringLiteral("duria_lan_plain_http_notice");

// Answers whether it turned the opt-in on now. Never fails: a failure is logged, and the next
// start tries again.
QCoro::Task<bool> carryOverLanPlainHttp(PreferencesStore& preferences);

// The address of the card's notice: the carried-over address while it is still the stored one.
QCoro::Task<std::optional<QString>> lanPlainHttpNotice(PreferencesStore& preferences,
                                                       QString storedBaseUrl);
// The user has seen the notice or chose the transport on the card.
QCoro::Task<> dismissLanPlainHttpNotice(PreferencesStore& preferences);

}  // namespace tirva
