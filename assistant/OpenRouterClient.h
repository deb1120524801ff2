#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QUrl;

// The program's only HTTP client: posts a conversation with its tools to a
// chat-completions gateway and fetches the gateway's model list. It keeps no
// conversation; the caller sends the whole history every time. Results come
// back as signals on the GUI thread.
class OpenRouterClient : public QObject {
    Q_OBJECT

public:
    struct ToolCall {
        QString id;
        QString name;
        QString arguments; // JSON text as the model wrote it
    };

    // The first choice of a reply.
    struct Message {
        QString content;
        QList<ToolCall> toolCalls;
        QString finishReason;
        QJsonObject raw; // the choice's "message" exactly as received
    };

    struct Usage {
        qint64 promptTokens = 0;
        qint64 completionTokens = 0;
        qint64 totalTokens = 0;
        double cost = 0.0;
        bool present = false;
    };

    struct ChatBody {
        bool ok = false;
        QString error;
        Message message;
        Usage usage;
    };

    // Reads one chat-completions answer body; a body with "error" is a
    // failure carrying the server's message even when it also has choices.
    static ChatBody parseChatBody(const QByteArray& body);
    // The non-empty "id"s under "data", in the server's order.
    static QStringList parseModelIds(const QByteArray& body);

    explicit OpenRouterClient(QObject* parent = nullptr);
    ~OpenRouterClient() override;

    // Every trailing "/" is dropped, so paths join with exactly one.
    void setBaseUrl(const QString& url);
    QString baseUrl() const { return m_baseUrl; }
    void setApiKey(const QString& key);
    void setModel(const QString& model);
    QString model() const { return m_model; }

    // How long a request may go without sending or receiving anything
    // before it is given up with an error (60 s).
    void setIdleLimitMs(int milliseconds) { m_idleLimitMs = milliseconds; }

    void sendChat(const QJsonArray& messages, const QJsonArray& tools);
    void fetchModels();
    // Aborts the chat request in flight; its late end emits nothing.
    void cancel();

Q_SIGNALS:
    void messageReceived(const OpenRouterClient::Message& message, const OpenRouterClient::Usage& usage);
    void modelsReceived(const QStringList& modelIds);
    void requestFailed(const QString& message, int httpStatus);

private:
    // The request for `path` under the base URL, or false and the reason when
    // the URL may not be used (a key over plain http to another computer, a
    // scheme other than http or https).
    bool buildRequest(const QString& path, QNetworkRequest& request, QString& error) const;
    void watchRedirects(QNetworkReply* reply, const QUrl& origin);
    // Gives up a reply that stalls or whose body passes the size limit; its
    // end then reports why (failureOf).
    void watchTransfer(QNetworkReply* reply);
    static QString failureOf(QNetworkReply* reply, const QString& bodyError);
    void onChatFinished(QNetworkReply* reply);
    void onModelsFinished(QNetworkReply* reply);

    QNetworkAccessManager* m_network = nullptr;
    QNetworkReply* m_chatReply = nullptr;
    QNetworkReply* m_modelsReply = nullptr;
    QString m_baseUrl;
    QString m_apiKey;
    QString m_model;
    int m_idleLimitMs = 60000;
};

Q_DECLARE_METATYPE(OpenRouterClient::Message)
Q_DECLARE_METATYPE(OpenRouterClient::Usage)
