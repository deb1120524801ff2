/*
 * Translates the coordinate-system, datum-reference and hole-regime enumerations to and from
 * words. The first two use one table for both directions, indexed by the enumerator's value, so a
 * written name reads back as the same value. The regime has its own word list, as several words
 * lead to one value.
 */
#include "planning/DatumEnums.h"

#include <array>
#include <utility>

namespace velto {

namespace {

// The order of each table must follow the enumerators' values from 0 up, since both writing and
// reading go by position. The last entry doubles as the fallback of nameOrLast.
constexpr std::array<const char*, 4> kCoordinateSystemTypeNames { "assembly", "part", "feature", "user" };
constexpr std::array<const char*, 5> kDatumReferenceTypeNames { "point", "edge", "face", "axis", "coordinate_system" };

// The table's text for `value`, or its last text for anything outside it.
template <std::size_t N> QString nameOrLast(const std::array<const char*, N>& names, int value)
{
    // The sign is tested before the cast, as a negative value would turn into a huge index. With
    // four names both -1 and 7 give index 3.
    const std::size_t index = value >= 0 && value < static_cast<int>(N) ? static_cast<std::size_t>(value) : N - 1;
    return QString::fromLatin1(names[index]);
}

QString normalizedWord(const QString& text)
{
    // Makes " Edge " match "edge"; the words it is compared with must therefore be lower case.
    return text.trimmed().toLower();
}

} // namespace

QString coordinateSystemTypeName(CoordinateSystemType type)
{
    return nameOrLast(kCoordinateSystemTypeNames, static_cast<int>(type));
}

QString datumReferenceTypeName(DatumReferenceType type)
{
    return nameOrLast(kDatumReferenceTypeNames, static_cast<int>(type));
}

QString holeDatumRegimeName(HoleDatumRegime regime)
{
    return regime == HoleDatumRegime::Local ? QStringLiteral("local") : QStringLiteral("common");
}

bool parseCoordinateSystemType(const QString& text, CoordinateSystemType& out)
{
    const QString word = normalizedWord(text);
    for (std::size_t i = 0; i < kCoordinateSystemTypeNames.size(); ++i) {
        if (word == QLatin1String(kCoordinateSystemTypeNames[i])) {
            out = static_cast<CoordinateSystemType>(i);
            return true;
        }
    }
    return false;
}

bool parseDatumReferenceType(const QString& text, DatumReferenceType& out)
{
    const QString word = normalizedWord(text);
    // Accepted on reading only: the type is written back as "coordinate_system".
    if (word == QLatin1String("cs")) {
        out = DatumReferenceType::CoordinateSystem;
        return true;
    }
    for (std::size_t i = 0; i < kDatumReferenceTypeNames.size(); ++i) {
        if (word == QLatin1String(kDatumReferenceTypeNames[i])) {
            out = static_cast<DatumReferenceType>(i);
            return true;
        }
    }
    return false;
}

bool parseHoleDatumRegime(const QString& text, HoleDatumRegime& out)
{
    // Two words per regime are read but one is written, so "assembly" comes back as "common" and
    // "part" as "local".
    static const std::array<std::pair<const char*, HoleDatumRegime>, 4> words { {
        { "common", HoleDatumRegime::Common },
        { "assembly", HoleDatumRegime::Common },
        { "local", HoleDatumRegime::Local },
        { "part", HoleDatumRegime::Local },
    } };
    const QString word = normalizedWord(text);
    for (const auto& [name, regime] : words) {
        if (word == QLatin1String(name)) {
            out = regime;
            return true;
        }
    }
    return false;
}

} // namespace velto
