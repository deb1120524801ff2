/*
 * Produces STEP files with named parts and assemblies by way of Open CASCADE's XCAF documents, and
 * alters the text of STEP files already on disk. The builders fill a document with labels and hand
 * it to writeAndClose, which writes it and closes it. With part files, the top file refers to its
 * parts by file name, so renamePartFile changes the file and the reference together. The text
 * editors load the whole file, change it in memory and write it back only when they found what
 * they were to change; on failure they return false and set the error text.
 */
#include "tests/support/NamedStepFixtures.h"

#include "tests/support/ShapeFixtures.h"

#include <IFSelect_ReturnStatus.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <STEPControl_Controller.hxx>
#include <STEPControl_Writer.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopLoc_Location.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Trsf.hxx>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace velto::test {

namespace {

void setName(const TDF_Label& label, const QString& name)
{
    // The label name is built from a null-terminated UTF-16 string, so this copy must outlive the
    // call below. Names outside ASCII are kept.
    const std::u16string text = name.toStdU16String();
    TDataStd_Name::Set(label, TCollection_ExtendedString(reinterpret_cast<Standard_ExtString>(text.c_str())));
}

// Writes the document's shapes with their names and closes the document;
// with `partFiles`, each part goes to a file of its own beside `path`.
bool writeAndClose(const Handle(TDocStd_Document) & document, const QString& path, bool partFiles = false)
{
    const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
    // Components were attached after the assembly labels were created; this recomputes the
    // assembly shapes from them before the transfer.
    shapes->UpdateAssemblies();
    STEPCAFControl_Writer writer;
    writer.SetNameMode(Standard_True);
    // The writer names each part's file by this prefix and the part's name.
    bool ok = writer.Transfer(document, STEPControl_AsIs, partFiles ? "" : nullptr);
    // A failed transfer skips the write, but the close below runs either way, so the application
    // does not hold on to the document.
    ok = ok && writer.Write(QFile::encodeName(path).constData()) == IFSelect_RetDone;
    XCAFApp_Application::GetApplication()->Close(document);
    return ok;
}

} // namespace

bool writeNamedPartsStep(const QString& path, const std::vector<std::pair<QString, TopoDS_Shape>>& parts)
{
    Handle(TDocStd_Document) document;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
    const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
    for (const auto& [name, shape] : parts) {
        // Standard_False stores a compound as a single part instead of splitting it into an
        // assembly, so each entry gives one named part.
        setName(shapes->AddShape(shape, Standard_False), name);
    }
    return writeAndClose(document, path);
}

namespace {

// Builds a one-level assembly. A part's shape is stored once and referenced once for each offset:
// offsets (0, 0, 0) and (50, 0, 0) give two instances of one part. A part without offsets is still
// added to the document but is not placed in the assembly.
Handle(TDocStd_Document) assemblyDocument(const QString& assembly, const std::vector<PlacedPart>& parts)
{
    Handle(TDocStd_Document) document;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
    const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
    // Starts as an empty label and gets its content only from the AddComponent calls below.
    const TDF_Label top = shapes->NewShape();
    setName(top, assembly);
    for (const PlacedPart& part : parts) {
        const TDF_Label label = shapes->AddShape(part.shape, Standard_False);
        setName(label, part.name);
        for (const gp_Vec& offset : part.offsets) {
            gp_Trsf move;
            move.SetTranslation(offset);
            shapes->AddComponent(top, label, TopLoc_Location(move));
        }
    }
    return document;
}

} // namespace

bool writeAssemblyStep(const QString& path, const QString& assembly, const std::vector<PlacedPart>& parts)
{
    const Handle(TDocStd_Document) document = assemblyDocument(assembly, parts);
    return writeAndClose(document, path);
}

bool writeAssemblyWithPartFiles(const QString& path, const QString& assembly, const std::vector<PlacedPart>& parts)
{
    const Handle(TDocStd_Document) document = assemblyDocument(assembly, parts);
    // With true, writeAndClose passes an empty prefix instead of a null pointer, and that is what
    // makes the writer put each part in its own file.
    return writeAndClose(document, path, true);
}

namespace {

// Builds a two-level assembly in which the subassembly is placed once. Offsets add up: a nested
// part at (10, 0, 0) in a subassembly at (0, 0, 100) ends up at (10, 0, 100) in the top assembly.
Handle(TDocStd_Document) nestedAssemblyDocument(const QString& assembly, const std::vector<PlacedPart>& direct,
    const QString& sub, const gp_Vec& subOffset, const std::vector<PlacedPart>& nested)
{
    Handle(TDocStd_Document) document;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
    const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
    const auto place = [&](const TDF_Label& parent, const gp_Vec& offset, const TDF_Label& child) {
        gp_Trsf move;
        move.SetTranslation(offset);
        shapes->AddComponent(parent, child, TopLoc_Location(move));
    };
    // Serves both levels: the parent decides whether the parts belong to the top assembly or to
    // the subassembly.
    const auto addParts = [&](const TDF_Label& parent, const std::vector<PlacedPart>& parts) {
        for (const PlacedPart& part : parts) {
            const TDF_Label label = shapes->AddShape(part.shape, Standard_False);
            setName(label, part.name);
            for (const gp_Vec& offset : part.offsets)
                place(parent, offset, label);
        }
    };
    const TDF_Label top = shapes->NewShape();
    setName(top, assembly);
    const TDF_Label middle = shapes->NewShape();
    setName(middle, sub);
    addParts(middle, nested);
    addParts(top, direct);
    place(top, subOffset, middle);
    return document;
}

} // namespace

