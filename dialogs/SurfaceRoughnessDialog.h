#pragma once

#include "core/roughness/SurfaceRoughness.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QSpinBox;

// Edits the symbol of one roughness annotation: Ra value or one to three
// triangles. Works on a copy; the opener reads `record` after an accepted run
// and stores it.
class SurfaceRoughnessDialog : public QDialog {
    Q_OBJECT

public:
    explicit SurfaceRoughnessDialog(const velto::SurfaceRoughnessRecord& record, QWidget* parent = nullptr);
    ~SurfaceRoughnessDialog() override;

    const velto::SurfaceRoughnessRecord& record() const { return m_record; }

    // Refuses (with a warning box, the dialog staying open) an Ra that is not
    // a positive number and a record the validator rejects.
    void accept() override;

private:
    void updateEnabledState();
    void updatePreview();
    velto::SurfaceRoughnessNotation chosenNotation() const;

    velto::SurfaceRoughnessRecord m_record;
    QComboBox* m_notation = nullptr;
    QComboBox* m_ra = nullptr;
    QSpinBox* m_triangles = nullptr;
    QLabel* m_preview = nullptr;
};
