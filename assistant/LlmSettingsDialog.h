#pragma once

#include "assistant/SecureStore.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class OpenRouterClient;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// Edits the assistant's settings: the API key, the model, the gateway's base
// URL and the tool-iteration cap. A stored key is never shown; the status
// line says how the key is or will be kept. OK stores, Cancel stores nothing.
class LlmSettingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit LlmSettingsDialog(QWidget* parent = nullptr);

    // The gateway's page where users create keys.
    static QString keysPageUrl();

public Q_SLOTS:
    void accept() override;

private Q_SLOTS:
    void onClearKey();
    void onKeyEdited();
    void fetchModels();
    void onModelsReceived(const QStringList& modelIds);
    void showFetchError(const QString& message, int httpStatus);
    void updateKeyStatus();

private:
    // The key a model-list request may carry to `baseUrl`.
    QString keyForFetch(const QString& baseUrl) const;

    QLineEdit* m_keyEdit = nullptr;
    QPushButton* m_clearButton = nullptr;
    QLabel* m_keyStatus = nullptr;
    QComboBox* m_modelBox = nullptr;
    QPushButton* m_fetchButton = nullptr;
    QLineEdit* m_baseUrlEdit = nullptr;
    QSpinBox* m_iterations = nullptr;
    QLabel* m_fetchStatus = nullptr;
    OpenRouterClient* m_client = nullptr;
    bool m_clearRequested = false;
    // Asked once per opening: each question is a round trip to the keyring.
    velto::SecureStore::Status m_storage;
};
