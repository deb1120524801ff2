#include "core/StepReader.h"

#include "core/DisplayText.h"
#include "core/KernelFaultGuard.h"
#include "core/StepExternalParts.h"
#include "core/StepParserFault.h"
#include "core/StepStructureCheck.h"
#include "core/StepTransferCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Check.hxx>
#include <Interface_CheckIterator.hxx>
#include <Interface_InterfaceModel.hxx>
#include <Message_ProgressIndicator.hxx>
#include <Message_ProgressScope.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_SequenceOfAsciiString.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TopExp_Explorer.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

#include <algorithm>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <streambuf>
#include <utility>
#include <vector>

namespace velto {

namespace {

// Connects the library's transfer loop to the caller's cancel flag and
// progress callback.
class ImportProgressIndicator : public Message_ProgressIndicator {
public:
    ImportProgressIndicator(std::shared_ptr<std::atomic_bool> cancel, std::function<void(double)> progress)
        : m_cancel(std::move(cancel))
        , m_progress(std::move(progress))
    {
    }

    Standard_Boolean UserBreak() override { return m_cancel && m_cancel->load(std::memory_order_acquire); }

    // The library calls this on every step of the transfer, thousands of times
    // for a large part; the caller typically posts each value to another
    // thread. Only advances of at least half a percent, and the end, are
    // passed on. Calls are serialised by the base class's lock.
    void Show(const Message_ProgressScope&, const Standard_Boolean isForce) override
    {
        if (!m_progress)
            return;
        const double position = GetPosition();
        const bool first = m_reported < 0.0;
        // Summed steps may end a hair below 1.
        const bool reachedEnd = position >= kEnd && m_reported < kEnd;
        if (!(first || reachedEnd || isForce || position >= m_reported + kReportStep))
            return;
        m_reported = position;
        m_progress(position);
    }

    // Whether the transfer of the shapes had ended. The library's transfer
    // gives the first half of its range to the shapes, the second to the
    // part files an assembly refers to; its later steps (colours, names,
    // layers, GD&T, views) report no progress.
    bool shapesTransferred() const { return GetPosition() >= kShapesDone; }

    // Whether the transfer had ended its shapes but not yet the part files
    // an assembly refers to: the later steps of the file itself start at
    // the end of the range, or, with no part file to read, where the
    // shapes ended.
    bool inPartFiles() const { return shapesTransferred() && GetPosition() < kEnd; }

    // Drops the callback and the flag even if the library were to keep a
    // reference to the indicator after the transfer.
    void release()
    {
        m_progress = nullptr;
        m_cancel.reset();
    }

    DEFINE_STANDARD_RTTI_INLINE(ImportProgressIndicator, Message_ProgressIndicator)

private:
    static constexpr double kReportStep = 0.005;
    static constexpr double kEnd = 1.0 - 1e-9;
    static constexpr double kShapesDone = 0.5 - 1e-9;

