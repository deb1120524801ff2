#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velto {

class DxfGroupWriter;

struct DxfVector {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// A line type: dashes positive, gaps negative, in drawing units.
struct DxfLinetype {
    QString name;
    QString description;
    std::vector<double> pattern;
};

struct DxfLayer {
    QString name;
    int colorIndex = 7;
    int lineweight = 25; // hundredths of a millimetre (DXF group 370)
    QString linetype = QStringLiteral("CONTINUOUS");
};

struct DxfTextStyle {
    QString name = QStringLiteral("Standard");
    QString font = QStringLiteral("txt");
    double fixedHeight = 0.0; // 0: the height varies per text
};

// The sizes of the dimension style "Standard". The file's dimensions are
// plain entities; the style only tells a CAD user the sizes.
struct DxfDimensionStyle {
    double textHeight = 2.5;
    double arrowSize = 2.5;
    double extensionLineOffset = 0.625;
    double extensionLineExtension = 1.25;
    double dimensionLineGap = 0.625;
    int decimals = 2;
    int colorIndex = 2; // dimension line, extension lines and text
};

// The "*Active" viewport: an A4 landscape window on the drawing's origin.
struct DxfActiveViewport {
    double centerX = 0.651828;
    double centerY = -0.16;
    double viewHeight = 210.0;
    double aspectRatio = 297.0 / 210.0;
};

// Everything the tables and header of one file say, fixed before the first
// entity is written.
struct DxfDocumentSpec {
    std::vector<std::pair<QString, int>> headerInts; // extra header variables, group 70
    std::vector<DxfLinetype> linetypes; // BYBLOCK, BYLAYER and CONTINUOUS are always written
    std::vector<DxfLayer> layers; // layer "0" is always written first
    DxfTextStyle textStyle;
    std::optional<DxfDimensionStyle> dimensionStyle;
    std::optional<DxfActiveViewport> activeViewport;
};

// MTEXT attachment points (group 71).
enum class DxfAttachment : int {
    TopLeft = 1,
    TopCenter = 2,
    TopRight = 3,
    MiddleLeft = 4,
    MiddleCenter = 5,
    MiddleRight = 6,
    BottomLeft = 7,
    BottomCenter = 8,
    BottomRight = 9,
};

struct DxfMText {
    DxfVector position;
    double height = 2.5;
    QString text; // plain text; escaped on writing
    DxfAttachment attachment = DxfAttachment::TopLeft;
    double rotationDeg = 0.0;
    QString style = QStringLiteral("Standard");
    std::optional<int> lineweight; // by layer when unset
    double lineSpacingFactor = 1.0;
};

// A DXF R2000 (AC1015) ASCII file built in memory: header, tables, model
// and paper space blocks, entities in model space and a root dictionary.
// Group output, handles and number formats are dxflib's writer's; the file
// only reaches the disk through the caller (see writeFileAtomically).
// Entities with a non-finite coordinate or size are left out.
class DxfOutput {
public:
    explicit DxfOutput(const DxfDocumentSpec& spec);
    ~DxfOutput();
    DxfOutput(const DxfOutput&) = delete;
    DxfOutput& operator=(const DxfOutput&) = delete;

    void line(const DxfVector& start, const DxfVector& end, const QString& layer,
        std::optional<int> lineweight = std::nullopt);
    // A circle in the plane through `centre` with the given normal; circles
    // off the XY plane are written in their own object coordinate system.
    void circle(const DxfVector& centre, double radius, const QString& layer, const DxfVector& normal = { 0, 0, 1 },
        std::optional<int> lineweight = std::nullopt);
    // An arc from `start` to `end` counter-clockwise about `normal` (both
    // points on the circle), in its own object coordinate system.
    void arc(const DxfVector& centre, double radius, const DxfVector& start, const DxfVector& end, const QString& layer,
        const DxfVector& normal = { 0, 0, 1 }, std::optional<int> lineweight = std::nullopt);
    // An arc in the XY plane counter-clockwise from `startDeg` to `endDeg`
    // (degrees from +X), for arcs whose ends lie too close together to tell
    // the angles from the points.
    void arcInPlane(const DxfVector& centre, double radius, double startDeg, double endDeg, const QString& layer);
    // An ellipse in the XY plane: `majorAxis` runs from the centre to one
    // end of the long axis, `ratio` is the short axis over the long one (0
    // to 1; other ratios are left out), and the ellipse runs
    // counter-clockwise from `startParam` to `endParam`, radians of its own
    // parameter from the long axis (0 and 2 pi for a whole one).
    void ellipseInPlane(const DxfVector& centre, const DxfVector& majorAxis, double ratio, double startParam,
        double endParam, const QString& layer);
    void mtext(const DxfMText& text, const QString& layer);

    int entityCount() const { return m_entityCount; }
    // The complete file; the output takes no further entities. The header
    // carries $EXTMIN and $EXTMAX, the box of every entity written (a text
    // counts by its insertion point), when there is one.
    QByteArray finish();

private:
    void beginEntity(const char* type, const QString& layer, std::optional<int> lineweight);
    void extend(const DxfVector& p);
    void extendBall(const DxfVector& centre, double radius);
    void extendPlanarArc(const DxfVector& centre, double radius, double startDeg, double endDeg);
    void extendPlanarEllipse(
        const DxfVector& centre, const DxfVector& majorAxis, double ratio, double startParam, double endParam);

    bool m_hasExtents = false;
    DxfVector m_extentMin;
    DxfVector m_extentMax;

    DxfDocumentSpec m_spec;
    std::string m_body;
    std::unique_ptr<DxfGroupWriter> m_writer;
    unsigned long m_modelSpaceRecord = 0;
    int m_entityCount = 0;
    bool m_finished = false;
};

// The arbitrary-axis rule of DXF: the x axis of the object coordinate system
// whose z axis is `normal` (unit length expected).
DxfVector dxfOcsXAxis(const DxfVector& normal);

// Writes `content` to `path` by the export road (writeExportFile: a name
// ending in .dxf, a regular file or a link in its place, replaced only when
// the new file is complete). Messages: the refusal of a name or of what
// stands in its place, "Export folder does not exist: %1", "Export target is
// a folder: %1", "Existing file %1 is not writable", `writeFailedMessage`
// when the data cannot be written, "Could not move DXF file to: %1"-like
// `replaceFailedMessage` when the target cannot be replaced.
bool writeFileAtomically(const QString& path, const QByteArray& content, const QString& writeFailedMessage,
    const QString& replaceFailedMessage, QString* error);

} // namespace velto