bool writeNestedAssemblyStep(const QString& path, const QString& assembly, const std::vector<PlacedPart>& direct,
    const QString& sub, const gp_Vec& subOffset, const std::vector<PlacedPart>& nested)
{
    return writeAndClose(nestedAssemblyDocument(assembly, direct, sub, subOffset, nested), path);
}

bool writeNestedAssemblyWithPartFiles(const QString& path, const QString& assembly,
    const std::vector<PlacedPart>& direct, const QString& sub, const gp_Vec& subOffset,
    const std::vector<PlacedPart>& nested)
{
    return writeAndClose(nestedAssemblyDocument(assembly, direct, sub, subOffset, nested), path, true);
}

// Both names are relative to the folder of the referring file. The file on disk is renamed first,
// so when a later step fails it already has its new name.
bool renamePartFile(const QString& referrer, const QString& from, const QString& to, QString& error)
{
    const QDir folder = QFileInfo(referrer).absoluteDir();
    // QFile::rename does not overwrite, so an existing file with the new name makes this fail.
    if (!QFile::rename(folder.filePath(from), folder.filePath(to))) {
        error = QStringLiteral("Could not rename %1 to %2").arg(folder.filePath(from), to);
        return false;
    }
    QFile file(referrer);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    QByteArray text = file.readAll();
    file.close();
    // STEP puts strings between apostrophes. Including them matches whole names only: 'nut.stp' is
    // not found inside 'bignut.stp'.
    const QByteArray named = QByteArray("'").append(from.toUtf8()).append('\'');
    if (!text.contains(named)) {
        error = QStringLiteral("%1 does not name %2").arg(referrer, from);
        return false;
    }
    text.replace(named, QByteArray("'").append(to.toUtf8()).append('\''));
    // Comparing the written size with the text size reports a partial write as a failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        error = file.errorString();
        return false;
    }
    return true;
}

// Makes an assembly whose part files hold STEP data under extensions of other formats, and returns
// the path of the top file, or an empty string with the error set. The tree has two levels of
// references: the frame names lbr.csv, which in turn names rod.png.
QString writeAssemblyWithPartFilesNamedAsExports(const QString& folder, QString& error)
{
    const QString frame = QDir(folder).filePath(QStringLiteral("frame.stp"));
    const QString lbr = QDir(folder).filePath(QStringLiteral("lbr.stp"));
    // The order matters. Writing the frame also creates lbr.stp for its small placeholder box, and
    // the second call overwrites that file with an assembly of its own, so the frame's reference
    // now leads to a file that has a further reference.
    if (!writeAssemblyWithPartFiles(frame, QStringLiteral("frame"),
            { { QStringLiteral("nut"), makeBox(20, 20, 10), { gp_Vec(0, 0, 0) } },
                { QStringLiteral("bolt"), makeCylinder(3, 40), { gp_Vec(50, 0, 0) } },
                { QStringLiteral("plate"), makeBox(60, 40, 5), { gp_Vec(0, 60, 0) } },
                { QStringLiteral("lbr"), makeBox(1, 1, 1), { gp_Vec(100, 0, 0) } } })
        || !writeAssemblyWithPartFiles(
            lbr, QStringLiteral("lbr"), { { QStringLiteral("rod"), makeCylinder(2, 30), { gp_Vec(0, 0, 0) } } })) {
        error = QStringLiteral("Could not write the assembly in %1").arg(folder);
        return {};
    }
    const std::pair<QString, QString> renames[] = { { QStringLiteral("nut.stp"), QStringLiteral("nut.dxf") },
        { QStringLiteral("bolt.stp"), QStringLiteral("bolt.pdf") },
        { QStringLiteral("plate.stp"), QStringLiteral("plate.json") },
        { QStringLiteral("lbr.stp"), QStringLiteral("lbr.csv") } };
    // Each step changes one reference in the frame and the file it names; the first failure stops
    // the loop with its error text.
    for (const auto& [from, to] : renames) {
        if (!renamePartFile(frame, from, to, error))
            return {};
    }
    // By now lbr.stp has become lbr.csv, so the reference to the rod has to be changed under the
    // new name.
    if (!renamePartFile(QDir(folder).filePath(QStringLiteral("lbr.csv")), QStringLiteral("rod.stp"),
            QStringLiteral("rod.png"), error))
        return {};
    return frame;
}

