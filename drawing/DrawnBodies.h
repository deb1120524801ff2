#pragma once

namespace velto {

struct ModelIndex;

// The model a drawing projects: the parts that are bodies of the model
// (isModelBody), each cut down to its solid bodies, so that a loose
// wireframe or a stray shell in the file is neither drawn as an outline nor
// widens the views. Returns `model` itself when nothing is left out;
// otherwise fills `storage` and returns it. The parts keep their ids; their
// sub-shape records are those of the body only and are not to be resolved
// by id (dimensions resolve against the full model).
const ModelIndex& drawnBodies(const ModelIndex& model, ModelIndex& storage);

} // namespace velto
