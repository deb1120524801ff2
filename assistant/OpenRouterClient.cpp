#include "assistant/OpenRouterClient.h"

#include "assistant/KeyDestination.h"
#include "assistant/LlmSettings.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <memory>
#include <utility>

namespace {

// JSON numbers truncated toward zero; values past the 64-bit range (a hostile
// 1e308) are clamped instead of overflowing.
qint64 countOf(const QJsonValue& value)
{
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return 0;
    constexpr double limit = 9.2e18;
    if (number >= limit)
        return qint64(limit);
    if (number <= -limit)
        return -qint64(limit);
    return qint64(number);
}

int httpStatusOf(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// A chat answer is a few kilobytes and a model list about a megabyte; a body
// beyond this is refused rather than held in memory and shown.
constexpr qint64 kMaxBodyBytes = 8 * 1024 * 1024;

QString oversizeReason()
{
    return QStringLiteral("The chat server's answer is larger than %1 MB and was refused")
        .arg(kMaxBodyBytes / (1024 * 1024));
}

// Hops a request may take within its origin before it counts as a loop.
constexpr qsizetype kMaxRedirects = 10;

// Why the client itself gave a reply up, kept on the reply for its end.
const char* const kGivenUpProperty = "veltoGivenUp";

} // namespace

OpenRouterClient::ChatBody OpenRouterClient::parseChatBody(const QByteArray& body)
{
    ChatBody result;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (document.isNull() || !document.isObject()) {
        result.error = QStringLiteral("Malformed response: %1").arg(parseError.errorString());
        return result;
    }
    const QJsonObject root = document.object();
    if (root.contains(QLatin1String("error"))) {
        result.error = root.value(QLatin1String("error")).toObject().value(QLatin1String("message")).toString();
        if (result.error.isEmpty())
            result.error = QStringLiteral("Unknown server error");
        return result;
    }
    const QJsonArray choices = root.value(QLatin1String("choices")).toArray();
    if (choices.isEmpty()) {
        result.error = QStringLiteral("Malformed response: no choices");
        return result;
    }
    const QJsonObject choice = choices.first().toObject();
    const QJsonObject message = choice.value(QLatin1String("message")).toObject();
    result.message.raw = message;
    result.message.content = message.value(QLatin1String("content")).toString();
    result.message.finishReason = choice.value(QLatin1String("finish_reason")).toString();
    const QJsonArray calls = message.value(QLatin1String("tool_calls")).toArray();
    for (const QJsonValue& entry : calls) {
        const QJsonObject call = entry.toObject();
        const QJsonObject function = call.value(QLatin1String("function")).toObject();
        result.message.toolCalls.append({ call.value(QLatin1String("id")).toString(),
            function.value(QLatin1String("name")).toString(), function.value(QLatin1String("arguments")).toString() });
    }
    const QJsonObject usage = root.value(QLatin1String("usage")).toObject();
    if (!usage.isEmpty()) {
        result.usage.present = true;
        result.usage.promptTokens = countOf(usage.value(QLatin1String("prompt_tokens")));
        result.usage.completionTokens = countOf(usage.value(QLatin1String("completion_tokens")));
        result.usage.totalTokens = countOf(usage.value(QLatin1String("total_tokens")));
        result.usage.cost = usage.value(QLatin1String("cost")).toDouble();
    }
    result.ok = true;
    return result;
}

QStringList OpenRouterClient::parseModelIds(const QByteArray& body)
{
    QStringList ids;
    const QJsonArray data = QJsonDocument::fromJson(body).object().value(QLatin1String("data")).toArray();
    for (const QJsonValue& entry : data) {
        const QString id = entry.toObject().value(QLatin1String("id")).toString();
        if (!id.isEmpty())
            ids.append(id);
    }
    return ids;
}

OpenRouterClient::OpenRouterClient(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_baseUrl(velto::LlmSettings::defaultBaseUrl())
{
    qRegisterMetaType<OpenRouterClient::Message>();
    qRegisterMetaType<OpenRouterClient::Usage>();
}

OpenRouterClient::~OpenRouterClient() = default;

void OpenRouterClient::setBaseUrl(const QString& url)
{
    QString stripped = url;
    while (stripped.endsWith(QLatin1Char('/')))
        stripped.chop(1);
    m_baseUrl = stripped;
}

void OpenRouterClient::setApiKey(const QString& key)
{
    m_apiKey = key;
}

void OpenRouterClient::setModel(const QString& model)
{
    m_model = model;
}

bool OpenRouterClient::buildRequest(const QString& path, QNetworkRequest& request, QString& error) const
{
    const QUrl url(m_baseUrl + path, QUrl::TolerantMode);
    if (!velto::isWebUrl(url)) {
        error = QStringLiteral("The API base URL must begin with https:// or http://: %1").arg(m_baseUrl);
        return false;
    }
    if (!m_apiKey.isEmpty() && !velto::keyMayTravelTo(url)) {
        error = QStringLiteral("The API key is sent only over https, or over http to this computer; "
                               "change the API base URL %1")
                    .arg(m_baseUrl);
        return false;
    }
    request = QNetworkRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (!m_apiKey.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + m_apiKey.toUtf8());
    request.setRawHeader("X-Title", "Velto");
    // Redirects are followed only within the same origin, so the key never
    // travels to a host the user did not name.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    return true;
}

void OpenRouterClient::watchRedirects(QNetworkReply* reply, const QUrl& origin)
{
    // The addresses this request has been sent to; coming back to one is a
    // loop, which Qt would report only as an unknown error.
    auto visited = std::make_shared<QList<QUrl>>(QList<QUrl> { origin });
    // The reply's own URL already names the target when this signal comes.
    connect(reply, &QNetworkReply::redirected, this, [this, reply, origin, visited](const QUrl& target) {
        const QUrl to = visited->last().resolved(target);
        QString refusal;
        if (!velto::sameOrigin(origin, to))
            refusal = QStringLiteral("Redirect to another address refused: %1").arg(to.toString(QUrl::RemoveUserInfo));
        else if (visited->contains(to) || visited->size() > kMaxRedirects)
            refusal = QStringLiteral("The chat server redirected the request in a loop: %1")
                          .arg(to.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
        if (refusal.isEmpty()) {
            visited->append(to);
            Q_EMIT reply->redirectAllowed();
            return;
        }
        // A reply aborted while it waits for this decision never ends by
        // itself, so the refusal ends it here.
        disconnect(reply, nullptr, this, nullptr);
        if (m_chatReply == reply)
            m_chatReply = nullptr;
        if (m_modelsReply == reply)
            m_modelsReply = nullptr;
        const int status = httpStatusOf(reply);
        reply->abort();
        reply->deleteLater();
        Q_EMIT requestFailed(refusal, status);
    });
}

void OpenRouterClient::watchTransfer(QNetworkReply* reply)
{
    auto* idle = new QTimer(reply);
    idle->setSingleShot(true);
    idle->setInterval(m_idleLimitMs);
    // Qt reports download progress at most every 100 ms and a last time only
    // once the reply has finished, so a body that arrives within one such
    // interval is judged here after the end: the reason still holds.
    const auto giveUp = [reply](const QString& reason) {
        if (reply->property(kGivenUpProperty).isValid())
            return;
        reply->setProperty(kGivenUpProperty, reason);
        if (!reply->isFinished())
            reply->abort();
    };
    connect(idle, &QTimer::timeout, reply, [giveUp, seconds = m_idleLimitMs / 1000.0] {
        giveUp(QStringLiteral("The chat server sent nothing for %1 s; the request was given up").arg(seconds));
    });
    const auto active = [idle] { idle->start(); };
    connect(reply, &QNetworkReply::uploadProgress, idle, active);
    connect(reply, &QNetworkReply::metaDataChanged, idle, active);
    connect(reply, &QNetworkReply::downloadProgress, idle, [idle, giveUp](qint64 received, qint64 total) {
        idle->start();
        if (received > kMaxBodyBytes || total > kMaxBodyBytes)
            giveUp(oversizeReason());
    });
    connect(reply, &QNetworkReply::finished, idle, &QTimer::stop);
    idle->start();
}

QString OpenRouterClient::failureOf(QNetworkReply* reply, const QString& bodyError)
{
    const QVariant givenUp = reply->property(kGivenUpProperty);
    if (givenUp.isValid())
        return givenUp.toString();
    if (reply->error() != QNetworkReply::NoError
        && (bodyError.isEmpty() || bodyError.startsWith(QLatin1String("Malformed"), Qt::CaseSensitive)))
        return reply->errorString();
    return bodyError;
}

void OpenRouterClient::sendChat(const QJsonArray& messages, const QJsonArray& tools)
{
    if (m_chatReply) {
        Q_EMIT requestFailed(QStringLiteral("A request is already in flight"), 0);
        return;
    }
    QJsonObject body;
    body.insert(QLatin1String("model"), m_model);
    body.insert(QLatin1String("messages"), messages);
    if (!tools.isEmpty())
        body.insert(QLatin1String("tools"), tools);
    body.insert(QLatin1String("usage"), QJsonObject { { QLatin1String("include"), true } });
    QNetworkRequest request;
    QString error;
    if (!buildRequest(QStringLiteral("/chat/completions"), request, error)) {
        Q_EMIT requestFailed(error, 0);
        return;
    }
    QNetworkReply* reply = m_network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    m_chatReply = reply;
    watchRedirects(reply, request.url());
    watchTransfer(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onChatFinished(reply); });
}

void OpenRouterClient::onChatFinished(QNetworkReply* reply)
{
    if (m_chatReply == reply)
        m_chatReply = nullptr;
    reply->deleteLater();
    const int status = httpStatusOf(reply);
    // A stall or an oversized body ends in an abort too, but with a reason.
    if (reply->property(kGivenUpProperty).isValid()) {
        Q_EMIT requestFailed(failureOf(reply, QString()), status);
        return;
    }
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return;
    // The progress signal may never have seen the body whole; the limit holds
    // however the bytes arrived.
    if (reply->bytesAvailable() > kMaxBodyBytes) {
        Q_EMIT requestFailed(oversizeReason(), status);
        return;
    }
    const ChatBody parsed = parseChatBody(reply->readAll());
    if (parsed.ok) {
        Q_EMIT messageReceived(parsed.message, parsed.usage);
        return;
    }
    Q_EMIT requestFailed(failureOf(reply, parsed.error), status);
}

void OpenRouterClient::fetchModels()
{
    if (m_modelsReply)
        return;
    QNetworkRequest request;
    QString error;
    if (!buildRequest(QStringLiteral("/models"), request, error)) {
        Q_EMIT requestFailed(error, 0);
        return;
    }
    QNetworkReply* reply = m_network->get(request);
    m_modelsReply = reply;
    watchRedirects(reply, request.url());
    watchTransfer(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onModelsFinished(reply); });
}

void OpenRouterClient::onModelsFinished(QNetworkReply* reply)
{
    if (m_modelsReply == reply)
        m_modelsReply = nullptr;
    reply->deleteLater();
    const int status = httpStatusOf(reply);
    if (reply->error() != QNetworkReply::NoError || reply->property(kGivenUpProperty).isValid()) {
        Q_EMIT requestFailed(failureOf(reply, QString()), status);
        return;
    }
    if (reply->bytesAvailable() > kMaxBodyBytes) {
        Q_EMIT requestFailed(oversizeReason(), status);
        return;
    }
    Q_EMIT modelsReceived(parseModelIds(reply->readAll()));
}

void OpenRouterClient::cancel()
{
    // The slot is free at once: the aborted reply's end may come later and
    // must not hold up the next request.
    if (QNetworkReply* reply = std::exchange(m_chatReply, nullptr))
        reply->abort();
}
