#pragma once

#include "core/DimensionProfile.h"

#include <QWidget>

// The sample drawing of the dimension profile dialog: a block with two holes,
// two dimensions, a hole callout on a landed leader, the face tint and a
// roughness label, drawn from the profile the dialog shows. Only the font,
// text sizes, line weights, leader spacing, face colouring and notation show
// here; units and precision do not.
class DimensionProfilePreview : public QWidget {
public:
    explicit DimensionProfilePreview(QWidget* parent = nullptr);

    void setProfile(const velto::DimensionProfile& profile);
    const velto::DimensionProfile& profile() const { return m_profile; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    velto::DimensionProfile m_profile;
};