    std::shared_ptr<std::atomic_bool> m_cancel;
    std::function<void(double)> m_progress;
    double m_reported = -1.0;
};

bool isSet(const std::shared_ptr<std::atomic_bool>& flag)
{
    return flag && flag->load(std::memory_order_acquire);
}

// A shape holding no vertex at all (an empty compound, say) has nothing to
// show.
bool hasGeometry(const TDF_LabelSequence& labels)
{
    for (TDF_LabelSequence::Iterator it(labels); it.More(); it.Next()) {
        const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(it.Value());
        if (!shape.IsNull() && TopExp_Explorer(shape, TopAbs_VERTEX).More())
            return true;
    }
    return false;
}

void readLengthUnit(STEPControl_Reader& reader, StepImportResult& result)
{
    TColStd_SequenceOfAsciiString lengthNames;
    TColStd_SequenceOfAsciiString angleNames;
    TColStd_SequenceOfAsciiString solidAngleNames;
    reader.FileUnits(lengthNames, angleNames, solidAngleNames);
    if (!lengthNames.IsEmpty())
        result.lengthUnit = stepLengthUnit(lengthNames.First().ToCString());
}

// Hands the parser the file a piece at a time and ends its input early once
// the caller cancels: the parser has no cancel check of its own, and a file
// with long lists keeps it busy for a long time. Cut short, the input reads
// as a truncated file, which the parser refuses at once.
class CancellableInput : public std::streambuf {
public:
    CancellableInput(std::streambuf* file, const std::atomic_bool* cancel)
        : m_file(file)
        , m_cancel(cancel)
    {
    }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (m_cancel && m_cancel->load(std::memory_order_acquire))
            return traits_type::eof();
        const std::streamsize got = m_file->sgetn(m_buffer, sizeof m_buffer);
        if (got <= 0)
            return traits_type::eof();
        // The kernel's parser takes the byte-order mark some editors write
        // at the start of a UTF-8 text for a syntax fault.
        std::streamsize skipped = 0;
        if (std::exchange(m_atStart, false) && got >= 3 && std::memcmp(m_buffer, "\xEF\xBB\xBF", 3) == 0)
            skipped = 3;
        if (skipped == got)
            return underflow();
        setg(m_buffer, m_buffer + skipped, m_buffer + got);
        return traits_type::to_int_type(*gptr());
    }

private:
    std::streambuf* m_file;
    const std::atomic_bool* m_cancel;
    bool m_atStart = true;
    char m_buffer[16384];
};

Handle(Transfer_TransientProcess) transientProcess(STEPControl_Reader& reader)
{
    const Handle(XSControl_WorkSession) session = reader.WS();
    if (session.IsNull() || session->TransferReader().IsNull())
        return {};
    return session->TransferReader()->TransientProcess();
}

// The steps of the library's read beyond the shapes and their assembly
// structure, in the order they are given up when the read faults after the
// shapes were transferred: the GD&T reader crashes on some sound files
// whose shapes read whole without it.
struct OptionalStep {
    const char* name; // as a note names it
    void (*turnOff)(STEPCAFControl_Reader&);
};

const OptionalStep kOptionalSteps[] = {
    { "GD&T", [](STEPCAFControl_Reader& reader) { reader.SetGDTMode(Standard_False); } },
    { "saved views", [](STEPCAFControl_Reader& reader) { reader.SetViewMode(Standard_False); } },
    { "material data",
        [](STEPCAFControl_Reader& reader) {
            reader.SetMatMode(Standard_False);
            reader.SetPropsMode(Standard_False);
        } },
    { "layers", [](STEPCAFControl_Reader& reader) { reader.SetLayerMode(Standard_False); } },
    { "colours", [](STEPCAFControl_Reader& reader) { reader.SetColorMode(Standard_False); } },
    { "names", [](STEPCAFControl_Reader& reader) { reader.SetNameMode(Standard_False); } },
};
constexpr int kOptionalStepCount = static_cast<int>(std::size(kOptionalSteps));

// "GD&T", "GD&T and saved views", "GD&T, saved views and material data".
QString optionalStepNames(const std::vector<int>& steps)
{
    QString names;
    for (std::size_t n = 0; n < steps.size(); ++n) {
        if (n > 0)
            names += n + 1 == steps.size() ? QStringLiteral(" and ") : QStringLiteral(", ");
        names += QLatin1String(kOptionalSteps[steps[n]].name);
    }
    return names;
}

// Where a read stands, for telling a fault of an optional step from one in
// the file's structure or shapes.
enum class ReadStage { Parse, Transfer, Check };

// A file that holds tessellated geometry and no face or edge of a boundary
// representation: the kernel version in use reads no meshes.
bool onlyTessellated(const StepEntityGraph& graph)
{
    bool tessellated = false;
    for (std::size_t n = 0; n < graph.size(); ++n) {
        const StepEntityKind kind = graph.kinds[n];
        if (kind == StepEntityKind::Face || kind == StepEntityKind::Edge || kind == StepEntityKind::FaceSet
            || kind == StepEntityKind::ClosedShell)
            return false;
        tessellated = tessellated || graph.families[n] == StepKeywordFamily::Tessellated;
    }
    return tessellated;
}

QString quotedNames(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << QStringLiteral("\"%1\"").arg(escapeControlCharacters(name));
    return quoted.join(QLatin1String(", "));
}

// Which file refers to a group of part files.
QString referringFile(const PartFileNames& group)
{
    return group.referrer.isEmpty()
        ? QStringLiteral("the STEP file")
        : QStringLiteral("the part file \"%1\"").arg(escapeControlCharacters(group.referrer));
}

// The part files whose parts the model lacks, as warnings, for each file
// that refers to them: those not beside it, then those beside it that
// cannot be read, each with why. `from` picks the groups of the STEP file
// itself (true) or of its part files (false).
QStringList partFileWarnings(const StepExternalParts& parts, bool from)
{
    QStringList warnings;
    for (const PartFileNames& group : parts.missing) {
        if (group.referrer.isEmpty() == from)
            warnings << QStringLiteral("Parts are missing from the model: the part files %1 refers to are not beside "
                                       "it (%2).")
                            .arg(referringFile(group), quotedNames(group.names));
    }
    for (const PartFileNames& group : parts.unreadable) {
        if (group.referrer.isEmpty() == from)
            warnings << QStringLiteral("Parts are missing from the model: part files %1 refers to are beside it but "
                                       "cannot be read (%2).")
                            .arg(referringFile(group), group.names.join(QLatin1String("; ")));
    }
    return warnings;
}

QStringList partFileWarnings(const StepExternalParts& parts)
{
    return partFileWarnings(parts, true) + partFileWarnings(parts, false);
}

// Why a model came out without any displayable shape.
QString nothingShownError(
    const StepEntityGraph& graph, const StepExternalParts& parts, const StepTransferFindings& findings)
{
    if (parts.lacksParts()) {
        QStringList where;
        for (const PartFileNames& group : parts.missing) {
            if (group.referrer.isEmpty())
                where << QStringLiteral("that are not beside it (%1)").arg(quotedNames(group.names));
        }
        for (const PartFileNames& group : parts.unreadable) {
            if (group.referrer.isEmpty())
                where << QStringLiteral("that cannot be read (%1)").arg(group.names.join(QLatin1String("; ")));
        }
        QString text = QStringLiteral("The STEP file holds no shapes of its own: its parts are in part files");
        text += where.isEmpty() ? QStringLiteral(".") : QStringLiteral(" %1.").arg(where.join(QLatin1String(" or ")));
        // Those the part files refer to in turn, each under its part file.
        for (const QString& nested : partFileWarnings(parts, false))
            text += QLatin1Char(' ') + nested;
        return text;
    }
    if (onlyTessellated(graph))
        return QStringLiteral("The STEP file holds only tessellated geometry (meshes), which this version cannot "
                              "show.");
    if (findings.damage.isEmpty())
        return QStringLiteral("The STEP file contains no displayable shapes.");
    return QStringLiteral("The STEP file is damaged: %1, and no displayable shape is left.")
        .arg(findings.damage.join(QLatin1String("; ")));
}

// One read of the file with the first `stepsOff` optional steps turned off:
// every call into the library that a damaged file can make fault. `stage`
// tells how far it came.
void readOnce(StepImportResult& result, STEPCAFControl_Reader& reader, const QString& path, std::istream& input,
    const StepEntityGraph& graph, const std::shared_ptr<std::atomic_bool>& cancel,
    const Handle(ImportProgressIndicator) & indicator, int stepsOff, ReadStage& stage)
{
    stage = ReadStage::Parse;
    result.document = new TDocStd_Document("BinXCAF");
    XCAFDoc_DocumentTool::Set(result.document->Main());

    reader.SetColorMode(Standard_True);
    reader.SetNameMode(Standard_True);
    reader.SetLayerMode(Standard_True);
    for (int n = 0; n < stepsOff; ++n)
        kOptionalSteps[n].turnOff(reader);
    // The kernel finds the part files an assembly refers to beside the file
    // by the name the stream is read under; a relative one would send it
    // to the working directory.
    if (reader.ChangeReader().ReadStream(QFileInfo(path).absoluteFilePath().toUtf8().constData(), input)
        != IFSelect_RetDone) {
        result.document.Nullify();
        if (isSet(cancel))
            result.cancelled = true;
        else
            result.error = QStringLiteral("The file is not a valid or supported STEP file.");
        return;
    }
    if (isSet(cancel)) {
        readLengthUnit(reader.ChangeReader(), result);
        result.document.Nullify();
        result.cancelled = true;
        return;
    }
    // A cancel cuts the parser's input short, which it may note as a fault
    // too: asked after the cancel check.
    const Handle(XSControl_WorkSession) session = reader.ChangeReader().WS();
    const QString fault
        = stepParserFault(session.IsNull() ? Handle(Interface_InterfaceModel)() : session->Model(), graph);
    if (!fault.isEmpty()) {
        result.document.Nullify();
        result.error = fault;
        return;
    }
    // The transfer reads the part files an assembly refers to, which no
    // check has seen yet. Looking for them costs the entity graph the
    // transfer would build again: only a file that names documents pays.
    StepExternalParts parts = graph.refersToDocuments
        ? checkExternalParts(reader.ChangeReader().WS(), path, cancel.get())
        : StepExternalParts();
    if (parts.cancelled || !parts.error.isEmpty()) {
        result.document.Nullify();
        result.cancelled = parts.cancelled;
        result.error = parts.error;
        return;
    }

    stage = ReadStage::Transfer;
    const bool transferred = reader.Transfer(result.document, indicator->Start());
    stage = ReadStage::Check;
    // Asked before the transfer, the unit query would build the entity graph
    // that the transfer then builds again: 2 % of a large file's read time.
    // Afterwards it is nearly free, and every outcome still carries the unit.
    readLengthUnit(reader.ChangeReader(), result);

    // Each part file is held against its own file, as the STEP file is.
    checkPartFileTransfers(parts, reader.ExternFiles(), result.document, cancel.get());
    if (!parts.error.isEmpty() && !isSet(cancel)) {
        result.document.Nullify();
        result.error = parts.error;
        return;
    }

    if (transferred) {
        XCAFDoc_DocumentTool::ShapeTool(result.document->Main())->GetFreeShapes(result.freeShapes);
        // The kernel's notes name only some of what a damaged file loses; the
        // model itself is held against the file, without what its part files
        // gave.
        const StepTransferFindings findings = checkStepTransfer(graph, transientProcess(reader.ChangeReader()),
            result.document, result.freeShapes, cancel.get(),
            parts.files.empty() ? std::unordered_set<const TopoDS_TShape*>() : partFileShapes(reader.ExternFiles()));
        if (isSet(cancel)) {
            result.document.Nullify();
            result.freeShapes.Clear();
            result.cancelled = true;
        } else if (!hasGeometry(result.freeShapes)) {
            result.document.Nullify();
            result.freeShapes.Clear();
            result.error = nothingShownError(graph, parts, findings);
        } else {
            result.warnings << partFileWarnings(parts);
            if (!findings.damage.isEmpty())
                result.warnings
                    << QStringLiteral("The STEP file is damaged: %1.").arg(findings.damage.join(QLatin1String("; ")));
            result.warnings << parts.damage;
            result.notes += findings.notes;
            result.notes += parts.notes;
            for (const CheckedPartFile& part : parts.files)
                result.partFiles << part.path;
        }
        return;
    }

    result.document.Nullify();
    if (isSet(cancel)) {
        result.cancelled = true;
    } else if (parts.lacksParts() || onlyTessellated(graph)) {
        result.error = nothingShownError(graph, parts, {});
    } else if (reader.NbRootsForTransfer() == 0) {
        // A well-formed file with nothing to transfer: the library reports it
        // as a failed transfer, but it is an empty model.
        result.error = QStringLiteral("The STEP file contains no displayable shapes.");
    } else {
        result.error = QStringLiteral("OpenCascade could not transfer the STEP model.");
    }
}

// Whatever a read that faulted had built is given up: the document and the
// reader are freed where that does not fault in turn, else left behind.
void abandonRead(StepImportResult& result, std::unique_ptr<STEPCAFControl_Reader>& reader)
{
    QString ignored;
    runKernelFaultGuarded(
        [&] {
            result.document.Nullify();
            reader.reset();
        },
        ignored);
    result.document.Nullify();
    (void)reader.release();
    result.freeShapes.Clear();
    result.warnings.clear();
    result.notes.clear();
    result.error.clear();
    result.cancelled = false;
}

// Reads the STEP file at `path` alone as the kernel reads a part file, the
// optional steps before `step` turned off: whether it faults after its
// shapes, in that step or a later one (or in a part file of its own).
// `names` gets the part files it refers to.
bool faultsAfterItsShapes(
    const QString& path, int step, QStringList& names, const std::shared_ptr<std::atomic_bool>& cancel)
{
    auto reader = std::make_unique<STEPCAFControl_Reader>();
    Handle(ImportProgressIndicator) indicator = new ImportProgressIndicator(cancel, {});
    Handle(TDocStd_Document) document;
    QString fault;
    const bool ran = runKernelFaultGuarded(
        [&] {
            document = new TDocStd_Document("BinXCAF");
            XCAFDoc_DocumentTool::Set(document->Main());
            reader->SetColorMode(Standard_True);
            reader->SetNameMode(Standard_True);
            reader->SetLayerMode(Standard_True);
            for (int n = 0; n < step; ++n)
                kOptionalSteps[n].turnOff(*reader);
            if (reader->ReadFile(QFile::encodeName(path).constData()) != IFSelect_RetDone)
                return;
            names = partFileNames(reader->ChangeReader().WS(), path, false);
            reader->Transfer(document, indicator->Start());
        },
        fault);
    const bool shapesTransferred = indicator->shapesTransferred();
    indicator->release();
    if (ran)
        return false;
    // Given up as a read that faulted is (abandonRead).
    runKernelFaultGuarded(
        [&] {
            document.Nullify();
            reader.reset();
        },
        fault);
    (void)reader.release();
    return shapesTransferred;
}

// Of the part files `names` beside `folder`, those that fault alone after
// their shapes in optional step `step` (faultsAfterItsShapes), added to
// `faulting`: of one that faults, the part files it refers to are read in
// turn, and it is named only where none of them faults. `seen` holds the
// files read.
void addFaultingPartFiles(const QString& folder, const QStringList& names, int step,
    const std::shared_ptr<std::atomic_bool>& cancel, QStringList& faulting, QSet<QString>& seen)
{
    for (const QString& name : names) {
        const QFileInfo file(QDir(folder).filePath(name));
        // As the read looked at them (core/StepExternalParts.h): a file
        // that is not there gave the fault no part.
        if (isSet(cancel) || !file.isFile() || seen.contains(file.canonicalFilePath()))
            continue;
        seen.insert(file.canonicalFilePath());
        QStringList nested;
        if (!faultsAfterItsShapes(file.absoluteFilePath(), step, nested, cancel))
            continue;
        const qsizetype before = faulting.size();
        addFaultingPartFiles(file.absolutePath(), nested, step, cancel, faulting, seen);
        if (faulting.size() == before && !faulting.contains(name))
            faulting << name;
    }
}

// The part files of the assembly at `path` that fault alone where its read
// faulted while reading them, in optional step `step` with the steps before
// it turned off. The read's own account of its part files was given up
// with the read: the assembly is parsed once more for their names, and each
// is read alone. Costs about a read of the part files, on a path sound files
// seldom take.
QStringList partFilesFaultingOn(const QString& path, int step, const std::shared_ptr<std::atomic_bool>& cancel)
{
    QStringList names;
    QString fault;
    runKernelFaultGuarded(
        [&] {
            STEPControl_Reader reader;
            if (reader.ReadFile(QFile::encodeName(path).constData()) == IFSelect_RetDone)
                names = partFileNames(reader.WS(), path, true);
        },
        fault);
    QStringList faulting;
    QSet<QString> seen { QFileInfo(path).canonicalFilePath() };
    addFaultingPartFiles(QFileInfo(path).absolutePath(), names, step, cancel, faulting, seen);
    return faulting;
}

// The notes on the optional steps the read was done without, each naming
// the file that failed on it: `faultedIn` holds, for each step in order,
// the part files that fault on it, none where the STEP file itself did.
QStringList optionalStepNotes(const std::vector<QStringList>& faultedIn)
{
    // Each file with its steps, in the order met; the STEP file as no name.
    std::vector<std::pair<QString, std::vector<int>>> files;
    for (std::size_t step = 0; step < faultedIn.size(); ++step) {
        for (const QString& name : faultedIn[step].isEmpty() ? QStringList { QString() } : faultedIn[step]) {
            auto file
                = std::find_if(files.begin(), files.end(), [&name](const auto& entry) { return entry.first == name; });
            if (file == files.end())
                file = files.insert(files.end(), { name, {} });
            file->second.push_back(static_cast<int>(step));
        }
    }
    QStringList notes;
    for (const auto& [name, steps] : files) {
        const bool one = steps.size() == 1;
        const QString what
            = QStringLiteral("%1 %2 not read: the geometry kernel failed on %3, and the shapes were read without %3.")
                  .arg(optionalStepNames(steps), one ? QStringLiteral("was") : QStringLiteral("were"),
                      one ? QStringLiteral("it") : QStringLiteral("them"));
        notes << (name.isEmpty()
                ? QStringLiteral("The STEP file's %1").arg(what)
                : QStringLiteral("In the part file \"%1\", the %2").arg(escapeControlCharacters(name), what));
    }
    return notes;
}

void readInto(StepImportResult& result, const QString& path, const std::shared_ptr<std::atomic_bool>& cancel,
    std::function<void(double)>& progress)
{
    // A FIFO would block the open until someone writes to it, and a device
    // such as /dev/zero never ends: either would hold the import thread, and
    // the window waits for that thread before it can close.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        result.error = QStringLiteral("Cannot open the selected file: it is not a regular file.");
        return;
    }
    std::ifstream stream(QFile::encodeName(path).toStdString(), std::ios::in | std::ios::binary);
    if (!stream.is_open()) {
        result.error = QStringLiteral("Cannot open the selected file.");
        return;
    }

