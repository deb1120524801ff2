/*
 * Edits a dimension profile on tabbed pages and draws it in a preview. The constructor fills the
 * controls from the given profile and only then connects their signals. From there on each change
 * runs updatePreview(), which has currentProfile() build a profile from the controls and passes it
 * to the preview. restoreDefaults() fills the same controls again through loadControls(). A new
 * field therefore needs a control in the constructor, a line in loadControls() and a line in
 * currentProfile(), or it is lost on one of these paths.
 */
#include "dialogs/DimensionProfileDialog.h"

#include "core/DimensionStylePresets.h"
#include "dialogs/DimensionProfilePreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

using velto::DimensionProfile;
using velto::DimensionUnit;

namespace {

// These two stand in for a blank profile name and a blank font when currentProfile() reads the
// controls.
const QString kDefaultProfileName = QStringLiteral("Default");
const QString kDefaultFont = QStringLiteral("Arial");

// comboUnit() accepts numbers from the first to the last of these, so a unit outside them in the
// enumeration would be refused.
constexpr int kFirstUnit = static_cast<int>(DimensionUnit::Millimetre);
constexpr int kLastUnit = static_cast<int>(DimensionUnit::Radian);

// Serves the three precision fields. The range is set before the value, so a stored 12 shows, and
// is read back, as 8.
QSpinBox* makeIntegerSpinBox(QWidget* parent, int value)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(0, 8);
    spin->setValue(value);
    return spin;
}

QLabel* makeNote(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Without wrapping, the long notes would set the width of their page.
    label->setWordWrap(true);
    return label;
}

// Data that is not in the list selects the first entry, so a filled combo is never left without a
// selection.
void selectByData(QComboBox* combo, const QVariant& data)
{
    const int index = combo->findData(data);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

} // namespace

