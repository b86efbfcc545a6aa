// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

// Red ink: the red (255, 0, 0) of the labels and the coin slot, drawn over
// the window's grey, a box's yellow, or any background whose red and green
// are equal. Blended into a pixel, it leaves R - G at 255 times its share of
// the pixel; a pixel is red ink where that share is at least a half. The
// shell checks (fare_box_pictures.sh) and the high-DPI test measure it the same way.
inline double RedInkShare(QRgb pixel)
{
    return (qRed(pixel) - qGreen(pixel)) / 255.0;
}

inline bool IsRedInk(QRgb pixel)
{
    return RedInkShare(pixel) >= 0.5;
}

inline bool HasRedInk(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (IsRedInk(image.pixel(x, y)))
                return true;
    return false;
}
