#pragma once

#include "core/DimensionProfile.h"

#include <QDialog>

class DimensionProfilePreview;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

// Edits a copy of the dimension profile with a live preview. It stores and
// applies nothing: the opener reads `currentProfile` and
// `applyToExistingDimensions` after OK. Fields without a control (the
// style's texts and tolerances) keep the values of the opened profile.
class DimensionProfileDialog : public QDialog {
    Q_OBJECT

public:
    // Which units a unit combo offers: a length (or a dual length) is never
    // labelled in degrees, an angle never in millimetres.
    enum class UnitQuantity { Length, Angle };

    explicit DimensionProfileDialog(const velto::DimensionProfile& profile, QWidget* parent = nullptr);

    velto::DimensionProfile currentProfile() const;
    bool applyToExistingDimensions() const;

    void updatePreview();
    void restoreDefaults();
    // Selects the lettering-height item within 1e-6 of the height, else "Custom".
    void selectTextHeightPreset(double heightMm);

    DimensionProfilePreview* preview() const { return m_preview; }

private:
    QComboBox* makeUnitCombo(QWidget* parent, velto::DimensionUnit current, UnitQuantity quantity);
    static QDoubleSpinBox* makeDoubleSpinBox(
        QWidget* parent, double value, double minimum, double maximum, int decimals);
    // The combo's unit, or the fallback when its item data is no unit.
    static velto::DimensionUnit comboUnit(const QComboBox* combo, velto::DimensionUnit fallback);
    static void selectUnit(QComboBox* combo, velto::DimensionUnit unit);
    void loadControls(const velto::DimensionProfile& profile);
    void wirePreviewUpdates();

    const velto::DimensionProfile m_opened;

    QLineEdit* m_name = nullptr;
    QComboBox* m_lengthUnit = nullptr;
    QComboBox* m_angleUnit = nullptr;
    QSpinBox* m_precision = nullptr;
    QCheckBox* m_leadingZero = nullptr;
    QCheckBox* m_trailingZeros = nullptr;
    QCheckBox* m_showUnitSuffix = nullptr;
    QCheckBox* m_dualDimensions = nullptr;
    QComboBox* m_dualUnit = nullptr;
    QSpinBox* m_dualPrecision = nullptr;

    QDoubleSpinBox* m_firstLineOffset = nullptr;
    QDoubleSpinBox* m_lineSpacing = nullptr;
    QDoubleSpinBox* m_extensionSize = nullptr;
    QDoubleSpinBox* m_progressiveOvershoot = nullptr;
    QDoubleSpinBox* m_leaderBefore = nullptr;
    QDoubleSpinBox* m_leaderAfter = nullptr;

    QLineEdit* m_fontFamily = nullptr;
    QComboBox* m_textHeightPreset = nullptr;
    QDoubleSpinBox* m_textHeight = nullptr;
    QDoubleSpinBox* m_toleranceTextHeight = nullptr;
    QDoubleSpinBox* m_arrowSize = nullptr;
    QDoubleSpinBox* m_textWeight = nullptr;
    QDoubleSpinBox* m_dimensionWeight = nullptr;
    QDoubleSpinBox* m_visibleWeight = nullptr;
    QDoubleSpinBox* m_hiddenWeight = nullptr;
    QDoubleSpinBox* m_dxfExtensionOffset = nullptr;
    QDoubleSpinBox* m_dxfExtensionExtension = nullptr;
    QDoubleSpinBox* m_dxfDimensionGap = nullptr;

    QComboBox* m_holePositionStyle = nullptr;

    QComboBox* m_notation = nullptr;
    QSpinBox* m_raPrecision = nullptr;
    QCheckBox* m_faceColoring = nullptr;
    QDoubleSpinBox* m_roughnessTextHeight = nullptr;
    QDoubleSpinBox* m_roughnessArrowSize = nullptr;
    QDoubleSpinBox* m_roughnessLanding = nullptr;

    DimensionProfilePreview* m_preview = nullptr;
    QCheckBox* m_applyToExisting = nullptr;
};
