/*
 * Keeps the assistant's settings in QSettings, whose default constructor takes the application's
 * identity, so that must be set before the first call. The API key takes a longer way: SecureStore
 * holds it, and the settings hold only the Base64 form of the reference that setApiKey got for it
 * and apiKey hands back.
 */
#include "assistant/LlmSettings.h"

#include "assistant/SecureStore.h"

#include <QSettings>

namespace velto::LlmSettings {

namespace {

const QString kApiKey = QStringLiteral("llm/apiKey");
const QString kBaseUrl = QStringLiteral("llm/baseUrl");
const QString kModel = QStringLiteral("llm/model");
const QString kMaxIterations = QStringLiteral("llm/maxIterations");
const QString kSystemPrompt = QStringLiteral("llm/systemPrompt");

// The same number as ChatAgent's initial cap.
constexpr int kDefaultMaxIterations = 25;

QString environmentKey()
{
    return qEnvironmentVariable("OPENROUTER_API_KEY");
}

QByteArray storedReference()
{
    return QByteArray::fromBase64(QSettings().value(kApiKey).toByteArray());
}

} // namespace

QString defaultBaseUrl()
{
    return QStringLiteral("https://openrouter.ai/api/v1");
}

QString apiKey()
{
    const QByteArray reference = storedReference();
    if (reference.isEmpty())
        return environmentKey();
    const QByteArray plain = SecureStore::unprotect(reference);
    // A reference that no longer yields a key is treated like a missing one.
    if (plain.isEmpty())
        return environmentKey();
    return QString::fromUtf8(plain);
}

bool hasStoredApiKey()
{
    return QSettings().contains(kApiKey);
}

bool setApiKey(const QString& key)
{
    // Pasted keys often carry a line break or blanks that the gateway would
    // answer with 401.
    const QString trimmed = key.trimmed();
    // Read before the settings change, because afterwards nothing would lead to the old keyring
    // entry.
    const QByteArray previous = storedReference();
    QByteArray reference;
    if (!trimmed.isEmpty())
        reference = SecureStore::protect(trimmed.toUtf8());
    {
        // The block ends this object, and with it writes the change out, before the old entry is
        // discarded.
        QSettings settings;
        if (reference.isEmpty())
            settings.remove(kApiKey);
        else
            settings.setValue(kApiKey, reference.toBase64());
    }
    // The replaced or removed key must not linger in the keyring either.
    if (previous != reference)
        SecureStore::discard(previous);
    // Removing a key reports success; false means that a key was given and no reference came back.
    return trimmed.isEmpty() || !reference.isEmpty();
}

QString baseUrl()
{
    return QSettings().value(kBaseUrl, defaultBaseUrl()).toString();
}

void setBaseUrl(const QString& url)
{
    QSettings().setValue(kBaseUrl, url);
}

QString model()
{
    return QSettings().value(kModel, QStringLiteral("anthropic/claude-sonnet-4.5")).toString();
}

void setModel(const QString& model)
{
    QSettings().setValue(kModel, model);
}

int maxIterations()
{
    bool ok = false;
    const int stored = QSettings().value(kMaxIterations).toInt(&ok);
    return ok && stored > 0 ? stored : kDefaultMaxIterations;
}

void setMaxIterations(int iterations)
{
    // Stored unchecked, since maxIterations() sorts out unusable values on reading.
    QSettings().setValue(kMaxIterations, iterations);
}

QString systemPrompt()
{
    return QSettings().value(kSystemPrompt).toString();
}

} // namespace velto::LlmSettings