DimensionProfileDialog::DimensionProfileDialog(const DimensionProfile& profile, QWidget* parent)
    : QDialog(parent)
    , m_opened(profile)
{
    setWindowTitle(tr("Dimension Profile"));
    setMinimumWidth(760);
    const velto::DimensionStyle& style = profile.style;

    auto* layout = new QVBoxLayout(this);
    auto* nameForm = new QFormLayout;
    m_name = new QLineEdit(profile.name, this);
    nameForm->addRow(tr("Profile:"), m_name);
    layout->addLayout(nameForm);

    auto* tabs = new QTabWidget(this);
    layout->addWidget(tabs);

    auto* unitsPage = new QWidget(tabs);
    auto* unitsForm = new QFormLayout(unitsPage);
    // The controls are created with their values while nothing is connected yet, so filling them
    // starts no preview update.
    m_lengthUnit = makeUnitCombo(unitsPage, style.lengthUnit, UnitQuantity::Length);
    m_angleUnit = makeUnitCombo(unitsPage, style.angleUnit, UnitQuantity::Angle);
    m_precision = makeIntegerSpinBox(unitsPage, style.precision);
    m_leadingZero = new QCheckBox(tr("Leading zero"), unitsPage);
    m_trailingZeros = new QCheckBox(tr("Trailing zeros"), unitsPage);
    m_showUnitSuffix = new QCheckBox(tr("Show unit suffix"), unitsPage);
    m_dualDimensions = new QCheckBox(tr("Dual dimensions"), unitsPage);
    m_dualUnit = makeUnitCombo(unitsPage, style.dualUnit, UnitQuantity::Length);
    m_dualPrecision = makeIntegerSpinBox(unitsPage, style.dualPrecision);
    m_leadingZero->setChecked(style.leadingZero);
    m_trailingZeros->setChecked(style.trailingZeros);
    m_showUnitSuffix->setChecked(style.showUnitSuffix);
    m_dualDimensions->setChecked(style.dualDimensions);
    unitsForm->addRow(tr("Length unit:"), m_lengthUnit);
    unitsForm->addRow(tr("Angle unit:"), m_angleUnit);
    unitsForm->addRow(tr("Precision:"), m_precision);
    // The empty label puts the check box in the field column, in line with the controls above it.
    unitsForm->addRow(QString(), m_leadingZero);
    unitsForm->addRow(QString(), m_trailingZeros);
    unitsForm->addRow(QString(), m_showUnitSuffix);
    unitsForm->addRow(QString(), m_dualDimensions);
    unitsForm->addRow(tr("Dual unit:"), m_dualUnit);
    unitsForm->addRow(tr("Dual precision:"), m_dualPrecision);
    // A single ampersand in a tab label marks a shortcut key; the doubled one shows as one
    // ampersand.
    tabs->addTab(unitsPage, tr("Units && Format"));

    auto* geometryPage = new QWidget(tabs);
    auto* geometryForm = new QFormLayout(geometryPage);
    // The first two distances must stay at 0.1 or more and the extension size at 1 or more, while
    // the overshoot and both leader lengths may be 0.
    m_firstLineOffset = makeDoubleSpinBox(geometryPage, style.firstLineOffset, 0.1, 1000.0, 2);
    m_lineSpacing = makeDoubleSpinBox(geometryPage, style.lineSpacing, 0.1, 1000.0, 2);
    m_extensionSize = makeDoubleSpinBox(geometryPage, style.extensionSizePixels, 1.0, 160.0, 2);
    m_progressiveOvershoot = makeDoubleSpinBox(geometryPage, style.progressiveOvershootPixels, 0.0, 160.0, 2);
    m_leaderBefore = makeDoubleSpinBox(geometryPage, style.leaderLandingBeforeTextPixels, 0.0, 320.0, 2);
    m_leaderAfter = makeDoubleSpinBox(geometryPage, style.leaderLandingAfterTextPaddingPixels, 0.0, 320.0, 2);
    geometryForm->addRow(tr("First line offset:"), m_firstLineOffset);
    geometryForm->addRow(tr("Baseline spacing:"), m_lineSpacing);
    geometryForm->addRow(tr("Extension size (3D, px):"), m_extensionSize);
    geometryForm->addRow(tr("Progressive overshoot:"), m_progressiveOvershoot);
    geometryForm->addRow(tr("Leader before text:"), m_leaderBefore);
    geometryForm->addRow(tr("Leader after text:"), m_leaderAfter);
    tabs->addTab(geometryPage, tr("Geometry"));

    auto* textPage = new QWidget(tabs);
    auto* textForm = new QFormLayout(textPage);
    m_fontFamily = new QLineEdit(style.fontFamily, textPage);
    m_textHeightPreset = new QComboBox(textPage);
    // The height is kept as item data, and the code compares and applies that number; the label is
    // for display only.
    for (double height : velto::standardTextHeights())
        m_textHeightPreset->addItem(tr("%1 mm").arg(height, 0, 'g', 3), height);
    // Custom has to stay the last entry, because selectTextHeightPreset() falls back to the last
    // one. Its -1 is no height, so choosing it leaves the text height as it is.
    m_textHeightPreset->addItem(tr("Custom"), -1.0);
    m_textHeight = makeDoubleSpinBox(textPage, style.textHeightMm, 0.5, 50.0, 2);
    m_toleranceTextHeight = makeDoubleSpinBox(textPage, style.toleranceTextHeightMm, 0.5, 50.0, 2);
    m_arrowSize = makeDoubleSpinBox(textPage, style.arrowSizeMm, 0.1, 50.0, 2);
    m_textWeight = makeDoubleSpinBox(textPage, style.textLineWeightMm, 0.01, 2.0, 2);
    m_dimensionWeight = makeDoubleSpinBox(textPage, style.dimensionLineWeightMm, 0.01, 2.0, 2);
    m_visibleWeight = makeDoubleSpinBox(textPage, style.visibleLineWeightMm, 0.01, 2.0, 2);
    m_hiddenWeight = makeDoubleSpinBox(textPage, style.hiddenLineWeightMm, 0.01, 2.0, 2);
    m_dxfExtensionOffset = makeDoubleSpinBox(textPage, style.dxfExtensionLineOffset, 0.0, 1000.0, 2);
    m_dxfExtensionExtension = makeDoubleSpinBox(textPage, style.dxfExtensionLineExtension, 0.0, 1000.0, 2);
    m_dxfDimensionGap = makeDoubleSpinBox(textPage, style.dxfDimensionLineGap, 0.0, 1000.0, 2);
    textForm->addRow(tr("Font family:"), m_fontFamily);
    textForm->addRow(tr("JIS height:"), m_textHeightPreset);
    textForm->addRow(tr("Text height (mm):"), m_textHeight);
    textForm->addRow(tr("Tolerance text height (mm):"), m_toleranceTextHeight);
    textForm->addRow(tr("Arrow size (mm):"), m_arrowSize);
    textForm->addRow(tr("Text line weight (mm):"), m_textWeight);
    textForm->addRow(tr("Dimension line weight (mm):"), m_dimensionWeight);
    textForm->addRow(tr("Solid line weight (mm):"), m_visibleWeight);
    textForm->addRow(tr("Hidden line weight (mm):"), m_hiddenWeight);
    textForm->addRow(QString(),
        makeNote(tr("Printed sizes on paper (JIS Z 8317 lettering height). Shared by the 2D drawing, DXF export and "
                    "the 3D view so every scale matches."),
            textPage));
    textForm->addRow(tr("DXF extension offset:"), m_dxfExtensionOffset);
    textForm->addRow(tr("DXF extension extension:"), m_dxfExtensionExtension);
    textForm->addRow(tr("DXF dimension gap:"), m_dxfDimensionGap);
    tabs->addTab(textPage, tr("Text && Size"));

    auto* holesPage = new QWidget(tabs);
    auto* holesForm = new QFormLayout(holesPage);
    m_holePositionStyle = new QComboBox(holesPage);
    // The item data holds the style's name, which currentProfile() reads back. The order counts
    // too: the selection here and in loadControls() takes index 0 for point distance and 1 for
    // progressive.
    m_holePositionStyle->addItem(
        tr("Normal X/Y dimensions"), velto::holePositionStyleName(velto::HolePositionStyle::PointDistance));
    m_holePositionStyle->addItem(
        tr("Progressive / ordinate dimensions"), velto::holePositionStyleName(velto::HolePositionStyle::Progressive));
    m_holePositionStyle->setCurrentIndex(profile.holePositionStyle == velto::HolePositionStyle::Progressive ? 1 : 0);
    holesForm->addRow(tr("Hole position style:"), m_holePositionStyle);
    // The character U+00D8 and a 9 fill the placeholder, so the example in the note reads "2-Ø9".
    holesForm->addRow(QString(),
        makeNote(tr("Hole size callouts use the diameter leader with a horizontal landing under the text. The count "
                    "format is \"2-%1\".")
                     .arg(QString(QChar(0x00D8)) + QStringLiteral("9")),
            holesPage));
    tabs->addTab(holesPage, tr("Holes"));

    auto* roughnessPage = new QWidget(tabs);
    auto* roughnessForm = new QFormLayout(roughnessPage);
    m_notation = new QComboBox(roughnessPage);
    // The order matters as for the hole styles: index 0 is Ra and 1 the triangles, both here and
    // in loadControls().
    m_notation->addItem(tr("Ra"), velto::surfaceRoughnessNotationName(velto::SurfaceRoughnessNotation::Ra));
    m_notation->addItem(
        tr("Company triangles"), velto::surfaceRoughnessNotationName(velto::SurfaceRoughnessNotation::CompanyTriangle));
    m_notation->setCurrentIndex(profile.roughnessNotation == velto::SurfaceRoughnessNotation::CompanyTriangle ? 1 : 0);
    m_raPrecision = makeIntegerSpinBox(roughnessPage, profile.raPrecision);
    m_faceColoring = new QCheckBox(tr("Color faces with surface roughness"), roughnessPage);
    m_faceColoring->setToolTip(tr("Turn this off to keep roughness annotations without tinting the measured faces."));
    m_faceColoring->setChecked(profile.faceColoringEnabled);
    m_roughnessTextHeight = makeDoubleSpinBox(roughnessPage, profile.roughnessTextHeightPixels, 1.0, 160.0, 2);
    m_roughnessArrowSize = makeDoubleSpinBox(roughnessPage, profile.roughnessArrowSizePixels, 1.0, 160.0, 2);
    m_roughnessLanding = makeDoubleSpinBox(roughnessPage, profile.roughnessLeaderLandingPixels, 0.0, 320.0, 2);
    roughnessForm->addRow(tr("Default notation:"), m_notation);
    roughnessForm->addRow(tr("Ra precision:"), m_raPrecision);
    roughnessForm->addRow(tr("Face coloring:"), m_faceColoring);
    roughnessForm->addRow(tr("Text height:"), m_roughnessTextHeight);
    roughnessForm->addRow(tr("Arrow size:"), m_roughnessArrowSize);
    roughnessForm->addRow(tr("Leader landing:"), m_roughnessLanding);
    tabs->addTab(roughnessPage, tr("Surface Roughness"));

    auto* previewPage = new QWidget(tabs);
    auto* previewLayout = new QVBoxLayout(previewPage);
    m_preview = new DimensionProfilePreview(previewPage);
    m_preview->setMinimumSize(460, 260);
    previewLayout->addWidget(m_preview);
    tabs->addTab(previewPage, tr("Preview"));

    // This choice is not part of the profile. It starts checked whenever a dialog is created, and
    // restoring the defaults leaves it alone.
    m_applyToExisting = new QCheckBox(tr("Apply to existing dimensions that do not have custom overrides"), this);
    m_applyToExisting->setChecked(true);
    layout->addWidget(m_applyToExisting);

    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply | QDialogButtonBox::RestoreDefaults,
        this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    buttons->button(QDialogButtonBox::Apply)->setText(tr("Apply"));
    buttons->button(QDialogButtonBox::RestoreDefaults)->setText(tr("Restore Defaults"));
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The button box emits accepted or rejected only for buttons with those roles. Apply and
    // Restore Defaults have neither, so each is connected by itself; both leave the dialog open.
    connect(
        buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &DimensionProfileDialog::updatePreview);
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
        &DimensionProfileDialog::restoreDefaults);

    // The signal activated comes only from a choice made by the user, not from setCurrentIndex().
    // So selectTextHeightPreset() can move this combo without a height being written back over the
    // one just typed.
    connect(m_textHeightPreset, &QComboBox::activated, this, [this](int index) {
        const double height = m_textHeightPreset->itemData(index).toDouble();
        if (height > 0.0)
            m_textHeight->setValue(height);
    });
    // This is the opposite direction: a typed height selects its preset, or Custom if there is
    // none.
    connect(m_textHeight, &QDoubleSpinBox::valueChanged, this, &DimensionProfileDialog::selectTextHeightPreset);
    // Has to come after all pages are built, since it finds the controls by searching the existing
    // children.
    wirePreviewUpdates();

    // The text height got its value before it was connected, so the preset and the first preview
    // are brought up to date by hand. The height is read from the spin box and is thus already
    // within its range.
    selectTextHeightPreset(m_textHeight->value());
    updatePreview();
}

