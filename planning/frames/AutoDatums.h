#pragma once

#include <QString>
#include <QStringList>

// The automatic datums: A, B and C of the assembly on its lowest faces along
// the world axes, and per part the datums its archetype calls for, measured
// in the part's frame. Every record carries the source "auto"; a locked one
// keeps its stored content and still counts.

namespace velto {

class DatumManager;
struct ModelIndex;
struct PartIndex;

// "datum-assembly-x", "-y", "-z" for the axes that have a planar face along
// them (the lowest one wins), in the assembly frame "cs-assembly". Empty, with
// the manager's message in `error`, when adding one failed; datums added
// before that stay.
QStringList createAssemblyDatums(DatumManager& manager, const ModelIndex& model, QString* error = nullptr);

// Ensures the part's frame, then its datums by archetype, A first. Ids are
// "datum-part-<token>-a", "-b", "-c" where the frame is "cs-part-<token>", so a
// part that had to take a suffixed frame id takes the same suffix here. Empty,
// with the manager's message in `error`, when the manager refused a record.
QStringList ensurePartDatums(DatumManager& manager, const PartIndex& part, QString* error = nullptr);

// The first datum of ensurePartDatums, or empty.
QString ensureDefaultPartDatum(DatumManager& manager, const PartIndex& part, QString* error = nullptr);

} // namespace velto
