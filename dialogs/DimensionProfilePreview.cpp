/*
 * Paints a fixed sample part with its dimensions, taking the font, line weights, leader spacing,
 * face tint and roughness label from the stored profile. setProfile copies the profile and asks
 * for a repaint; paintEvent later draws the whole picture again from that copy. The block is sized
 * as fractions of the widget, while the dimensions, leader and labels hang off it at fixed pixel
 * distances. Painting runs back to front on one painter whose pen, brush and font carry over
 * between steps, so moving a step can change its colour or hide it.
 */
#include "dialogs/DimensionProfilePreview.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

const QColor kBackground(0x20, 0x28, 0x33);
const QColor kOutline(0x16, 0x1A, 0x20);
const QColor kBlock(0x9A, 0xA1, 0xB5);
const QColor kFaceTint(46, 166, 224, 95);
const QColor kDimension(0xFF, 0xFF, 0x00);

// Replaces a dimension weight of zero or below, which also keeps the divisor in textWeight above
// zero.
constexpr double kDefaultLineWeight = 0.25;
// The preview draws line weights at eight pixels per millimetre: thin enough
// to keep a 0.25 mm line from dominating the small sample, thick enough that
// 0.5 mm reads as twice as heavy.
constexpr double kPreviewPixelsPerWeightMm = 8.0;

int clampedPixelSize(double pixels)
{
    return static_cast<int>(std::clamp(pixels, 12.0, 48.0));
}

QFont::Weight textWeight(double textWeight, double dimensionWeight)
{
    if (textWeight <= 0.0)
        return QFont::Light;
    const double ratio = textWeight / dimensionWeight;
    if (ratio <= 1.05)
        return QFont::Light;
    if (ratio <= 1.4)
        return QFont::Normal;
    return QFont::DemiBold;
}

} // namespace

DimensionProfilePreview::DimensionProfilePreview(QWidget* parent)
    : QWidget(parent)
{
    // At this height the block starts at 88.4, which leaves room for the 52 pixel extension lines
    // and the text box above them.
    setMinimumSize(460, 260);
}

void DimensionProfilePreview::setProfile(const velto::DimensionProfile& profile)
{
    m_profile = profile;
    update();
}

void DimensionProfilePreview::paintEvent(QPaintEvent* /*event*/)
{
    const velto::DimensionStyle& style = m_profile.style;
    const double w = width();
    const double h = height();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(rect(), kBackground);

    const QRectF block(0.22 * w, 0.34 * h, 0.55 * w, 0.34 * h);
    const QPen outlinePen(kOutline, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(outlinePen);
    painter.setBrush(kBlock);
    painter.drawRoundedRect(block, 4.0, 4.0, Qt::AbsoluteSize);

    // The tint has no outline of its own, so the outline pen must be set again before the holes
    // are drawn with it.
    if (m_profile.faceColoringEnabled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kFaceTint);
        painter.drawRect(QRectF(block.left(), block.bottom() - 13.0, 0.36 * block.width(), 13.0));
        painter.setPen(outlinePen);
        painter.setBrush(kBlock);
    }

    // Filling the holes with the background colour makes them look cut through the block.
    painter.setBrush(kBackground);
    const double holeY = block.center().y();
    const QPointF rightHole(block.left() + 0.78 * block.width(), holeY);
    painter.drawEllipse(QPointF(block.left() + 0.22 * block.width(), holeY), 15.0, 15.0);
    painter.drawEllipse(rightHole, 15.0, 15.0);

    // A weight of 0.25 gives a 2 pixel pen; 0.1 would give 0.8 and is raised to 1.
    const double dimensionWeight = style.dimensionLineWeightMm > 0.0 ? style.dimensionLineWeightMm : kDefaultLineWeight;
    const double penWidth = std::max(1.0, kPreviewPixelsPerWeightMm * dimensionWeight);
    painter.setPen(QPen(kDimension, penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);

    QFont font(style.fontFamily.trimmed().isEmpty() ? QStringLiteral("Arial") : style.fontFamily.trimmed());
    font.setPixelSize(clampedPixelSize(style.textHeightPixels));
    font.setWeight(textWeight(style.textLineWeightMm, dimensionWeight));
    painter.setFont(font);

    const double y0 = block.top() - 52.0;
    painter.drawLine(QPointF(block.left(), block.top()), QPointF(block.left(), y0));
    painter.drawLine(QPointF(block.right(), block.top()), QPointF(block.right(), y0));
    painter.drawLine(QPointF(block.left(), y0), QPointF(block.right(), y0));
    painter.drawText(QRectF(block.left(), y0 - 32.0, block.width(), 28.0), Qt::AlignCenter, QStringLiteral("100"));

    const double x0 = block.left() - 64.0;
    const double upperY = block.top() + 28.0;
    const double lowerY = block.bottom() - 8.0;
    painter.drawLine(QPointF(x0, upperY), QPointF(block.left(), upperY));
    painter.drawLine(QPointF(x0, lowerY), QPointF(block.left(), lowerY));
    painter.drawLine(QPointF(x0, upperY), QPointF(x0, lowerY));
    painter.drawText(
        QRectF(x0 - 70.0, holeY - 18.0, 62.0, 34.0), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("23"));

    // The callout is measured in the font it is drawn with, so the landing grows with the text: 4
    // before, 60 of text and 6 after make a landing of 70 pixels.
    const QString callout = QStringLiteral("2 x ") + QChar(0x00D8) + QStringLiteral("9");
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(callout);
    const int lineHeight = metrics.height();
    const double landingY = block.top() - 18.0;
    const double knee = block.right() - 5.0;
    const double before = style.leaderLandingBeforeTextPixels;
    const double after = style.leaderLandingAfterTextPaddingPixels;
    painter.drawLine(QPointF(rightHole.x(), holeY - 14.0), QPointF(knee, landingY));
    painter.drawLine(QPointF(knee, landingY), QPointF(knee + before + textWidth + after, landingY));
    painter.drawText(QRectF(knee + before, landingY - lineHeight + 3.0, textWidth + after, lineHeight),
        Qt::AlignLeft | Qt::AlignBottom, callout);

    // Copying the callout font keeps its family and weight; only the size comes from the roughness
    // setting.
    QFont roughnessFont = font;
    roughnessFont.setPixelSize(clampedPixelSize(m_profile.roughnessTextHeightPixels));
    painter.setFont(roughnessFont);
    const QString roughness = m_profile.roughnessNotation == velto::SurfaceRoughnessNotation::CompanyTriangle
        ? QString(2, QChar(0x25BD))
        : QStringLiteral("Ra 3.2");
    painter.drawText(
        QRectF(block.left(), block.bottom() + 26.0, 140.0, 34.0), Qt::AlignLeft | Qt::AlignVCenter, roughness);
}