// findChildren() searches through all pages, so a new spin box, combo or check box updates the
// preview without a line here. A new line edit does need one: the two are connected by name
// because spin boxes contain line edits of their own, which a search would return as well.
void DimensionProfileDialog::wirePreviewUpdates()
{
    for (auto* spin : findChildren<QDoubleSpinBox*>())
        connect(spin, &QDoubleSpinBox::valueChanged, this, &DimensionProfileDialog::updatePreview);
    for (auto* spin : findChildren<QSpinBox*>())
        connect(spin, &QSpinBox::valueChanged, this, &DimensionProfileDialog::updatePreview);
    for (auto* combo : findChildren<QComboBox*>())
        connect(combo, &QComboBox::currentIndexChanged, this, &DimensionProfileDialog::updatePreview);
    for (auto* check : findChildren<QCheckBox*>())
        connect(check, &QCheckBox::toggled, this, &DimensionProfileDialog::updatePreview);
    connect(m_name, &QLineEdit::textChanged, this, &DimensionProfileDialog::updatePreview);
    connect(m_fontFamily, &QLineEdit::textChanged, this, &DimensionProfileDialog::updatePreview);
}

// Each entry carries its unit as an integer for comboUnit() to read back. A unit of the other
// quantity is not found and selects the first entry: Degree given to a length combo shows
// millimetres.
QComboBox* DimensionProfileDialog::makeUnitCombo(QWidget* parent, DimensionUnit current, UnitQuantity quantity)
{
    auto* combo = new QComboBox(parent);
    if (quantity == UnitQuantity::Length) {
        combo->addItem(tr("Millimeter (mm)"), static_cast<int>(DimensionUnit::Millimetre));
        combo->addItem(tr("Centimeter (cm)"), static_cast<int>(DimensionUnit::Centimetre));
        combo->addItem(tr("Meter (m)"), static_cast<int>(DimensionUnit::Metre));
        combo->addItem(tr("Inch decimal"), static_cast<int>(DimensionUnit::InchDecimal));
        combo->addItem(tr("Inch fractional"), static_cast<int>(DimensionUnit::InchFractional));
    } else {
        combo->addItem(tr("Degree"), static_cast<int>(DimensionUnit::Degree));
        combo->addItem(tr("Radian"), static_cast<int>(DimensionUnit::Radian));
    }
    selectUnit(combo, current);
    return combo;
}

