#pragma once

#include <QString>

namespace velto {

// The interface language, decided once per run: VELTO_UI_LANGUAGE when set
// (taken as it stands, so "system" there means no language of its own), else
// the "ui/language" setting unless it is "system", else the system locale.
// Trimmed and in lower case.
QString uiLanguage();

// Whether a language code (lower case) names Japanese: "ja", "japanese", or
// "ja" followed by a territory after "_" or "-".
bool isJapaneseLanguage(const QString& code);

// isJapaneseLanguage(uiLanguage()).
bool isJapaneseUiLanguage();

} // namespace velto
