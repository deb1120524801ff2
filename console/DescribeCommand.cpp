/*
 * Reads the option words in any order and letter case, then picks one of three descriptions of the
 * indexed model. A part id must be found in the index before it reaches a describer.
 */
#include "console/CommandInterpreter.h"
#include "core/DisplayText.h"
#include "core/PartIndex.h"
#include "core/SubShapeId.h"
#include "recognition/ModelDescriptionJson.h"
#include "recognition/ModelDescriptionText.h"

QString CommandInterpreter::runDescribeCommand(const QStringList& words)
{
    bool json = false;
    bool features = false;
    QString partId;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString word = words[i].toLower();
        if (word == QLatin1String("json"))
            json = true;
        else if (word == QLatin1String("features"))
            features = true;
        else
            partId = words[i]; // the last one counts
    }
    // Without a part word the id stays empty and skips this lookup.
    if (!partId.isEmpty() && !velto::findPart(*modelIndex, partId))
        return fail(tr("Unknown part \"%1\" \u2014 use list to see the parts").arg(velto::shownValue(partId)));

    // Tested before json, so "describe json features" gives the feature description.
    if (features)
        return velto::describeFeaturesJson(*modelIndex, partId, featureCache);
    if (json)
        return velto::describeGeometryJson(*modelIndex, partId);
    return velto::describeModelText(*modelIndex, partId);
}