QDoubleSpinBox* DimensionProfileDialog::makeDoubleSpinBox(
    QWidget* parent, double value, double minimum, double maximum, int decimals)
{
    auto* spin = new QDoubleSpinBox(parent);
    // Range and decimals first, so a stored value outside the range shows
    // clamped instead of being rounded to the previous defaults.
    spin->setRange(minimum, maximum);
    spin->setDecimals(decimals);
    spin->setValue(value);
    return spin;
}

DimensionUnit DimensionProfileDialog::comboUnit(const QComboBox* combo, DimensionUnit fallback)
{
    // A combo without a current entry has no data, which fails the conversion and gives the
    // fallback. The range check comes before the cast, so no number outside the known units
    // becomes one.
    bool ok = false;
    const int value = combo->currentData().toInt(&ok);
    if (!ok || value < kFirstUnit || value > kLastUnit)
        return fallback;
    return static_cast<DimensionUnit>(value);
}

void DimensionProfileDialog::selectUnit(QComboBox* combo, DimensionUnit unit)
{
    // The cast matches the integers that makeUnitCombo() stored, which the search compares with.
    selectByData(combo, static_cast<int>(unit));
}

// Builds a new profile from the controls at each call and changes nothing in the dialog, so it can
// be called at any time, also while the controls are only partly loaded.
DimensionProfile DimensionProfileDialog::currentProfile() const
{
    // Starting from the opened profile keeps the fields that have no control here; the lines below
    // overwrite the others.
    DimensionProfile profile = m_opened;
    velto::DimensionStyle& style = profile.style;

    const QString name = m_name->text().trimmed();
    profile.name = name.isEmpty() ? kDefaultProfileName : name;
    // The style carries the same name as its profile, including the default one for a blank input.
    style.name = profile.name;

    // The style is still a copy of the opened one at this point, so each fallback is the unit the
    // profile came with.
    style.lengthUnit = comboUnit(m_lengthUnit, style.lengthUnit);
    style.angleUnit = comboUnit(m_angleUnit, style.angleUnit);
    style.dualUnit = comboUnit(m_dualUnit, style.dualUnit);
    style.precision = m_precision->value();
    style.leadingZero = m_leadingZero->isChecked();
    style.trailingZeros = m_trailingZeros->isChecked();
    style.showUnitSuffix = m_showUnitSuffix->isChecked();
    style.dualDimensions = m_dualDimensions->isChecked();
    style.dualPrecision = m_dualPrecision->value();
    style.firstLineOffset = m_firstLineOffset->value();
    style.lineSpacing = m_lineSpacing->value();

    const QString font = m_fontFamily->text().trimmed();
    style.fontFamily = font.isEmpty() ? kDefaultFont : font;

    style.textHeightMm = m_textHeight->value();
    style.toleranceTextHeightMm = m_toleranceTextHeight->value();
    style.arrowSizeMm = m_arrowSize->value();
    style.textLineWeightMm = m_textWeight->value();
    style.dimensionLineWeightMm = m_dimensionWeight->value();
    style.visibleLineWeightMm = m_visibleWeight->value();
    style.hiddenLineWeightMm = m_hiddenWeight->value();
    style.extensionSizePixels = m_extensionSize->value();
    style.progressiveOvershootPixels = m_progressiveOvershoot->value();
    style.leaderLandingBeforeTextPixels = m_leaderBefore->value();
    style.leaderLandingAfterTextPaddingPixels = m_leaderAfter->value();
    style.dxfExtensionLineOffset = m_dxfExtensionOffset->value();
    style.dxfExtensionLineExtension = m_dxfExtensionExtension->value();
    style.dxfDimensionLineGap = m_dxfDimensionGap->value();
    // The call works on the finished style, so the millimetre sizes above have to be written
    // before it.
    velto::syncStyleSizesFromMm(style);

    // Any name not recognized as progressive counts as point distance.
    profile.holePositionStyle = velto::isProgressiveHolePositionStyle(m_holePositionStyle->currentData().toString())
        ? velto::HolePositionStyle::Progressive
        : velto::HolePositionStyle::PointDistance;
    // The field is passed with the opened profile's notation in it, which stands unless the call
    // changes it.
    velto::parseSurfaceRoughnessNotation(m_notation->currentData().toString(), profile.roughnessNotation);
    profile.raPrecision = m_raPrecision->value();
    profile.faceColoringEnabled = m_faceColoring->isChecked();
    profile.roughnessTextHeightPixels = m_roughnessTextHeight->value();
    profile.roughnessArrowSizePixels = m_roughnessArrowSize->value();
    profile.roughnessLeaderLandingPixels = m_roughnessLanding->value();
    return profile;
}

