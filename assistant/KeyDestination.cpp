/*
 * Judges by scheme, host and port where a key may go, from the URL's text alone. keyMayTravelTo
 * narrows what isWebUrl accepts.
 */
#include "assistant/KeyDestination.h"

#include <QHostAddress>
#include <QUrl>

namespace velto {

namespace {

bool isLoopbackHost(const QString& host)
{
    // Names are not looked up: apart from localhost, only a literal loopback address counts.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

int effectivePort(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // A missing port becomes the scheme's default, so https without a port equals https with 443.
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

} // namespace

bool isWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

bool keyMayTravelTo(const QUrl& url)
{
    if (!isWebUrl(url))
        return false;
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 || isLoopbackHost(url.host());
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

} // namespace velto