// Changes the bytes of a STEP file without touching its geometry, by altering only the first
// string of the FILE_NAME header entry.
bool renameInStepHeader(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    QByteArray bytes = file.readAll();
    file.close();
    const qsizetype header = bytes.indexOf("FILE_NAME");
    // The guard is needed because a negative start counts from the end of the array, so a missing
    // FILE_NAME would begin a search at the last byte.
    const qsizetype quote = header < 0 ? -1 : bytes.indexOf('\'', header);
    if (quote < 0) {
        error = QStringLiteral("No FILE_NAME in the header of %1").arg(path);
        return false;
    }
    // Inserted right behind the opening apostrophe: 'frame' becomes 'xframe'.
    bytes.insert(quote + 1, 'x');
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        error = file.errorString();
        return false;
    }
    return true;
}

// Lets the callback rearrange the face references of each closed shell in place, then writes them
// back in the order it leaves. The entries arrive without surrounding spaces or line breaks, for
// example "#12".
bool reorderClosedShells(const QString& path, const std::function<void(QStringList&)>& reorder, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    // Latin-1 maps every byte to one character and back, so text outside the shells is written out
    // unchanged.
    QString text = QString::fromLatin1(file.readAll());
    file.close();
    // CLOSED_SHELL ( 'name', ( #1, #2, ... ) ): the list may run over lines.
    static const QRegularExpression shell(QStringLiteral("(CLOSED_SHELL\\s*\\(\\s*'[^']*'\\s*,\\s*\\()([^)]*)\\)"));
    QString result;
    qsizetype done = 0;
    int count = 0;
    // The first group holds everything up to the inner opening bracket and the second the
    // references. The match ends at the inner closing bracket, so the outer one stays in the text
    // that is copied later.
    for (QRegularExpressionMatchIterator it = shell.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QStringList faces = match.captured(2).split(QLatin1Char(','));
        for (QString& face : faces)
            face = face.trimmed();
        reorder(faces);
        // Copies the text between the previous match and this one. With a reversing callback,
        // (#1,#2,#3) comes out as ( #3, #2, #1 ).
        result += text.mid(done, match.capturedStart() - done);
        result += match.captured(1) + QLatin1Char(' ') + faces.join(QStringLiteral(", ")) + QStringLiteral(" )");
        done = match.capturedEnd();
        ++count;
    }
    // Without a match the function returns before the file is opened for writing, so it stays as
    // it was.
    if (count == 0) {
        error = QStringLiteral("No CLOSED_SHELL in %1").arg(path);
        return false;
    }
    // Adds what follows the last shell; without it the file would end there.
    result += text.mid(done);
    const QByteArray bytes = result.toLatin1();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool reverseClosedShells(const QString& path, QString& error)
{
    // Applying this twice restores the original face order.
    return reorderClosedShells(
        path, [](QStringList& faces) { std::reverse(faces.begin(), faces.end()); }, error);
}

bool replaceNumbersInStepText(
    const QString& path, const std::vector<std::pair<QByteArray, QByteArray>>& replacements, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    QString text = QString::fromLatin1(file.readAll());
    file.close();
    // The pairs are applied one after another to the changed text, so a later pair also sees
    // earlier results: 1.5 to 2.5 followed by 2.5 to 3.5 turns 1.5 into 3.5. Escaping keeps the
    // decimal point from matching any character.
    for (const auto& [from, to] : replacements) {
        // A number stands between a bracket, a comma or a sign and a comma
        // or a bracket: 83.25 is not replaced inside 183.25 or 83.255.
        const QRegularExpression number(
            QStringLiteral("(?<![0-9.Ee])%1(?![0-9Ee])").arg(QRegularExpression::escape(QString::fromLatin1(from))));
        // One missing number ends the call before anything is written, so the file never holds
        // only some of the replacements.
        if (!text.contains(number)) {
            error = QStringLiteral("%1 is not in %2").arg(QString::fromLatin1(from), path);
            return false;
        }
        text.replace(number, QString::fromLatin1(to));
    }
    const QByteArray bytes = text.toLatin1();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        error = file.errorString();
        return false;
    }
    return true;
}

// Writes a bare shape without a document, so no part names are set here. The caller picks the STEP
// representation through the mode.
bool writeStepAs(const TopoDS_Shape& shape, STEPControl_StepModelType mode, const QString& path)
{
    // Sets up the STEP controller before a writer is used; calling it again does no harm.
    STEPControl_Controller::Init();
    STEPControl_Writer writer;
    // A shape that cannot be transferred in this mode returns false here, before any file is
    // written.
    if (writer.Transfer(shape, mode) != IFSelect_RetDone)
        return false;
    return writer.Write(QFile::encodeName(path).constData()) == IFSelect_RetDone;
}

} // namespace velto::test
