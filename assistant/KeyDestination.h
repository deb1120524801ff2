#pragma once

class QUrl;

namespace velto {

// Where an API key may be sent: over https anywhere, over plain http only to
// this computer (a local gateway or test server).
bool keyMayTravelTo(const QUrl& url);
// http or https: the only schemes the gateway client speaks.
bool isWebUrl(const QUrl& url);
// Same scheme, host and port: a redirect that stays there keeps the key with
// the server the user named.
bool sameOrigin(const QUrl& a, const QUrl& b);

} // namespace velto