    if (isSet(cancel)) {
        result.cancelled = true;
        return;
    }

    // The kernel would recurse on these files until the stack overflows, or
    // read one that defines an id twice as another part; one pass over the
    // text costs a few percent of the read, and its entity graph is what the
    // model is held against after the transfer.
    const StepStructureScan scan = scanStepStructure(stream, cancel.get());
    if (scan.cancelled) {
        result.cancelled = true;
        return;
    }
    if (!scan.error.isEmpty()) {
        result.error = scan.error;
        return;
    }

    // Of each optional step turned off, the part files that fault on it,
    // or none where the file itself did.
    std::vector<QStringList> faultedIn;
    for (int stepsOff = 0;; ++stepsOff) {
        stream.clear();
        stream.seekg(0);
        if (!stream) {
            result.error = QStringLiteral("Cannot open the selected file.");
            return;
        }
        CancellableInput buffer(stream.rdbuf(), cancel.get());
        std::istream input(&buffer);
        // Held here, outside the frames a fault abandons.
        auto reader = std::make_unique<STEPCAFControl_Reader>();
        Handle(ImportProgressIndicator) indicator = new ImportProgressIndicator(cancel, progress);
        ReadStage stage = ReadStage::Parse;
        QString fault;
        const bool ran = runKernelFaultGuarded(
            [&] { readOnce(result, *reader, path, input, scan.graph, cancel, indicator, stepsOff, stage); }, fault);
        const bool shapesTransferred = indicator->shapesTransferred();
        const bool inPartFiles = indicator->inPartFiles();
        indicator->release();
        if (ran) {
            if (!result.document.IsNull())
                result.notes = optionalStepNotes(faultedIn) + result.notes;
            return;
        }
        // The fault's own text (a signal's name and an address) says
        // nothing a user can act on.
        abandonRead(result, reader);
        // A fault once the shapes are made lies in a step the model can do
        // without: the file is read again without it.
        if (stage != ReadStage::Transfer || !shapesTransferred || stepsOff == kOptionalStepCount || isSet(cancel)) {
            result.cancelled = isSet(cancel);
            if (!result.cancelled)
                result.error = QStringLiteral("The STEP file is damaged: the geometry kernel failed on an invalid "
                                              "entity while reading its shapes.");
            return;
        }
        faultedIn.push_back(
            inPartFiles && scan.graph.refersToDocuments ? partFilesFaultingOn(path, stepsOff, cancel) : QStringList());
    }
}

} // namespace