// The caller has to ask for this separately, as currentProfile() does not carry it.
bool DimensionProfileDialog::applyToExistingDimensions() const
{
    return m_applyToExisting->isChecked();
}

void DimensionProfileDialog::updatePreview()
{
    m_preview->setProfile(currentProfile());
    // update() only schedules a repaint, and Qt merges several requests into one. A run of
    // changes, as in loadControls(), thus builds a profile each time but does not paint for each.
    m_preview->update();
}

// Moves the preset combo to the entry for the given height and leaves the height itself alone.
void DimensionProfileDialog::selectTextHeightPreset(double heightMm)
{
    // The combo is also connected to updatePreview(). Its signals are blocked because the preset
    // is not part of the profile and the height's own signal already updates the preview.
    const bool wasBlocked = m_textHeightPreset->blockSignals(true);
    // Starts at the last entry, Custom, which stays selected if the loop finds nothing.
    int match = m_textHeightPreset->count() - 1;
    for (int i = 0; i < m_textHeightPreset->count(); ++i) {
        const double preset = m_textHeightPreset->itemData(i).toDouble();
        // The positive check skips Custom with its -1. The small margin absorbs rounding in the
        // doubles: with a preset of 3.5, a height of 3.5 matches and 3.51 leads to Custom.
        if (preset > 0.0 && std::abs(preset - heightMm) < 1e-6) {
            match = i;
            break;
        }
    }
    m_textHeightPreset->setCurrentIndex(match);
    // Puts back the earlier state instead of plain false, so a block set by a caller would stay in
    // force.
    m_textHeightPreset->blockSignals(wasBlocked);
}

