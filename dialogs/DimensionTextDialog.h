#pragma once

#include "core/DimensionRecord.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

// Edits the callout text of one dimension in one row of small fields, with a
// live preview. Works on a copy of the record; the opener reads `style` after
// an accepted run and stores it.
class DimensionTextDialog : public QDialog {
    Q_OBJECT

public:
    explicit DimensionTextDialog(const velto::DimensionRecord& record, QWidget* parent = nullptr);
    ~DimensionTextDialog() override;

    // The edited style after OK; the record's own style until then.
    const velto::DimensionStyle& style() const { return m_record.style; }

    // Writes the fields into `style`. The tolerance is read again only when
    // its text was changed, so a stored tolerance that the field shows
    // rounded is kept exactly.
    void applyToStyle(velto::DimensionStyle& style) const;

    void accept() override;

    // "" clears the tolerance, "0.1" or "-0.1" is symmetric, "+0.1/-0.05" gives
    // two deviations (the lower stored as a magnitude, sign inverted). Numbers
    // use the point; anything else changes nothing and returns false.
    static bool parseToleranceText(const QString& text, velto::DimensionStyle& style);
    // "0", or a sign and at most 4 decimals without trailing zeros: "+0.021".
    static QString formatDeviation(double deviationMm);

private:
    void applyToleranceClass();
    void updatePreview();
    void showError(const QString& message);

    velto::DimensionRecord m_record;
    QString m_measuredText;
    QString m_initialToleranceText;

    QToolButton* m_openParen = nullptr;
    QLineEdit* m_prefix = nullptr;
    QSpinBox* m_quantity = nullptr;
    QComboBox* m_symbol = nullptr;
    QLineEdit* m_value = nullptr;
    QLineEdit* m_fit = nullptr;
    QToolButton* m_computeFit = nullptr;
    QLineEdit* m_tolerance = nullptr;
    QLineEdit* m_suffix = nullptr;
    QToolButton* m_closeParen = nullptr;
    QLineEdit* m_below = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_preview = nullptr;
};
