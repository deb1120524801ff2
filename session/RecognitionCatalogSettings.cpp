/*
 * Moves the two recognition catalogues between QSettings and their in-memory form. Each list is
 * stored as one compact JSON string, with its tolerance as a separate value. Sizes pass the same
 * test on reading and on writing, and a tolerance that is not finite gives way to the default in
 * both directions. Installing reads from the store, so an edited catalogue must be saved before it
 * is installed.
 */
#include "session/RecognitionCatalogSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <cmath>

namespace velto {

namespace {

// Load and save share these keys; renaming one would leave the values already stored under it
// unread.
const QString kThicknessesKey = QStringLiteral("recognition/bentSheetThicknessesJson");
const QString kSheetToleranceKey = QStringLiteral("recognition/bentSheetTolerance");
const QString kSectionsKey = QStringLiteral("recognition/boxSectionsJson");
const QString kSectionToleranceKey = QStringLiteral("recognition/boxSectionTolerance");

constexpr double kDefaultSheetTolerance = 0.3;
constexpr double kDefaultSectionTolerance = 0.5;

// The finite test is there for infinity, which passes the comparison with 0; NaN fails both.
bool usableSize(double value)
{
    return std::isfinite(value) && value > 0.0;
}

// A tolerance that is not a finite number would make recognition match every
// size (infinity) or none (NaN); such a stored value gives the default.
double storedTolerance(const QSettings& settings, const QString& key, double fallback)
{
    const QVariant stored = settings.value(key);
    if (!stored.isValid())
        return fallback;
    // ok alone is not enough: a stored infinity or NaN converts with ok true, hence the finite
    // test as well.
    bool ok = false;
    const double value = stored.toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

double writtenTolerance(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// A missing key, malformed JSON and a top-level JSON object all end as an empty array, so the
// callers' loops simply do not run.
QJsonArray storedArray(const QSettings& settings, const QString& key)
{
    const QJsonDocument document = QJsonDocument::fromJson(settings.value(key).toString().toUtf8());
    return document.isArray() ? document.array() : QJsonArray();
}

QString compactJson(const QJsonArray& array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace

BentSheetCatalog loadBentSheetCatalog()
{
    const QSettings settings;
    BentSheetCatalog catalog;
    catalog.tolerance = storedTolerance(settings, kSheetToleranceKey, kDefaultSheetTolerance);
    for (const QJsonValue& element : storedArray(settings, kThicknessesKey)) {
        // Only a JSON number converts; anything else gives 0.0, which fails the size test. The
        // array ["2", 3, -1] loads as 3 alone.
        const double thickness = element.toDouble(0.0);
        if (usableSize(thickness))
            catalog.thicknesses.push_back(thickness);
    }
    return catalog;
}

void saveBentSheetCatalog(const BentSheetCatalog& catalog)
{
    QJsonArray array;
    for (const double thickness : catalog.thicknesses) {
        if (usableSize(thickness))
            array.append(thickness);
    }
    QSettings settings;
    // Written even when the array is empty, so that clearing the list replaces the stored one
    // instead of leaving it in place.
    settings.setValue(kThicknessesKey, compactJson(array));
    settings.setValue(kSheetToleranceKey, writtenTolerance(catalog.tolerance, kDefaultSheetTolerance));
}

BoxSectionCatalog loadBoxSectionCatalog()
{
    const QSettings settings;
    BoxSectionCatalog catalog;
    catalog.tolerance = storedTolerance(settings, kSectionToleranceKey, kDefaultSectionTolerance);
    for (const QJsonValue& element : storedArray(settings, kSectionsKey)) {
        // An element that is not an object becomes an empty one, and a missing or non-numeric size
        // reads as 0, so one bad size drops the whole section. The name is not tested and may be
        // empty.
        const QJsonObject object = element.toObject();
        BoxSectionSpec spec;
        spec.width = object.value(QLatin1String("width")).toDouble(0.0);
        spec.height = object.value(QLatin1String("height")).toDouble(0.0);
        spec.thickness = object.value(QLatin1String("thickness")).toDouble(0.0);
        spec.name = object.value(QLatin1String("name")).toString();
        if (usableSize(spec.width) && usableSize(spec.height) && usableSize(spec.thickness))
            catalog.sections.push_back(spec);
    }
    return catalog;
}

void saveBoxSectionCatalog(const BoxSectionCatalog& catalog)
{
    QJsonArray array;
    for (const BoxSectionSpec& spec : catalog.sections) {
        // A section that could never be loaded back is not written either.
        if (!usableSize(spec.width) || !usableSize(spec.height) || !usableSize(spec.thickness))
            continue;
        QJsonObject object {
            { QStringLiteral("width"), spec.width },
            { QStringLiteral("height"), spec.height },
            { QStringLiteral("thickness"), spec.thickness },
        };
        // A name of blanks only is left out of the object and loads back as an empty name.
        const QString name = spec.name.trimmed();
        if (!name.isEmpty())
            object.insert(QStringLiteral("name"), name);
        array.append(object);
    }
    QSettings settings;
    settings.setValue(kSectionsKey, compactJson(array));
    settings.setValue(kSectionToleranceKey, writtenTolerance(catalog.tolerance, kDefaultSectionTolerance));
}

void installRecognitionCatalogs()
{
    setBentSheetCatalog(loadBentSheetCatalog());
    setBoxSectionCatalog(loadBoxSectionCatalog());
}

} // namespace velto
