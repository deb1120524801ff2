#include "dialogs/DimensionProfilePreview.h"
#include "tests/support/TestEnvironment.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

using velto::DimensionProfile;

namespace {

// The widget at 500 x 260: the block spans x 110..385 and y 88.4..176.8, the
// horizontal dimension line lies at y 36.4 and the vertical one at x 46.
constexpr int kWidth = 500;
constexpr int kHeight = 260;

QImage render(const DimensionProfile& profile)
{
    DimensionProfilePreview preview;
    preview.resize(kWidth, kHeight);
    preview.setProfile(profile);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    preview.render(&image);
    return image;
}

// How much of a pixel the yellow pen covers, from its blue-free red channel:
// 0 on the #202833 background, 1 on full yellow.
double yellowCoverage(QRgb pixel)
{
    if (qBlue(pixel) > 0x40)
        return 0.0;
    return std::clamp((qRed(pixel) - 0x20) / double(0xFF - 0x20), 0.0, 1.0);
}

// The pen's width across the horizontal dimension line, away from its text.
double horizontalLineWidth(const QImage& image)
{
    double sum = 0.0;
    for (int y = 24; y < 50; ++y)
        sum += yellowCoverage(image.pixel(140, y));
    return sum;
}

// Rows from the first to the last holding yellow ink in the box of the "23"
// text, left of the vertical dimension: the height of its digits.
int digitInkHeight(const QImage& image)
{
    int first = -1;
    int last = -1;
    for (int y = 100; y < 160; ++y) {
        for (int x = 0; x < 40; ++x) {
            if (yellowCoverage(image.pixel(x, y)) > 0.5) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

DimensionProfile withDimensionWeight(double weight)
{
    DimensionProfile profile;
    profile.style.dimensionLineWeightMm = weight;
    return profile;
}

DimensionProfile withTextPixels(double pixels)
{
    DimensionProfile profile;
    profile.style.textHeightPixels = pixels;
    return profile;
}

} // namespace

TEST(DimensionProfilePreview, DimensionPenIsEightPixelsPerMillimetreAndAtLeastOne)
{
    const struct {
        double weight;
        double pixels;
    } cases[] = { { 0.25, 2.0 }, { 0.1, 1.0 }, { 0.5, 4.0 }, { 0.0, 2.0 } };
    for (const auto& c : cases) {
        const QImage image = render(withDimensionWeight(c.weight));
        EXPECT_NEAR(horizontalLineWidth(image), c.pixels, 0.3) << c.weight;
        // Yellow, not a blend with the background, where the pen covers a
        // whole pixel row (from 2 px on).
        if (c.pixels >= 2.0)
            EXPECT_EQ(image.pixel(140, 36), qRgb(0xFF, 0xFF, 0x00)) << c.weight;
    }
}

TEST(DimensionProfilePreview, TextHeightIsClampedTo12Through48Pixels)
{
    const int at8 = digitInkHeight(render(withTextPixels(8)));
    const int at12 = digitInkHeight(render(withTextPixels(12)));
    const int at24 = digitInkHeight(render(withTextPixels(24)));
    const int at48 = digitInkHeight(render(withTextPixels(48)));
    const int at64 = digitInkHeight(render(withTextPixels(64)));
    EXPECT_EQ(at8, at12);
    EXPECT_EQ(at64, at48);
    // Digits stand about seven tenths of the pixel size.
    EXPECT_GE(at12, 7);
    EXPECT_LE(at12, 11);
    EXPECT_GT(at24, at12 + 4);
    EXPECT_GT(at48, at24 + 8);
}

TEST(DimensionProfilePreview, FaceTintShowsOnlyWithFaceColouring)
{
    DimensionProfile profile;
    // Inside the strip (x 110..209, y 163.8..176.8) and beside it, below the holes.
    const QPoint inStrip(150, 170);
    const QPoint besideStrip(300, 170);
    profile.faceColoringEnabled = true;
    const QImage tinted = render(profile);
    profile.faceColoringEnabled = false;
    const QImage plain = render(profile);
    EXPECT_EQ(plain.pixel(inStrip), qRgb(0x9A, 0xA1, 0xB5));
    EXPECT_EQ(tinted.pixel(besideStrip), qRgb(0x9A, 0xA1, 0xB5));
    // #2EA6E0 at 95/255 over #9AA1B5: bluer and less red than the block.
    const QColor tint(tinted.pixel(inStrip));
    EXPECT_LT(tint.red(), 0x9A - 20);
    EXPECT_GT(tint.blue(), 0xB5 + 5);
}

TEST(DimensionProfilePreview, RoughnessLabelFollowsTheNotation)
{
    DimensionProfile profile;
    const QImage ra = render(profile);
    profile.roughnessNotation = velto::SurfaceRoughnessNotation::CompanyTriangle;
    const QImage triangles = render(profile);
    // The label box spans x 110..250 and y 202.8..236.8.
    int differing = 0;
    for (int y = 203; y < 237; ++y) {
        for (int x = 110; x < 250; ++x)
            differing += ra.pixel(x, y) != triangles.pixel(x, y);
    }
    EXPECT_GT(differing, 50);
    if (!qEnvironmentVariableIsEmpty("VELTO_DIALOG_SHOTS")) {
        ra.save(qEnvironmentVariable("VELTO_DIALOG_SHOTS") + QStringLiteral("/preview-ra.png"));
        triangles.save(qEnvironmentVariable("VELTO_DIALOG_SHOTS") + QStringLiteral("/preview-triangles.png"));
    }
}
