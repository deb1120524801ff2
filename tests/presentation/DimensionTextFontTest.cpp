// The font that dimension texts are measured and painted with, as the tests
// see the machine: only the fonts the set-up installs (tests/support/fonts.conf),
// so that text widths, and the label boxes and placements made from them,
// are the same on every machine set up by the README.
#include "core/DimensionStyle.h"
#include "presentation/PresentationRules.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {

// The default family, "Arial", is Liberation Sans, which has Arial's advance
// widths: at 32 pixels a digit is 1139/2048 em = 17.797 px, "R" 1479/2048 em
// = 23.109 px and "." 569/2048 em = 8.891 px, so "R38.8" is 85.391 px wide
// (DejaVu Sans, the fallback without it, makes it some 93 px).
TEST(DimensionTextFont, TheDefaultArialIsLiberationSansWithArialsWidths)
{
    QFont font(QString::fromUtf8(velto::dimensionFontFamily(velto::DimensionStyle())));
    font.setPixelSize(32);
    EXPECT_EQ(QFontInfo(font).family().toStdString(), "Liberation Sans")
        << "scripts/setup.sh installs fonts-liberation";
    EXPECT_NEAR(QFontMetricsF(font).horizontalAdvance(QStringLiteral("R38.8")), 85.391, 0.75);
}

// Whatever else the machine has, the tests see the families of the set-up's
// font packages, the Japanese interface's among them, and no others.
TEST(DimensionTextFont, TestsSeeOnlyTheFontsTheSetUpInstalls)
{
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains(QStringLiteral("DejaVu Sans")));
    EXPECT_TRUE(families.contains(QStringLiteral("Liberation Sans")));
    EXPECT_TRUE(families.contains(QStringLiteral("IPAGothic")));
    // Besides the generic families Qt names itself.
    const QStringList generic = { QStringLiteral("Sans Serif"), QStringLiteral("Serif"), QStringLiteral("Monospace") };
    for (const QString& family : families)
        EXPECT_TRUE(family.startsWith(QLatin1String("DejaVu")) || family.startsWith(QLatin1String("Liberation"))
            || family.startsWith(QLatin1String("IPA")) || generic.contains(family))
            << family.toStdString();
}

} // namespace
