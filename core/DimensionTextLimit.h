#pragma once

#include <QString>
#include <QStringList>

namespace velto {

struct DimensionStyle;

// The longest free text a dimension carries (prefix, suffix, the lines above
// and below, the value override, the symbol and the fit class). A callout
// line of a few hundred characters already runs off any sheet; a text of
// megabytes would only stall every drawing and export that lays it out.
inline constexpr qsizetype kMaxDimensionTextLength = 256;

// The names of the style's free texts that are longer than the limit
// ("prefix", "suffix", "above text", "below text", "value", "symbol",
// "fit"), in that order.
QStringList overlongDimensionTexts(const DimensionStyle& style);

// The first free text of `after` that differs from `before` and is longer
// than the limit or holds a control character (see StoredText.h) (the value override, the text
// of a note, may hold line feeds). Empty when every changed text may be
// kept; texts kept from an older file never block an edit of another field.
QString dimensionTextChangeProblem(const DimensionStyle& before, const DimensionStyle& after);

// Cuts every free text of the style to the limit; returns the names of the
// texts it cut, as overlongDimensionTexts names them.
QStringList cutDimensionTexts(DimensionStyle& style);

} // namespace velto
