/*
 * Shows the stored settings for editing and writes them back only in accept(), the key first.
 * Until then the key's fate lies in two places, the text of the key field and m_clearRequested,
 * and updateKeyStatus() turns them into the status line after each change. Fetching the model list
 * runs apart from that: fetchModels() sends the URL typed in the field with the key that
 * keyForFetch() allows for it, and the answer comes back to onModelsReceived() or
 * showFetchError().
 */
#include "assistant/LlmSettingsDialog.h"

#include "assistant/LlmSettings.h"
#include "assistant/OpenRouterClient.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QString environmentKey()
{
    return qEnvironmentVariable("OPENROUTER_API_KEY");
}

// Two base URLs name the same gateway when they differ at most in trailing
// slashes or in the spelling the URL parser evens out (the host's case).
bool sameBaseUrl(QString a, QString b)
{
    // A loop, so that several slashes at the end also count as none.
    while (a.endsWith(QLatin1Char('/')))
        a.chop(1);
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return QUrl(a, QUrl::TolerantMode) == QUrl(b, QUrl::TolerantMode);
}

} // namespace

LlmSettingsDialog::LlmSettingsDialog(QWidget* parent)
    : QDialog(parent)
    , m_storage(velto::SecureStore::status())
{
    setWindowTitle(tr("AI Assistant Settings"));
    setMinimumWidth(460);

    m_keyEdit = new QLineEdit(this);
    m_keyEdit->setObjectName(QStringLiteral("keyField"));
    m_keyEdit->setEchoMode(QLineEdit::Password);
    m_clearButton = new QPushButton(tr("Clear"), this);
    // Push buttons in a dialog are auto-default; without this, Enter in a field could press Clear
    // instead of OK.
    m_clearButton->setAutoDefault(false);
    m_keyStatus = new QLabel(this);
    m_keyStatus->setObjectName(QStringLiteral("keyStatus"));
    m_keyStatus->setWordWrap(true);

    m_modelBox = new QComboBox(this);
    m_modelBox->setObjectName(QStringLiteral("modelBox"));
    m_modelBox->setEditable(true);
    // Otherwise Enter would add the typed text to the list as an entry.
    m_modelBox->setInsertPolicy(QComboBox::NoInsert);
    // The list is still empty here, so the stored model is set as free text.
    m_modelBox->setEditText(velto::LlmSettings::model());
    m_fetchButton = new QPushButton(tr("Fetch list"), this);
    m_fetchButton->setAutoDefault(false);

    m_baseUrlEdit = new QLineEdit(velto::LlmSettings::baseUrl(), this);
    m_baseUrlEdit->setObjectName(QStringLiteral("baseUrlField"));
    m_baseUrlEdit->setPlaceholderText(velto::LlmSettings::defaultBaseUrl());

    m_iterations = new QSpinBox(this);
    m_iterations->setObjectName(QStringLiteral("iterations"));
    // A stored value above 200 is shown as 200, and OK then saves 200.
    m_iterations->setRange(1, 200);
    m_iterations->setValue(velto::LlmSettings::maxIterations());
    m_iterations->setToolTip(tr("Safety cap on tool calls per request, so a misbehaving model cannot loop forever"));

    m_fetchStatus = new QLabel(this);
    m_fetchStatus->setObjectName(QStringLiteral("fetchStatus"));
    m_fetchStatus->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The dialog's own client, so trying out an unsaved URL or key leaves other clients alone.
    m_client = new OpenRouterClient(this);

    auto* form = new QFormLayout;
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(m_keyEdit, 1);
    keyRow->addWidget(m_clearButton);
    form->addRow(tr("API key:"), keyRow);
    form->addRow(m_keyStatus);
    auto* modelRow = new QHBoxLayout;
    modelRow->addWidget(m_modelBox, 1);
    modelRow->addWidget(m_fetchButton);
    form->addRow(tr("Model:"), modelRow);
    form->addRow(tr("Base URL:"), m_baseUrlEdit);
    form->addRow(tr("Max tool iterations:"), m_iterations);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_fetchStatus);
    layout->addWidget(buttons);

    connect(m_clearButton, &QPushButton::clicked, this, &LlmSettingsDialog::onClearKey);
    // textEdited fires only for the user's input, not for clear(). With textChanged, onClearKey()
    // would withdraw its own request through onKeyEdited().
    connect(m_keyEdit, &QLineEdit::textEdited, this, &LlmSettingsDialog::onKeyEdited);
    connect(m_fetchButton, &QPushButton::clicked, this, &LlmSettingsDialog::fetchModels);
    connect(buttons, &QDialogButtonBox::accepted, this, &LlmSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LlmSettingsDialog::reject);
    connect(m_client, &OpenRouterClient::modelsReceived, this, &LlmSettingsDialog::onModelsReceived);
    connect(m_client, &OpenRouterClient::requestFailed, this, &LlmSettingsDialog::showFetchError);

    updateKeyStatus();
}

QString LlmSettingsDialog::keysPageUrl()
{
    return QStringLiteral("https://openrouter.ai/keys");
}

