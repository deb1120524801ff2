#pragma once

#include "core/DimensionList.h"
#include "core/DimensionStyle.h"
#include "drawing/DrawingReport.h"
#include "drawing/ProjectedView.h"

#include <QString>
#include <QStringList>

#include <TopoDS_Shape.hxx>

#include <optional>
#include <vector>

namespace velto {

class DimensionService;
struct ModelIndex;

// The console's drawing (default options), kept while what it was made of
// stays as it was, so that a report, a validation and the exports that
// follow one another draw one state of the model once. The state is the key:
// the model (its parts' ids and shapes, held here so that no other model can
// take their place), the dimension service's record list (any edit makes a
// new list; see DimensionList::isSameStateAs), its current style and the
// projection settings. Owned by the interpreter; hosts may share it.
class DrawingCache {
public:
    // The drawing of this state: the kept one when the state is the kept
    // one's, else a new one, which is then kept (a failed one too).
    const DrawingReport& drawing(
        const ModelIndex& model, const DimensionService& service, const ProjectionSettings& settings);

    // Forgets the kept drawing and the shapes it holds.
    void clear();

    // Drawings made so far; one more each time the state changed.
    int generations() const { return m_generations; }

private:
    struct Key {
        const ModelIndex* model = nullptr;
        QStringList partIds;
        std::vector<TopoDS_Shape> shapes;
        QString units;
        DimensionList records;
        DimensionStyle style;
        ProjectionSettings settings;
    };
    static Key keyOf(const ModelIndex& model, const DimensionService& service, const ProjectionSettings& settings);
    static bool sameState(const Key& a, const Key& b);

    std::optional<Key> m_key;
    DrawingReport m_report;
    int m_generations = 0;
};

} // namespace velto
