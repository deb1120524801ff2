#pragma once

#include <QString>
#include <QStringList>

namespace velto {
class CommandHost;
class DatumManager;
class DimensionService;
class FeatureCache;
struct ModelIndex;
} // namespace velto

// Turns one line of the console command language into one reply text. It is
// the single road by which text commands reach the model: the console box,
// the ribbon, the viewer's click modes, the assistant and the tool server all
// come through execute(). It owns no model state and reaches the viewer only
// through velto::CommandHost, so any host (a headless one too) can drive it.
class CommandInterpreter {
public:
    CommandInterpreter(velto::ModelIndex* modelIndex, velto::FeatureCache* featureCache,
        velto::DimensionService* dimensionService, velto::DatumManager* datumManager, velto::CommandHost* host);

    // Never throws: every failure is a reply.
    QString execute(const QString& line);

    // Every user-visible message goes through the context "CommandInterpreter".
    static QString tr(const char* sourceText);

    static QString helpText();

private:
    QString listParts() const;

    velto::ModelIndex* modelIndex;
    velto::FeatureCache* featureCache;
    velto::DimensionService* dimensionService;
    velto::DatumManager* datumManager;
    velto::CommandHost* host;
};