StepImportResult readStepFile(
    const QString& path, const std::shared_ptr<std::atomic_bool>& cancel, std::function<void(double)> progress)
{
    StepImportResult result;
    try {
        readInto(result, path, cancel, progress);
    } catch (const Standard_Failure& failure) {
        result.document.Nullify();
        result.freeShapes.Clear();
        result.warnings.clear();
        result.notes.clear();
        const char* message = failure.GetMessageString();
        result.error = message && *message ? QString::fromUtf8(message)
                                           : QStringLiteral("OpenCascade failed while reading the STEP file.");
    } catch (const std::exception& exception) {
        result.document.Nullify();
        result.freeShapes.Clear();
        result.warnings.clear();
        result.notes.clear();
        result.error = QString::fromUtf8(exception.what());
    }
    // On the paths where the indicator never took it, the callback still
    // goes before the caller sees the result.
    progress = nullptr;
    return result;
}

QString stepLengthUnit(QByteArrayView unitName)
{
    const QString name = QString::fromLatin1(unitName).toLower();
    if (name.contains(QLatin1String("inch")))
        return QStringLiteral("in");
    if (name.contains(QLatin1String("centi")))
        return QStringLiteral("cm");
    if (name.contains(QLatin1String("metre")) || name.contains(QLatin1String("meter"))) {
        if (name.contains(QLatin1String("milli")))
            return QStringLiteral("mm");
        // Other scaled metres have no short text here; calling a micrometre or
        // kilometre file "m" would misstate it by a factor of a thousand or
        // more, so they read as the default like any unit not named.
        static const char* const otherPrefixes[]
            = { "kilo", "hecto", "deca", "deka", "deci", "micro", "nano", "pico", "mega", "giga" };
        for (const char* prefix : otherPrefixes) {
            if (name.contains(QLatin1String(prefix)))
                return QStringLiteral("mm");
        }
        return QStringLiteral("m");
    }
    return QStringLiteral("mm");
}

} // namespace velto
