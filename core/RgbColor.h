#pragma once

namespace velto {

// A colour as three components from 0 to 1 (sRGB, as STEP files and the UI
// give it).
struct RgbColor {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;

    friend bool operator==(const RgbColor&, const RgbColor&) = default;
};

} // namespace velto
