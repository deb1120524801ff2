/*
 * Exercises the chat client at two levels: the body parsers and the address rules get literal
 * input directly, while the HTTP tests run a real client against a loopback server that plays
 * scripted answers and records the requests it receives. An HTTP test starts the server, points
 * the client at it, attaches the signal spies and only then sends, because a refusal can be
 * signalled inside the sending call itself. It then runs the event loop until a signal arrives,
 * and checks both the signals and the recorded requests.
 */
#include "assistant/OpenRouterClient.h"
#include "assistant/KeyDestination.h"

#include "tests/support/LoopbackChatServer.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using velto::test::chatAnswer;
using velto::test::LoopbackChatServer;
using velto::test::toolCallMessage;

// An upper bound for one wait, not a delay: waiting ends as soon as the condition holds, so only a
// failing run spends the full minute.
constexpr int kWaitMs = 60000;

// Text that is not a JSON object gives an empty object. A check that some key is absent therefore
// proves little unless another check finds a key that is present.
QJsonObject jsonOf(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The failure a body gives, or "ok" when it parses.
std::string parseOutcome(const char* body)
{
    const OpenRouterClient::ChatBody parsed = OpenRouterClient::parseChatBody(body);
    return parsed.ok ? std::string("ok") : parsed.error.toStdString();
}

TEST(ChatBodyParsing, FailuresCarryTheServersMessageOrSayWhatIsMissing)
{
    struct Case {
        const char* body;
        const char* outcome;
    };
    // The first row has both an error and a usable choice, and the error wins. An error that is
    // not an object, or that has no message, gets a fixed text. An empty choices array and a
    // missing one read the same.
    const Case cases[] = {
        { R"({"error": {"message": "x"}, "choices": [{"message": {"content": "hi"}}]})", "x" },
        { R"({"error": "x"})", "Unknown server error" },
        { R"({"error": {"code": 500}})", "Unknown server error" },
        { R"({"choices": []})", "Malformed response: no choices" },
        { R"({"id": "gen-1"})", "Malformed response: no choices" },
        // A document that is not an object: the parser reports no error of
        // its own, and its words for that state stand after the colon.
        { "[1]", "Malformed response: no error occurred" },
        { R"({"choices": [{"message": {"content": "hi"}}]})", "ok" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseOutcome(c.body), c.outcome) << c.body;
    // The words after the prefix come from the JSON parser, so only their presence is checked.
    // Searching backwards from position 0 can match only at the start, which makes rfind a
    // starts-with test.
    const std::string broken = parseOutcome("{\"choices\": [");
    EXPECT_EQ(broken.rfind("Malformed response: ", 0), 0u) << broken;
    EXPECT_GT(broken.size(), std::string("Malformed response: ").size());
    EXPECT_EQ(parseOutcome("").rfind("Malformed response: ", 0), 0u);
}

TEST(ChatBodyParsing, ReadsToolCallsInOrderWithNullContentAndKeepsTheRawMessage)
{
    const OpenRouterClient::ChatBody parsed = OpenRouterClient::parseChatBody(R"({"choices": [{
        "finish_reason": "tool_calls",
        "message": {"role": "assistant", "content": null, "reasoning": "r",
          "tool_calls": [
            {"id": "c1", "type": "function", "function": {"name": "list_parts", "arguments": ""}},
            {"id": "c2", "type": "function", "function": {"name": "query", "arguments": {"id": "E1"}}}]}}]})");
    ASSERT_TRUE(parsed.ok) << parsed.error.toStdString();
    // Null content reads as empty text here, while the raw message further down still holds the
    // null.
    EXPECT_TRUE(parsed.message.content.isEmpty());
    EXPECT_EQ(parsed.message.finishReason, "tool_calls");
    // Stops the test on a wrong count, since the lines below index both entries.
    ASSERT_EQ(parsed.message.toolCalls.size(), 2);
    EXPECT_EQ(parsed.message.toolCalls[0].id, "c1");
    EXPECT_EQ(parsed.message.toolCalls[0].name, "list_parts");
    EXPECT_EQ(parsed.message.toolCalls[1].id, "c2");
    EXPECT_EQ(parsed.message.toolCalls[1].name, "query");
    // Arguments that are an object instead of text read as no text.
    EXPECT_TRUE(parsed.message.toolCalls[1].arguments.isEmpty());
    // The raw message keeps fields that have no member of their own, such as "reasoning".
    EXPECT_EQ(parsed.message.raw.value("reasoning").toString(), "r");
    EXPECT_TRUE(parsed.message.raw.value("content").isNull());
    EXPECT_FALSE(parsed.usage.present);
}

