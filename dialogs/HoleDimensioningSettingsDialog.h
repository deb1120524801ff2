#pragma once

#include "planning/holes/HoleClasses.h"

#include <QDialog>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QColor;
class QLineEdit;
class QPushButton;
class QTableWidget;

// Shows the colour on the button, with readable text over it, and keeps its
// upper-case "#RRGGBB" name in the button's "holeColor" property.
void styleColorButton(QPushButton* button, const QColor& color);

// The hole position style, the words of hole callouts and the hole classes by
// STEP face colour. Reads the stored settings when built and writes them
// itself on OK; Cancel stores nothing.
class HoleDimensioningSettingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit HoleDimensioningSettingsDialog(QWidget* parent = nullptr);

    void accept() override;
    void resetDefaults();

    // One row per rule, replacing the table's rows.
    void populateRuleTable(const std::vector<velto::HoleColorRule>& rules);
    std::vector<velto::HoleColorRule> collectRules() const;

    QTableWidget* ruleTable() const { return m_rules; }

private:
    void fitToleranceColumn();
    void chooseHoleColor(QPushButton* button);

    QButtonGroup* m_positionStyle = nullptr;
    QLineEdit* m_depthSymbol = nullptr;
    QLineEdit* m_counterboreName = nullptr;
    QLineEdit* m_counterboreDepth = nullptr;
    QCheckBox* m_counterboreColor = nullptr;
    QTableWidget* m_rules = nullptr;
};
