/*
 * Tests accent and density from storage to pixels. The settings feed one process-wide
 * theme::Manager, whose accent is blended into shades that replace template colours in style
 * sheets and tint SVG icons. Because the manager is shared, the ThemeTest fixture reloads it
 * around each test, and tests that need a certain accent or density set it before asking for a
 * sheet, height or icon. The icon name test at the end needs no fixture, as it passes its own
 * colour.
 */
#include "app/theme/ThemeManager.h"
#include "app/theme/ThemeStyleSheets.h"
#include "app/theme/TintedIcon.h"
#include "tests/support/ScopedEnv.h"

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

using velto::test::ScopedEnv;
namespace theme = velto::theme;

namespace {

// The manager is process-wide: every test starts from an empty store.
class ThemeTest : public ::testing::Test {
protected:
    // load() takes accent and density from QSettings again, replacing what the singleton held in
    // memory from earlier work.
    void SetUp() override { theme::Manager::instance().load(); }
    void TearDown() override { theme::Manager::instance().load(); }
};

// The factor is the share of the first colour, and the rest comes from the second. The soft shade
// is 10 percent accent on white and the middle one 55 percent.
TEST_F(ThemeTest, BlendAndShadesOfTheDefaultAccent)
{
    // 47*0.1 + 255*0.9 = 234.2, 111*0.1 + 229.5 = 240.6, 237*0.1 + 229.5 = 253.2
    EXPECT_EQ(theme::accentSoft(QColor("#2f6fed")).name(), "#eaf1fd");
    // 47*0.55 + 255*0.45 = 140.6, 111*0.55 + 114.75 = 175.8, 237*0.55 + 114.75 = 245.1
    EXPECT_EQ(theme::accentMid(QColor("#2f6fed")).name(), "#8db0f5");
    // Halves round away from zero: 0*0.5 + 1*0.5 = 0.5 -> 1; 2*0.5 + 3*0.5 = 2.5 -> 3.
    const QColor half = theme::blend(QColor(0, 2, 254), QColor(1, 3, 255), 0.5);
    // Blue is a half too: 254*0.5 + 255*0.5 = 254.5 -> 255. All three channels therefore land on
    // the second colour.
    EXPECT_EQ(half, QColor(1, 3, 255));
    // Both inputs have alpha 40, yet the result is opaque: blend() mixes only red, green and blue.
    EXPECT_EQ(theme::blend(QColor(10, 20, 30, 40), QColor(10, 20, 30, 40), 0.3).alpha(), 255);
}

TEST_F(ThemeTest, PaletteRewritesEveryTemplateColourIgnoringCase)
{
    // Six template colours in mixed upper and lower case, each under its own letter, so a wrong
    // replacement shows which one failed.
    QString sheet = "a{c:#E9F1FE} b{c:#9cc0f7} c{c:#2A4F93} d{c:#2860d4} e{c:#1f50b8} f{c:#2F6FED}";
    theme::applyAccentPalette(sheet, QColor(58, 160, 122));
    // soft = 58*.1+229.5 = 235.3, 160*.1+229.5 = 245.5, 122*.1+229.5 = 241.7 -> (235, 246, 242)
    // mid = 58*.55+114.75 = 146.65, 160*.55+114.75 = 202.75, 122*.55+114.75 = 181.85 -> (147, 203, 182)
    const QColor accent(58, 160, 122);
    // The three dark template colours become darker(150), darker(115) and darker(130) of the
    // accent, in that order, and the last template colour becomes the accent itself.
    const QString expected = QString("a{c:#ebf6f2} b{c:#93cbb6} c{c:%1} d{c:%2} e{c:%3} f{c:#3aa07a}")
                                 .arg(accent.darker(150).name(), accent.darker(115).name(), accent.darker(130).name());
    EXPECT_EQ(sheet.toStdString(), expected.toStdString());

    // With the default accent the soft and mid template colours still change.
    QString defaults = "x{c:#e9f1fe;d:#9cc0f7;e:#2f6fed}";
    // The template's soft colour #e9f1fe is not exactly the computed blend #eaf1fd, so the default
    // accent is no special case that leaves the sheet alone. Only #2f6fed maps to itself.
    theme::applyAccentPalette(defaults, theme::defaultAccent());
    EXPECT_EQ(defaults.toStdString(), "x{c:#eaf1fd;d:#8db0f5;e:#2f6fed}");
}

TEST_F(ThemeTest, StyleSheetsCarryTheCurrentAccent)
{
    // An accent other than the default is needed here, because with the default #2f6fed would
    // rightly remain in the sheets.
    theme::Manager::instance().setAccent(QColor(122, 90, 224));
    for (const QString& sheet : { theme::applicationStyleSheet(), theme::menuStyleSheet() }) {
        EXPECT_FALSE(sheet.contains("#e9f1fe", Qt::CaseInsensitive));
        EXPECT_FALSE(sheet.contains("#2f6fed", Qt::CaseInsensitive));
        EXPECT_TRUE(sheet.contains(theme::accentSoft(QColor(122, 90, 224)).name()));
    }
    // (122, 90, 224) in hexadecimal. The plain accent is required of the application sheet only,
    // the soft shade of both sheets.
    EXPECT_TRUE(theme::applicationStyleSheet().contains("#7a5ae0"));
}

TEST_F(ThemeTest, LoadReadsStoredValuesWithDefaults)
{
    // An invalid QVariant means that the key is not written at all, which differs from storing an
    // empty string. Both end in the default accent.
    struct Case {
        const char* name;
        QVariant accent;
        QVariant density;
        QString expectedAccent;
        int expectedDensity;
    };
    const Case cases[] = {
        { "nothing stored", {}, {}, "#2f6fed", 0 },
        { "named colour and compact", "darkorange", "compact", "#ff8c00", 1 },
        { "capital Compact is comfortable", "#3aa07a", "Compact", "#3aa07a", 0 },
        { "empty accent keeps the default", "", "comfortable", "#2f6fed", 0 },
        { "no colour name", "notacolour", "dense", "#2f6fed", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSettings settings;
        // Clearing first keeps a value stored by the previous row from answering for a key this
        // row leaves out.
        settings.clear();
        if (c.accent.isValid())
            settings.setValue("appearance/accent", c.accent);
        if (c.density.isValid())
            settings.setValue("appearance/density", c.density);
        // Pending changes are written out before the manager reads the settings.
        settings.sync();
        QSignalSpy changed(&theme::Manager::instance(), &theme::Manager::changed);
        theme::Manager::instance().load();
        EXPECT_EQ(theme::Manager::instance().accent().name().toStdString(), c.expectedAccent.toStdString());
        EXPECT_EQ(theme::Manager::instance().density(), c.expectedDensity);
        // Loading stays silent even when it changes the values, as in the darkorange row, so code
        // that calls load() cannot count on changed() to refresh the display.
        EXPECT_EQ(changed.count(), 0);
    }
}

TEST_F(ThemeTest, SettersStoreAndAnnounceOnlyRealChanges)
{
    theme::Manager& manager = theme::Manager::instance();
    QSignalSpy changed(&manager, &theme::Manager::changed);

    // Neither the accent already in use nor an invalid colour counts as a change.
    manager.setAccent(QColor("#2f6fed"));
    manager.setAccent(QColor());
    manager.setDensity(0);
    manager.setDensity(7); // not compact: the current comfortable density
    EXPECT_EQ(changed.count(), 0);
    // An ignored call must not write either, or the default would become a stored choice.
    EXPECT_FALSE(QSettings().contains("appearance/accent"));
    EXPECT_FALSE(QSettings().contains("appearance/density"));

    manager.setAccent(QColor(210, 105, 30));
    manager.setDensity(1);
    // One signal for each setter that changed something.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(QSettings().value("appearance/accent").toString(), "#d2691e");
    EXPECT_EQ(QSettings().value("appearance/density").toString(), "compact");

    // Going back to comfortable stores the word rather than removing the key.
    manager.setDensity(0);
    EXPECT_EQ(QSettings().value("appearance/density").toString(), "comfortable");
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(ThemeTest, RibbonButtonHeightByDensityAndLanguage)
{
    struct Case {
        const char* language;
        int density;
        int height;
    };
    // Compact takes 6 off the height and Japanese adds 4: 46 - 6 + 4 = 44. The language is matched
    // without regard to case, outer spaces or a region suffix, but "jax" shows that merely
    // beginning with "ja" is not enough.
    const Case cases[] = { { "en", 0, 46 }, { "en", 1, 40 }, { " JA-JP ", 0, 50 }, { "ja", 1, 44 }, { "jax", 0, 46 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " density " + std::to_string(c.density));
        // The variable has to be in place before ribbonButtonHeight() is called below.
        ScopedEnv env("VELTO_UI_LANGUAGE", QByteArray(c.language));
        theme::Manager::instance().setDensity(c.density);
        EXPECT_EQ(theme::ribbonButtonHeight(), c.height);
    }
}

// Samples one pixel that the drawing covers completely, so the colour read is the tint itself and
// not an edge softened by antialiasing.
QColor opaqueCentre(const QIcon& icon, QIcon::Mode mode, QIcon::State state)
{
    // The "close" icon is a cross: its centre pixel is fully covered.
    const QImage image = icon.pixmap(QSize(64, 64), mode, state).toImage();
    return image.pixelColor(32, 32);
}

TEST_F(ThemeTest, TintedIconColoursPerModeAndState)
{
    // Set before the icon is made, as the colours of the On state derive from the accent.
    theme::Manager::instance().setAccent(QColor(58, 160, 122));
    const QIcon plain = theme::tintedIcon(":/icons/close.svg");
    // Without a tint the Off state uses fixed greys for normal, hovered and disabled. On uses the
    // accent, darkened by 150 when hovered.
    EXPECT_EQ(opaqueCentre(plain, QIcon::Normal, QIcon::Off).name(), "#49515f");
    EXPECT_EQ(opaqueCentre(plain, QIcon::Active, QIcon::Off).name(), "#1e2530");
    EXPECT_EQ(opaqueCentre(plain, QIcon::Disabled, QIcon::Off).name(), "#c2c8d1");
    EXPECT_EQ(opaqueCentre(plain, QIcon::Normal, QIcon::On).name(), "#3aa07a");
    EXPECT_EQ(opaqueCentre(plain, QIcon::Active, QIcon::On).name(), QColor(58, 160, 122).darker(150).name());

    const QColor tint(21, 58, 114);
    const QIcon tinted = theme::tintedIcon(":/icons/close.svg", tint);
    EXPECT_EQ(opaqueCentre(tinted, QIcon::Normal, QIcon::Off).name(), "#153a72");
    // A hovered tinted icon darkens by 115, less than the 150 of a hovered icon in the On state.
    EXPECT_EQ(opaqueCentre(tinted, QIcon::Active, QIcon::Off).name(), tint.darker(115).name());

    // Coverage is kept: a corner of the cross's box stays transparent.
    const QImage image = theme::renderTintedSvg(":/icons/close.svg", 64, Qt::red).toImage();
    EXPECT_EQ(image.pixelColor(32, 32), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(32, 2).alpha(), 0);
    // An unreadable SVG gives a transparent pixmap of the asked size.
    const QImage missing = theme::renderTintedSvg(":/icons/no-such-icon.svg", 20, Qt::red).toImage();
    // The size is kept, so a caller cannot tell a failed load by it and must look at the pixels.
    EXPECT_EQ(missing.size(), QSize(20, 20));
    EXPECT_EQ(missing.pixelColor(10, 10).alpha(), 0);
}

} // namespace

namespace {

// Every icon the window's chrome and ribbon name is an embedded, readable SVG.
TEST(AppIcons, EveryNamedIconIsAReadableSvg)
{
    // Base names without folder or suffix; the loop below builds the resource path from them.
    const char* const names[] = { // chrome
        "open", "save", "undo", "redo", "help", "chat", "assemblyPanel", "chevron", "chevron-down", "chevron-up",
        "check", "asm", "part", "close", "undock", "top", "front", "bottom", "right", "left", "back", "axo",
        // ribbon
        "autoDim", "smart", "dimHoles", "blend", "dimsPanel", "ordinate", "autoArrange", "distance", "centerDist",
        "radius", "diameter", "angle", "note", "rough", "exportJson", "exportCsv", "editPos", "editText", "resetPos",
        "clear", "dimensions", "holedims", "centerlines", "d-validate", "edges", "v-components", "v-showall",
        "v-hideall", "q-coarse", "q-normal", "q-fine", "q-veryfine", "edgeLength", "coordinate", "area", "volume",
        "bbox", "validate", "holeTable", "select", "line", "circle", "trim", "linestyle", "text", "2d-frame-use",
        "2d-move-view", "2d-reset-layout", "v-export-pdf", "v-export-dxf", "tb-values", "2d-frame-folder",
        "2d-frame-reload", "2d-frame-unlock", "2d-frame-reset", "tb-layout", "tb-choose", "tb-edit-tmpl",
        "tb-add-field", "tb-del-field", "tb-save-tmpl"
    };
    for (const char* name : names) {
        const QImage image
            = theme::renderTintedSvg(QString(":/icons/%1.svg").arg(QLatin1String(name)), 24, Qt::black).toImage();
        // Counts pixels with any coverage at all. A missing or unreadable file renders fully
        // transparent and gives 0, so this catches it as well as a blank drawing.
        int painted = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                painted += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
        }
        // More than 20 of the 24*24 = 576 pixels must be painted, low enough for thin line
        // drawings.
        EXPECT_GT(painted, 20) << name;
    }
}

} // namespace