TEST(ChatBodyParsing, UsageCountsAreTruncatedAndHostileNumbersStayInRange)
{
    // Places the usage text in a body with a valid choice, so that parsing succeeds and only the
    // usage part varies. The argument may be any JSON value, not just an object.
    const auto usageOf = [](const char* usage) {
        return OpenRouterClient::parseChatBody(
            QByteArray(R"({"choices": [{"message": {"content": "a"}}], "usage": )") + usage + "}")
            .usage;
    };
    const OpenRouterClient::Usage usage
        = usageOf(R"({"prompt_tokens": 12.9, "completion_tokens": 7, "total_tokens": 19, "cost": 0.00125})");
    EXPECT_TRUE(usage.present);
    // 12.9 gives 12; rounding would give 13.
    EXPECT_EQ(usage.promptTokens, 12);
    EXPECT_EQ(usage.completionTokens, 7);
    EXPECT_EQ(usage.totalTokens, 19);
    EXPECT_DOUBLE_EQ(usage.cost, 0.00125);

    // One known count is enough to mark the usage as present, and the missing ones read as 0.
    const OpenRouterClient::Usage partial = usageOf(R"({"completion_tokens": 3})");
    EXPECT_TRUE(partial.present);
    EXPECT_EQ(partial.promptTokens, 0);
    EXPECT_EQ(partial.completionTokens, 3);

    // An empty object and null both count as no usage, so a caller can tell "not reported" from
    // counts that are really zero.
    EXPECT_FALSE(usageOf("{}").present);
    EXPECT_FALSE(usageOf("null").present);

    // Converting a double outside the range of a 64-bit integer is undefined behaviour in C++, so
    // such counts have to be limited before the conversion. The range ends near 9.22e18 on both
    // sides, and the bounds of 9e18 accept a limit at the end or slightly inside it.
    const OpenRouterClient::Usage huge = usageOf(R"({"prompt_tokens": 1e308, "completion_tokens": -1e308})");
    EXPECT_GT(huge.promptTokens, 9'000'000'000'000'000'000LL);
    EXPECT_LT(huge.completionTokens, -9'000'000'000'000'000'000LL);
}

TEST(ModelListParsing, KeepsNonEmptyIdsInServerOrder)
{
    // Entries with an empty or missing id are skipped. "b/x" stays ahead of "a", which shows that
    // the list is not sorted.
    EXPECT_EQ(OpenRouterClient::parseModelIds(R"({"data": [{"id": "b/x"}, {"id": ""}, {"name": "n"}, {"id": "a"}]})"),
        QStringList({ "b/x", "a" }));
    // Unusable bodies give an empty list; the return value does not tell them from a server that
    // offers no models.
    EXPECT_TRUE(OpenRouterClient::parseModelIds("<html>").isEmpty());
    EXPECT_TRUE(OpenRouterClient::parseModelIds(R"({"data": {"id": "a"}})").isEmpty());
}

