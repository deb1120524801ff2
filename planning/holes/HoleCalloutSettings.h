#pragma once

#include "planning/holes/HoleClasses.h"

#include <QString>

#include <vector>

// The words of hole callouts and the hole classes as the user keeps them in
// the settings store under "dimensions/". Defaults follow the interface
// language when they are computed; once saved, a value stays as saved. Every
// load reads the store afresh and nothing is cached.

namespace velto {

struct CounterboreSettings {
    QString name = QStringLiteral("cbore"); // the counterbore word
    QString depthSymbol = QStringLiteral("depth"); // the word before the counterbore depth
    bool colorRecognitionEnabled = false; // counterbored holes take part in the colour classes
};

// "深さ" in a Japanese interface, else "depth".
QString defaultHoleDepthSymbol();
// Name "ザグリ" in a Japanese interface, else "cbore"; the default hole depth
// symbol; colour recognition off.
CounterboreSettings defaultCounterboreSettings();

// "dimensions/holeColorRules/<rule key>/<field>".
QString holeColorRuleKey(const HoleColorRule& rule, const QString& field);

// "#RRGGBB" in upper case, each channel rounded to 0..255.
QString holeColorText(const RgbColor& color);
// Reads "#RRGGBB" or "RRGGBB" (blanks around allowed, any letter case); false
// for anything else.
bool parseHoleColorText(const QString& text, RgbColor& color);

CounterboreSettings loadCounterboreSettings();
QString loadHoleDepthSymbol();
// Always the three default rules in their order; the store changes only
// their colours, prefixes, suffixes and tolerances. A malformed colour keeps
// the default colour; a tolerance that is not a finite non-negative number
// reads as 0.
std::vector<HoleColorRule> loadHoleColorRules();

// Each save writes all of its keys in one go; false when the store could not
// be written.
bool saveCounterboreSettings(const CounterboreSettings& settings);
bool saveHoleDepthSymbol(const QString& symbol);
bool saveHoleColorRules(const std::vector<HoleColorRule>& rules);

} // namespace velto
