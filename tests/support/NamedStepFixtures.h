#pragma once

#include <QString>
#include <QStringList>

#include <STEPControl_StepModelType.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Vec.hxx>

#include <functional>
#include <utility>
#include <vector>

namespace velto::test {

// Writes a STEP file whose top-level shapes carry the given product names, as
// another CAD system would write an assembly of named parts.
bool writeNamedPartsStep(const QString& path, const std::vector<std::pair<QString, TopoDS_Shape>>& parts);

// A part of an assembly, placed once per offset.
struct PlacedPart {
    QString name;
    TopoDS_Shape shape;
    std::vector<gp_Vec> offsets;
};

// Writes one assembly named `assembly` holding every placement of the parts:
// one product per part, one component per placement, as a CAD system writes
// a part used several times.
bool writeAssemblyStep(const QString& path, const QString& assembly, const std::vector<PlacedPart>& parts);

// Writes the assembly as writeAssemblyStep does, but with each part in a file
// of its own beside it ("<part name>.stp"), which the assembly's file refers
// to by name (external references).
bool writeAssemblyWithPartFiles(const QString& path, const QString& assembly, const std::vector<PlacedPart>& parts);

// Renames the part file `from` beside `referrer`, the STEP file that refers
// to it, to `to`, and edits the referrer's text to name it so. False, with
// `error`, when either fails.
bool renamePartFile(const QString& referrer, const QString& from, const QString& to, QString& error);

// An assembly "frame.stp" in `folder` whose part files bear the names of
// exports, as the reader takes a part file by its content: a nut "nut.dxf",
// a bolt "bolt.pdf", a plate "plate.json" and "lbr.csv", an assembly in its
// turn of a rod in "rod.png". Four parts in all. Returns the assembly's
// path, or an empty text with `error`.
QString writeAssemblyWithPartFilesNamedAsExports(const QString& folder, QString& error);

// Writes an assembly two levels deep: `assembly` holds every placement of
// `direct` and one placement (at `subOffset`) of the sub-assembly `sub`,
// which holds every placement of `nested`. A part of `nested` thus sits under
// a sub-assembly, as the brackets of a bracket assembly do.
bool writeNestedAssemblyStep(const QString& path, const QString& assembly, const std::vector<PlacedPart>& direct,
    const QString& sub, const gp_Vec& subOffset, const std::vector<PlacedPart>& nested);
// The same with each part in a file of its own beside it, as
// writeAssemblyWithPartFiles does; both assemblies stay in the file.
bool writeNestedAssemblyWithPartFiles(const QString& path, const QString& assembly,
    const std::vector<PlacedPart>& direct, const QString& sub, const gp_Vec& subOffset,
    const std::vector<PlacedPart>& nested);

// Adds one letter to the file name inside the header's FILE_NAME of a STEP
// file, as writing the same model out again under another name does: the
// bytes (and so the digest) change, the geometry does not.
bool renameInStepHeader(const QString& path, QString& error);

// Puts the face list of every CLOSED_SHELL of a STEP file in another order,
// as another CAD system writes the same solid: the geometry does not change,
// the order in which faces, edges and vertices are met (and so their
// numbers) does. Fails when the file has no closed shell.
bool reorderClosedShells(const QString& path, const std::function<void(QStringList&)>& reorder, QString& error);
// The same with each face list reversed.
bool reverseClosedShells(const QString& path, QString& error);

// Replaces whole numbers in the text of a STEP file, as a hand edit of the
// file moves geometry: each `from` number (a number token of the file, not a
// part of one) becomes `to`. Fails, naming it, when a `from` number is not in
// the file.
bool replaceNumbersInStepText(
    const QString& path, const std::vector<std::pair<QByteArray, QByteArray>>& replacements, QString& error);

// Writes the shape as the kernel's writer represents it in `mode`: a solid
// (STEPControl_ManifoldSolidBrep), a faceted solid (STEPControl_FacetedBrep),
// a surface model (STEPControl_ShellBasedSurfaceModel), curves
// (STEPControl_GeometricCurveSet), or as it is (STEPControl_AsIs).
bool writeStepAs(const TopoDS_Shape& shape, STEPControl_StepModelType mode, const QString& path);

} // namespace velto::test
