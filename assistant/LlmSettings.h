#pragma once

#include <QString>

namespace velto {

// The assistant's settings group "llm". Every accessor opens the settings
// store, reads or writes one key and closes it again; nothing is cached, so
// the panel, the settings dialog and the console run always see the same
// values.
namespace LlmSettings {

// The gateway's API base; the client starts with the same value.
QString defaultBaseUrl();

// The key to send: the stored one when it still opens, otherwise the
// environment variable OPENROUTER_API_KEY (empty when unset).
QString apiKey();
// Whether "llm/apiKey" is present at all, whatever it holds.
bool hasStoredApiKey();
// Stores `key`, trimmed, in the keyring and only a reference to it in the
// settings; an empty key removes it. When the keyring is unavailable or
// refuses, any earlier stored key is removed too and false is returned.
bool setApiKey(const QString& key);

QString baseUrl();
void setBaseUrl(const QString& url);
QString model();
void setModel(const QString& model);
// The stored count; 0, negative values and text that is not a number give 25.
int maxIterations();
void setMaxIterations(int iterations);
// An override of the panel's default prompt; empty when absent.
QString systemPrompt();

} // namespace LlmSettings

} // namespace velto
