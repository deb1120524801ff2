#pragma once

#include "core/roughness/SurfaceRoughness.h"

#include <QColor>
#include <QString>

#include <vector>

namespace velto {

struct RaColorRule {
    double value = 0.0;
    QColor color;
};

// The user's roughness preferences in the settings group "surfaceRoughness".
// Stateless: every call opens the settings store, so nothing is cached and a
// bad stored value reads as its default.
class SurfaceRoughnessSettings {
public:
    SurfaceRoughnessNotation defaultNotation() const;
    void setDefaultNotation(SurfaceRoughnessNotation notation) const;
    int raPrecision() const;
    void setRaPrecision(int precision) const; // clamped to 0..8
    double textHeightPixels() const;
    void setTextHeightPixels(double pixels) const; // ignored unless finite and > 0
    double arrowSizePixels() const;
    void setArrowSizePixels(double pixels) const; // ignored unless finite and > 0
    double leaderLandingPixels() const;
    void setLeaderLandingPixels(double pixels) const; // ignored unless finite and >= 0
    bool faceColoringEnabled() const;
    void setFaceColoringEnabled(bool enabled) const;

    // Invalid for a count outside 1..3.
    QColor triangleColor(int count) const;
    void setTriangleColor(int count, const QColor& color) const;

    // Sorted by value. The built-in rules apply only while none were stored.
    std::vector<RaColorRule> raColorRules() const;
    // Refuses non-positive values, invalid colours and nearly equal values,
    // storing nothing.
    bool setRaColorRules(const std::vector<RaColorRule>& rules, QString* error = nullptr) const;
    // The rule colour of the value. A value without a rule gets a new colour,
    // and that rule is stored so the value keeps its colour from now on.
    QColor colorForRa(double value) const;
    // Invalid when the record has nothing to colour by.
    QColor faceColor(const SurfaceRoughnessRecord& record) const;

    // Newest first, at most 10, pairwise not nearly equal.
    std::vector<double> recentRaValues() const;
    void addRecentRaValue(double value) const;
    void clearRecentRaValues() const;
};

// |a - b| <= 1e-12 * max(1, |a|, |b|).
bool nearlyEqualRa(double a, double b);

} // namespace velto