void LlmSettingsDialog::updateKeyStatus()
{
    QString text;
    // The first match wins. What OK would do comes before what is stored, and the stored key
    // before the environment variable, the order in which apiKey() looks for them.
    if (!m_storage.available) {
        text = tr("Secure key storage is unavailable on this platform \u2014 the key will not be persisted.");
        if (!m_storage.message.isEmpty())
            text += QLatin1Char(' ') + m_storage.message;
    } else if (m_clearRequested) {
        text = tr("The stored key will be removed on OK.");
    } else if (!m_keyEdit->text().isEmpty()) {
        text = tr("The new key will be stored in the desktop keyring (Secret Service, this user account only).");
    } else if (velto::LlmSettings::hasStoredApiKey()) {
        text = tr("A key is stored in the desktop keyring. Leave empty to keep it.");
    } else if (!environmentKey().isEmpty()) {
        text = tr("No key stored \u2014 using the OPENROUTER_API_KEY environment variable.");
    } else {
        text = tr("No key configured. Create one at %1.").arg(keysPageUrl());
    }
    m_keyStatus->setText(text);
}

void LlmSettingsDialog::onClearKey()
{
    // Only notes the wish; the key is removed in accept(), so Cancel still keeps it.
    m_clearRequested = true;
    m_keyEdit->clear();
    updateKeyStatus();
}

void LlmSettingsDialog::onKeyEdited()
{
    // Any typing withdraws the request to clear, even when the text is deleted again; the stored
    // key then stays.
    m_clearRequested = false;
    updateKeyStatus();
}

QString LlmSettingsDialog::keyForFetch(const QString& baseUrl) const
{
    // A typed key wins over the others, whatever base URL stands in the field.
    const QString typed = m_keyEdit->text().trimmed();
    if (!typed.isEmpty())
        return typed;
    // The stored key belongs to the stored gateway: a base URL typed here
    // and not yet confirmed with OK gets no key (a model list needs none).
    if (!sameBaseUrl(baseUrl, velto::LlmSettings::baseUrl()))
        return {};
    // After Clear the stored key already counts as gone, so the fetch uses what would remain after
    // OK.
    return m_clearRequested ? environmentKey() : velto::LlmSettings::apiKey();
}

void LlmSettingsDialog::fetchModels()
{
    const QString baseUrl = m_baseUrlEdit->text().trimmed();
    // URL and key are set anew for each fetch, as both fields may have changed since the last one.
    m_client->setBaseUrl(baseUrl);
    m_client->setApiKey(keyForFetch(baseUrl));
    // Stays off until the list or an error arrives, so a second click cannot start another fetch
    // meanwhile.
    m_fetchButton->setEnabled(false);
    m_fetchStatus->setText(tr("Fetching model list\u2026"));
    m_client->fetchModels();
}

void LlmSettingsDialog::onModelsReceived(const QStringList& modelIds)
{
    // clear() empties the edit text and adding items to an empty box selects the first one, so the
    // user's choice is saved here and put back, also when the list does not contain it.
    const QString chosen = m_modelBox->currentText();
    m_modelBox->clear();
    m_modelBox->addItems(modelIds);
    m_modelBox->setEditText(chosen);
    m_fetchButton->setEnabled(true);
    m_fetchStatus->setText(tr("%1 models loaded").arg(modelIds.size()));
}

void LlmSettingsDialog::showFetchError(const QString& message, int httpStatus)
{
    m_fetchButton->setEnabled(true);
    // A status of 0 or below is left out of the text. The two-argument arg() fills both places in
    // one pass, so a %1 inside the message stays as it is.
    if (httpStatus >= 1)
        m_fetchStatus->setText(tr("Could not fetch models (HTTP %1): %2").arg(QString::number(httpStatus), message));
    else
        m_fetchStatus->setText(tr("Could not fetch models: %1").arg(message));
}

void LlmSettingsDialog::accept()
{
    // A field of blanks (a paste gone wrong) is no key: it neither replaces
    // nor removes the stored one.
    const QString typedKey = m_keyEdit->text();
    const bool newKey = !typedKey.trimmed().isEmpty();
    // The key first: when the keyring refuses it the dialog stays open with
    // the reason and nothing else is half-saved.
    if ((newKey || m_clearRequested) && !velto::LlmSettings::setApiKey(newKey ? typedKey : QString())) {
        // Asked again, because the answer from the opening may not explain a refusal that happened
        // just now.
        m_storage = velto::SecureStore::status();
        m_keyStatus->setText(
            tr("The key could not be stored, so nothing was saved. %1")
                .arg(m_storage.message.isEmpty() ? tr("The desktop keyring refused it.") : m_storage.message));
        return;
    }
    const QString baseUrl = m_baseUrlEdit->text().trimmed();
    // An emptied field means the default, the same URL that the placeholder shows.
    velto::LlmSettings::setBaseUrl(baseUrl.isEmpty() ? velto::LlmSettings::defaultBaseUrl() : baseUrl);
    const QString model = m_modelBox->currentText().trimmed();
    // An empty model field keeps the stored model.
    if (!model.isEmpty())
        velto::LlmSettings::setModel(model);
    velto::LlmSettings::setMaxIterations(m_iterations->value());
    QDialog::accept();
}
