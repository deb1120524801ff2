#pragma once

#include <QByteArray>
#include <QString>

namespace velto {

// Keeps secrets out of the settings file. The secret itself goes into the
// desktop keyring (the Secret Service on the session bus); what `protect`
// returns, and what the settings may hold, is only a reference to that
// keyring item. Nothing here ever asks the user for anything: a keyring that
// is locked, missing or has no default collection counts as unavailable
// rather than raising an unlock or create prompt.
namespace SecureStore {

struct Status {
    bool available = false;
    // Why keys cannot be stored, in words for the settings dialog; empty when
    // available.
    QString message;
};

Status status();
bool isAvailable();

// The reference under which `plain` now sits in the keyring, or empty bytes
// on failure or for empty input.
QByteArray protect(const QByteArray& plain);
// The secret that `reference` names, or empty bytes when it names nothing
// this user's unlocked keyring holds (another machine's settings, a removed
// item, damaged data) or for empty input.
QByteArray unprotect(const QByteArray& reference);
// Removes the keyring item that `reference` names; references that name
// nothing are ignored.
void discard(const QByteArray& reference);

} // namespace SecureStore

} // namespace velto
