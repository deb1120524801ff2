/*
 * Reduces a model to what a drawing projects, copying parts only when one has to be dropped or cut
 * down. The result refers to one of the two arguments, so it is good only while that one lives
 * and, when it is the storage, until the storage is filled again.
 */
#include "drawing/DrawnBodies.h"

#include "core/PartIndex.h"

#include <algorithm>

namespace velto {

namespace {

bool drawnWhole(const ModelIndex& model, const PartIndex& part)
{
    return isModelBody(model, part) && !part.bodyBoundsCache;
}

template <typename Record> std::vector<Record> inBody(const std::vector<Record>& records)
{
    std::vector<Record> kept;
    std::copy_if(records.cbegin(), records.cend(), std::back_inserter(kept), [](const Record& r) { return r.inBody; });
    return kept;
}

} // namespace

const ModelIndex& drawnBodies(const ModelIndex& model, ModelIndex& storage)
{
    if (std::all_of(
            model.parts.cbegin(), model.parts.cend(), [&](const PartIndex& part) { return drawnWhole(model, part); }))
        return model;

    storage.clear();
    storage.units = model.units;
    storage.sourceLengthUnit = model.sourceLengthUnit;
    for (const PartIndex& part : model.parts) {
        if (!isModelBody(model, part))
            continue;
        if (!part.bodyBoundsCache) {
            storage.parts.push_back(part);
            continue;
        }
        // Both shape fields become the solids and the body box becomes the ordinary bounds, so
        // code reading the usual fields sees the body alone.
        PartIndex body;
        body.id = part.id;
        body.name = part.name;
        body.shape = part.solidBodies;
        body.solidBodies = part.solidBodies;
        body.boundsCache = part.bodyBoundsCache;
        body.faces = inBody(part.faces);
        body.edges = inBody(part.edges);
        body.vertices = inBody(part.vertices);
        storage.parts.push_back(std::move(body));
    }
    return storage;
}

} // namespace velto
