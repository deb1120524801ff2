#pragma once

// Compares rendered images by the mean colour of 4 x 4 pixel blocks, so that
// a line or glyph moved by a pixel (another Mesa release, another font
// hinting) still matches while a missing, moved or recoloured element does not.

#include <QImage>

#include <cstdlib>

namespace velto::test {

constexpr int kImageBlock = 4;
// Mean level difference of a block in any channel beyond which it differs.
constexpr int kImageBlockTolerance = 24;

// Blocks whose mean colour is more than the tolerance off in any channel.
inline int differingBlocks(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int by = 0; by + kImageBlock <= a.height(); by += kImageBlock) {
        for (int bx = 0; bx + kImageBlock <= a.width(); bx += kImageBlock) {
            int sum[2][3] = {};
            for (int y = by; y < by + kImageBlock; ++y) {
                for (int x = bx; x < bx + kImageBlock; ++x) {
                    const QRgb pa = a.pixel(x, y);
                    const QRgb pb = b.pixel(x, y);
                    sum[0][0] += qRed(pa);
                    sum[0][1] += qGreen(pa);
                    sum[0][2] += qBlue(pa);
                    sum[1][0] += qRed(pb);
                    sum[1][1] += qGreen(pb);
                    sum[1][2] += qBlue(pb);
                }
            }
            for (int c = 0; c < 3; ++c) {
                if (std::abs(sum[0][c] - sum[1][c]) > kImageBlockTolerance * kImageBlock * kImageBlock) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return differing;
}

inline int blockCount(const QImage& image)
{
    return (image.width() / kImageBlock) * (image.height() / kImageBlock);
}

} // namespace velto::test
