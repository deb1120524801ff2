#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QColor;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;

// Shows the colour on the button ("roughnessColor" property), prefixed by the
// button's "roughnessPrefix" when it has one.
void styleRoughnessColorButton(QPushButton* button, const QColor& color);

// The surface-roughness settings group: default notation, Ra precision,
// recent values, face colouring, triangle colours and the Ra colour rules.
// Reads the stored settings when built and writes them itself on OK, after
// the colour rules passed their checks; Cancel stores nothing. The colour
// rules of the Ra values in use by existing annotations can be neither
// deleted nor renamed.
class SurfaceRoughnessSettingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit SurfaceRoughnessSettingsDialog(QWidget* parent = nullptr, const QList<double>& raValuesInUse = {});

    void accept() override;
    void updatePreview();
    void addRuleRow(double value, const QColor& color);
    void chooseButtonColor(QPushButton* button);

    QTableWidget* ruleTable() const { return m_rules; }
    QLabel* previewLabel() const { return m_preview; }

private:
    void addRaRule();
    void deleteCurrentRule();
    void clearHistory();
    void setColoringControlsEnabled(bool enabled);
    double ruleValue(int row) const;
    QPushButton* ruleButton(int row) const;

    QList<double> m_inUse;
    bool m_clearHistoryRequested = false;

    QComboBox* m_notation = nullptr;
    QSpinBox* m_raPrecision = nullptr;
    QListWidget* m_recent = nullptr;
    QPushButton* m_clearHistory = nullptr;
    QDoubleSpinBox* m_previewRa = nullptr;
    QComboBox* m_previewTriangles = nullptr;
    QLabel* m_preview = nullptr;
    QCheckBox* m_faceColoring = nullptr;
    QPushButton* m_triangleButtons[3] = { nullptr, nullptr, nullptr };
    QTableWidget* m_rules = nullptr;
    QPushButton* m_addRule = nullptr;
    QPushButton* m_deleteRule = nullptr;
};