// Only the controls are reset. The opened profile stays the base of currentProfile(), so fields
// without a control keep its values and not the defaults.
void DimensionProfileDialog::restoreDefaults()
{
    loadControls(DimensionProfile {});
    // Setters emit nothing for values that are already the same, so this call updates the preview
    // without depending on them.
    updatePreview();
}

// Unlike in the constructor, the signals are connected by now: each setter that changes a value
// runs updatePreview() with the remaining controls still holding their old values. The last one to
// do so sees the complete profile.
void DimensionProfileDialog::loadControls(const DimensionProfile& profile)
{
    const velto::DimensionStyle& style = profile.style;
    m_name->setText(profile.name);
    selectUnit(m_lengthUnit, style.lengthUnit);
    selectUnit(m_angleUnit, style.angleUnit);
    m_precision->setValue(style.precision);
    m_leadingZero->setChecked(style.leadingZero);
    m_trailingZeros->setChecked(style.trailingZeros);
    m_showUnitSuffix->setChecked(style.showUnitSuffix);
    m_dualDimensions->setChecked(style.dualDimensions);
    selectUnit(m_dualUnit, style.dualUnit);
    m_dualPrecision->setValue(style.dualPrecision);
    m_firstLineOffset->setValue(style.firstLineOffset);
    m_lineSpacing->setValue(style.lineSpacing);
    m_extensionSize->setValue(style.extensionSizePixels);
    m_progressiveOvershoot->setValue(style.progressiveOvershootPixels);
    m_leaderBefore->setValue(style.leaderLandingBeforeTextPixels);
    m_leaderAfter->setValue(style.leaderLandingAfterTextPaddingPixels);
    m_fontFamily->setText(style.fontFamily);
    m_textHeight->setValue(style.textHeightMm);
    m_toleranceTextHeight->setValue(style.toleranceTextHeightMm);
    m_arrowSize->setValue(style.arrowSizeMm);
    m_textWeight->setValue(style.textLineWeightMm);
    m_dimensionWeight->setValue(style.dimensionLineWeightMm);
    m_visibleWeight->setValue(style.visibleLineWeightMm);
    m_hiddenWeight->setValue(style.hiddenLineWeightMm);
    // The spin box is silent if its height did not change, so the preset is selected explicitly.
    // Otherwise a user who had picked Custom without changing the default height would still see
    // Custom after restoring.
    selectTextHeightPreset(style.textHeightMm);
    m_dxfExtensionOffset->setValue(style.dxfExtensionLineOffset);
    m_dxfExtensionExtension->setValue(style.dxfExtensionLineExtension);
    m_dxfDimensionGap->setValue(style.dxfDimensionLineGap);
    // The indexes follow the order in which the constructor added the entries, here and for the
    // notation below.
    m_holePositionStyle->setCurrentIndex(profile.holePositionStyle == velto::HolePositionStyle::Progressive ? 1 : 0);
    m_notation->setCurrentIndex(profile.roughnessNotation == velto::SurfaceRoughnessNotation::CompanyTriangle ? 1 : 0);
    m_raPrecision->setValue(profile.raPrecision);
    m_faceColoring->setChecked(profile.faceColoringEnabled);
    m_roughnessTextHeight->setValue(profile.roughnessTextHeightPixels);
    m_roughnessArrowSize->setValue(profile.roughnessArrowSizePixels);
    m_roughnessLanding->setValue(profile.roughnessLeaderLandingPixels);
}