TEST(KeyDestination, KeyTravelsOverHttpsOrToThisComputerOnly)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        { "https://gateway.example.com/api/v1/chat/completions", true },
        { "http://127.0.0.1:8080/api/v1/models", true },
        { "http://127.5.0.1/api/v1", true },
        { "http://[::1]:9000/api/v1", true },
        { "http://LOCALHOST:9000/api/v1", true },
        { "http://gateway.example.com/api/v1", false },
        { "http://127.0.0.1.example.com/api/v1", false },
        { "http://10.0.0.5/api/v1", false },
        { "ftp://127.0.0.1/api/v1", false },
        { "file:///tmp/api/v1", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(velto::keyMayTravelTo(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
}

TEST(KeyDestination, SameOriginNeedsSchemeHostAndPort)
{
    // A missing port equals the default of the scheme, 443 for https, and the host is compared
    // without regard to case.
    EXPECT_TRUE(velto::sameOrigin(QUrl("https://a.example/x"), QUrl("https://A.example:443/y")));
    EXPECT_TRUE(velto::sameOrigin(QUrl("http://127.0.0.1:81/x"), QUrl("http://127.0.0.1:81/z")));
    EXPECT_FALSE(velto::sameOrigin(QUrl("http://127.0.0.1:81/x"), QUrl("http://127.0.0.1:82/x")));
    EXPECT_FALSE(velto::sameOrigin(QUrl("https://a.example/x"), QUrl("http://a.example/x")));
    // Hosts are compared as written, without looking them up, so two names for the same computer
    // are two origins.
    EXPECT_FALSE(velto::sameOrigin(QUrl("http://127.0.0.1:81/x"), QUrl("http://localhost:81/x")));
}

// Records the three signals with which a request can end. A spy sees only what is emitted after it
// is attached, so create this before sending; declared after the client, it is also destroyed
// before it.
struct ClientSpies {
    explicit ClientSpies(OpenRouterClient& client)
        : received(&client, &OpenRouterClient::messageReceived)
        , models(&client, &OpenRouterClient::modelsReceived)
        , failed(&client, &OpenRouterClient::requestFailed)
    {
    }
    // Waits until one more signal than `before` has arrived, whichever.
    bool waitForAny(int before = 0)
    {
        // Signals that arrived before this call count too, so it returns at once if the request
        // has already ended. It gives false when the time runs out.
        return QTest::qWaitFor([&] { return received.size() + models.size() + failed.size() > before; }, kWaitMs);
    }
    // The signal's arguments are read by position, the text first and the HTTP status second. The
    // index must exist, so check failed.size() before calling either accessor.
    QString failure(int i = 0) const { return failed.at(i).at(0).toString(); }
    int failureStatus(int i = 0) const { return failed.at(i).at(1).toInt(); }

    QSignalSpy received;
    QSignalSpy models;
    QSignalSpy failed;
};

TEST(OpenRouterClientHttp, PostsTheChatToTheBaseWithItsHeadersAndBody)
{
    LoopbackChatServer server({ chatAnswer(QJsonObject { { "role", "assistant" }, { "content", "Hello" } },
        QJsonObject { { "prompt_tokens", 10 }, { "completion_tokens", 2 }, { "cost", 0.5 } }) });
    OpenRouterClient client;
    // The surplus slashes must be removed before the endpoint is appended; otherwise the path
    // checked below would contain "///chat/completions".
    client.setBaseUrl(server.baseUrl() + "//");
    client.setApiKey("sk-test-123");
    client.setModel("vendor/model-1");
    ClientSpies spies(client);
    const QJsonArray messages { QJsonObject { { "role", "user" }, { "content", "hi" } } };
    const QJsonArray tools { QJsonObject { { "type", "function" },
        { "function",
            QJsonObject { { "name", "fit_view" }, { "description", "d" }, { "parameters", QJsonObject {} } } } } };
    client.sendChat(messages, tools);
    ASSERT_TRUE(spies.waitForAny());
    ASSERT_EQ(spies.received.size(), 1);
    // A QVariant holding another type would yield a default-constructed value here, not an error;
    // the content check below would then fail on an empty string.
    const auto message = spies.received.at(0).at(0).value<OpenRouterClient::Message>();
    const auto usage = spies.received.at(0).at(1).value<OpenRouterClient::Usage>();
    EXPECT_EQ(message.content, "Hello");
    EXPECT_EQ(usage.promptTokens, 10);
    EXPECT_DOUBLE_EQ(usage.cost, 0.5);

    const QJsonArray requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject request = requests.at(0).toObject();
    EXPECT_EQ(request.value("method").toString(), "POST");
    EXPECT_EQ(request.value("path").toString(), "/api/v1/chat/completions");
    const QJsonObject headers = request.value("headers").toObject();
    EXPECT_EQ(headers.value("content-type").toString(), "application/json");
    EXPECT_EQ(headers.value("authorization").toString(), "Bearer sk-test-123");
    EXPECT_EQ(headers.value("x-title").toString(), "Velto");
    const QJsonObject body = jsonOf(request.value("body").toString());
    EXPECT_EQ(body.value("model").toString(), "vendor/model-1");
    EXPECT_EQ(body.value("messages").toArray(), messages);
    EXPECT_EQ(body.value("tools").toArray(), tools);
    // Asks the service to report token counts and cost with its answer.
    EXPECT_EQ(body.value("usage").toObject(), (QJsonObject { { "include", true } }));
    // Exactly model, messages, tools and usage: a new field in the request has to be added to this
    // test on purpose.
    EXPECT_EQ(body.size(), 4) << request.value("body").toString().toStdString();
}

TEST(OpenRouterClientHttp, WithoutKeyOrToolsSendsNoAuthorizationAndNoToolsKey)
{
    LoopbackChatServer server({ chatAnswer(QJsonObject { { "role", "assistant" }, { "content", "ok" } }) });
    OpenRouterClient client;
    client.setBaseUrl(server.baseUrl());
    ClientSpies spies(client);
    client.sendChat(QJsonArray { QJsonObject { { "role", "user" }, { "content", "hi" } } }, {});
    ASSERT_TRUE(spies.waitForAny());
    const QJsonObject request = server.requests().at(0).toObject();
    const QJsonObject headers = request.value("headers").toObject();
    // Without a key the header is left out entirely, not sent as "Bearer " with nothing after it.
    EXPECT_FALSE(headers.contains("authorization"));
    EXPECT_EQ(headers.value("x-title").toString(), "Velto");
    const QJsonObject body = jsonOf(request.value("body").toString());
    // An empty tool list leaves the key out instead of sending an empty array.
    EXPECT_FALSE(body.contains("tools"));
    // Also shows that the body was parsed, without which the check above would pass on an empty
    // object.
    EXPECT_TRUE(body.value("usage").toObject().value("include").toBool());
}

TEST(OpenRouterClientHttp, FailuresCarryTheServersMessageOrQtsWordsAndTheStatus)
{
    struct Case {
        QJsonObject answer;
        QString expected; // empty: Qt's own description of the HTTP error
        int status;
    };
    // A message in the error body is preferred to Qt's description of the status. A 200 answer
    // with an unusable body is a failure too, and it still reports 200. For the 502 page the HTTP
    // error decides, not the fact that its body is HTML.
    const Case cases[] = {
        { QJsonObject {
              { "status", 429 }, { "body", QJsonObject { { "error", QJsonObject { { "message", "x" } } } } } },
            "x", 429 },
        { QJsonObject { { "status", 401 },
              { "body", QJsonObject { { "error", QJsonObject { { "message", "No auth credentials found" } } } } } },
            "No auth credentials found", 401 },
        { QJsonObject { { "status", 200 }, { "body", QJsonObject { { "choices", QJsonArray {} } } } },
            "Malformed response: no choices", 200 },
        { QJsonObject { { "status", 200 }, { "raw", "<html>busy</html>" } }, "", 200 },
        { QJsonObject { { "status", 502 }, { "raw", "<html>bad gateway</html>" } }, "", 502 },
    };
    for (const Case& c : cases) {
        LoopbackChatServer server({ c.answer });
        OpenRouterClient client;
        client.setBaseUrl(server.baseUrl());
        client.setApiKey("k");
        ClientSpies spies(client);
        client.sendChat(QJsonArray { QJsonObject { { "role", "user" }, { "content", "hi" } } }, {});
        ASSERT_TRUE(spies.waitForAny());
        ASSERT_EQ(spies.failed.size(), 1) << c.status;
        EXPECT_EQ(spies.failureStatus(), c.status);
        // Two rows leave the expected text empty because its wording belongs to Qt. With status
        // 200 the text must come from the body parser, with 502 it must not.
        if (!c.expected.isEmpty())
            EXPECT_EQ(spies.failure(), c.expected);
        else if (c.status == 200)
            EXPECT_TRUE(spies.failure().startsWith("Malformed response: ")) << spies.failure().toStdString();
        else
            EXPECT_FALSE(spies.failure().startsWith("Malformed")) << spies.failure().toStdString();
        // A request ends with one outcome, so a failure must not come with a message as well.
        EXPECT_TRUE(spies.received.isEmpty());
    }
}

TEST(OpenRouterClientHttp, FetchesModelsWithTheSameHeaders)
{
    LoopbackChatServer server({ QJsonObject { { "status", 200 },
        { "body",
            QJsonObject { { "data",
                QJsonArray { QJsonObject { { "id", "a" } }, QJsonObject { { "id", "" } }, QJsonObject {},
                    QJsonObject { { "id", "b" } } } } } } } });
    OpenRouterClient client;
    client.setBaseUrl(server.baseUrl());
    client.setApiKey("sk-m");
    ClientSpies spies(client);
    client.fetchModels();
    client.fetchModels(); // ignored while the first is in flight
    // Had the second fetch signalled a failure, this wait would return at once and the next check
    // would find no model list. That is how it differs from a second chat, which is refused aloud.
    ASSERT_TRUE(spies.waitForAny());
    ASSERT_EQ(spies.models.size(), 1);
    EXPECT_EQ(spies.models.at(0).at(0).toStringList(), QStringList({ "a", "b" }));
    const QJsonArray requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject request = requests.at(0).toObject();
    EXPECT_EQ(request.value("method").toString(), "GET");
    EXPECT_EQ(request.value("path").toString(), "/api/v1/models");
    EXPECT_EQ(request.value("headers").toObject().value("authorization").toString(), "Bearer sk-m");
    EXPECT_EQ(request.value("headers").toObject().value("content-type").toString(), "application/json");
}

TEST(OpenRouterClientHttp, ASecondChatWhileOneIsInFlightIsRefusedAndCancelFreesTheSlotSilently)
{
    // The first chat is cancelled and the second refused, so the only message expected belongs to
    // the third.
    LoopbackChatServer server({ chatAnswer(QJsonObject { { "role", "assistant" }, { "content", "second" } }) });
    OpenRouterClient client;
    client.setBaseUrl(server.baseUrl());
    ClientSpies spies(client);
    const QJsonArray messages { QJsonObject { { "role", "user" }, { "content", "hi" } } };
    client.sendChat(messages, {});
    client.sendChat(messages, {});
    // Checked without waiting: the refusal is emitted inside sendChat, and its status is 0 because
    // no HTTP answer is involved.
    ASSERT_EQ(spies.failed.size(), 1);
    EXPECT_EQ(spies.failure(), "A request is already in flight");
    EXPECT_EQ(spies.failureStatus(), 0);

    // The slot must be free as soon as cancel returns, since the next chat is sent without running
    // the event loop in between.
    client.cancel();
    client.sendChat(messages, {});
    // The refusal above is already one signal, so waiting with the default of 0 would return at
    // once, before the answer.
    ASSERT_TRUE(spies.waitForAny(1));
    // Let a late end of the aborted request arrive, if it were to emit.
    QSignalSpy(&client, &OpenRouterClient::requestFailed).wait(300);
    EXPECT_EQ(spies.received.size(), 1);
    // Still just the earlier refusal: cancelling adds no failure of its own.
    EXPECT_EQ(spies.failed.size(), 1);
    EXPECT_EQ(spies.received.at(0).at(0).value<OpenRouterClient::Message>().content, "second");
}

TEST(OpenRouterClientHttp, KeyIsNeverSentOverPlainHttpToAnotherComputer)
{
    OpenRouterClient client;
    // TEST-NET-1: nothing answers there, and nothing may be tried.
    client.setBaseUrl("http://192.0.2.1/api/v1");
    client.setApiKey("sk-secret");
    ClientSpies spies(client);
    client.sendChat(QJsonArray { QJsonObject { { "role", "user" }, { "content", "hi" } } }, {});
    client.fetchModels();
    // Both calls are refused before they return, so no wait is needed. Two failures also show that
    // the chat and the model list each apply the rule.
    ASSERT_EQ(spies.failed.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(spies.failure(i).startsWith("The API key is sent only over https"))
            << spies.failure(i).toStdString();
        // The refusal text may explain the rule but must not quote the key.
        EXPECT_FALSE(spies.failure(i).contains("sk-secret"));
        EXPECT_EQ(spies.failureStatus(i), 0);
    }
    // The slot stays free: nothing was sent.
    client.setBaseUrl("ftp://127.0.0.1/api/v1");
    // If a refused chat had kept the slot, this would fail with "A request is already in flight".
    // The key is still set and may not travel over ftp either, so the text also shows that the
    // scheme is checked before the key rule.
    client.sendChat(QJsonArray {}, {});
    ASSERT_EQ(spies.failed.size(), 3);
    EXPECT_TRUE(spies.failure(2).startsWith("The API base URL must begin with")) << spies.failure(2).toStdString();
}

TEST(OpenRouterClientHttp, RedirectsAreFollowedOnlyWithinTheSameOrigin)
{
    {
        // The target is the same port under another host name. It leads back to this computer, yet
        // it is another origin, so the request and its key must not follow.
        LoopbackChatServer server({ QJsonObject {
            { "status", 302 }, { "headers", QJsonObject { { "Location", "http://localhost:{port}/elsewhere" } } } } });
        OpenRouterClient client;
        client.setBaseUrl(server.baseUrl());
        client.setApiKey("sk-secret");
        ClientSpies spies(client);
        client.sendChat(QJsonArray { QJsonObject { { "role", "user" }, { "content", "hi" } } }, {});
        ASSERT_TRUE(spies.waitForAny());
        ASSERT_EQ(spies.failed.size(), 1);
        EXPECT_TRUE(spies.failure().startsWith("Redirect to another address refused: http://localhost:"))
            << spies.failure().toStdString();
        // The redirect points at this server's own port, so following it could show up as a second
        // request.
        EXPECT_EQ(server.requests().size(), 1);
    }
    {
        // A relative Location is resolved against the request's address and so stays within the
        // origin. Status 307 keeps the method and the body, which lets the chat be posted again
        // unchanged.
        LoopbackChatServer server(
            { QJsonObject {
                  { "status", 307 }, { "headers", QJsonObject { { "Location", "/api/v1/moved/chat/completions" } } } },
                chatAnswer(QJsonObject { { "role", "assistant" }, { "content", "moved" } }) });
        OpenRouterClient client;
        client.setBaseUrl(server.baseUrl());
        client.setApiKey("sk-secret");
        ClientSpies spies(client);
        client.sendChat(QJsonArray { QJsonObject { { "role", "user" }, { "content", "hi" } } }, {});
        ASSERT_TRUE(spies.waitForAny());
        ASSERT_EQ(spies.received.size(), 1) << (spies.failed.isEmpty() ? "" : spies.failure().toStdString());
        const QJsonArray requests = server.requests();
        // The original request and the one that followed the redirect; the second answer in the
        // script went to the latter.
        ASSERT_EQ(requests.size(), 2);
        EXPECT_EQ(requests.at(1).toObject().value("path").toString(), "/api/v1/moved/chat/completions");
    }
}

} // namespace

namespace {

TEST(OpenRouterClientHttp, StallsHugeBodiesAndRedirectLoopsEndWithTheirOwnMessages)
{
    const QJsonArray messages { QJsonObject { { "role", "user" }, { "content", "hi" } } };
    struct Case {
        const char* name;
        QJsonObject answer;
        QString failure; // "{port}": the server's port
        // Chooses fetchModels instead of sendChat, to show that the idle and size limits hold for
        // both kinds of request.
        bool models = false;
        // Only the stalls wait for the idle limit; the other cases keep the
        // limit far above any pause a busy machine makes between reads.
        int idleLimitMs = 60000;
    };
    // The large bodies are 1024 characters repeated 9 * 1024 times, 9,437,184 bytes, which is over
    // 8 MB. The limit of 1000 ms appears as "1 s" in the stall message. The redirect target ends
    // in "?again" but the expected message does not: the address is shown without its query.
    const Case cases[] = {
        // The server reads the request and never answers; the limit is cut
        // to a second here (60 s in use).
        { "stalled chat", QJsonObject { { "stall", true } },
            "The chat server sent nothing for 1 s; the request was given up", false, 1000 },
        { "stalled model list", QJsonObject { { "stall", true } },
            "The chat server sent nothing for 1 s; the request was given up", true, 1000 },
        // Qt reports progress at most every 100 ms: a body sent in one write
        // on a quiet loopback is often whole before the first report, one
        // trickled out is seen growing. The limit holds either way.
        { "9 MB body in one write", QJsonObject { { "raw", QString(1024, 'x') }, { "repeat", 9 * 1024 } },
            "The chat server's answer is larger than 8 MB and was refused" },
        { "9 MB model list in one write", QJsonObject { { "raw", QString(1024, 'x') }, { "repeat", 9 * 1024 } },
            "The chat server's answer is larger than 8 MB and was refused", true },
        { "9 MB body in many reads",
            QJsonObject {
                { "raw", QString(1024, 'x') }, { "repeat", 9 * 1024 }, { "chunk", 1024 * 1024 }, { "pause", 0.15 } },
            "The chat server's answer is larger than 8 MB and was refused" },
        // The same address again and again (Qt itself words this as an
        // unknown error).
        { "redirect loop",
            QJsonObject {
                { "status", 307 }, { "headers", QJsonObject { { "Location", "/api/v1/chat/completions?again" } } } },
            "The chat server redirected the request in a loop: http://127.0.0.1:{port}/api/v1/chat/completions" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackChatServer server({ c.answer });
        OpenRouterClient client;
        client.setBaseUrl(server.baseUrl());
        // Set before sending, so that the limit already applies to the request under test.
        client.setIdleLimitMs(c.idleLimitMs);
        ClientSpies spies(client);
        if (c.models)
            client.fetchModels();
        else
            client.sendChat(messages, {});
        ASSERT_TRUE(spies.waitForAny());
        // Giving up on a request must produce one failure only, with no second one for its aborted
        // reply.
        ASSERT_EQ(spies.failed.size(), 1);
        // The port is known only once the server runs, so it is filled in here. Other texts have
        // no placeholder and stay as they are.
        EXPECT_EQ(spies.failure().toStdString(),
            QString(c.failure).replace("{port}", QString::number(server.port())).toStdString());
        EXPECT_TRUE(spies.received.isEmpty());
        EXPECT_TRUE(spies.models.isEmpty());
    }
}

} // namespace
