/*
 * Clamps a skin's layout numbers so a window can open: spacings first, then each window side, then
 * the player inside the finished sides.
 */
#include "app/MainMetrics.h"

#include <algorithm>

namespace {

int WindowSide(int side, int usual, int least, int screen) {
    if (side <= 0) side = usual;
    side = std::max(side, least);
    // The screen bound comes last, so it beats the least: a side of 0 on an 800-wide screen
    // becomes 980, then 800.
    return std::min(side, screen > 0 ? screen : kLargestWindowSide);
}

}  // namespace

_MainMetrics SaneMainMetrics(_MainMetrics m, int screenWidth, int screenHeight) {
    for (int* spacing :
         {&m.top, &m.middleX, &m.middleY, &m.border, &m.bottom, &m.status, &m.output, &m.progress, &m.marginRight})
        *spacing = std::clamp(*spacing, 0, kMostSpacing);
    m.width = WindowSide(m.width, kUsualWindowWidth, kLeastWindowWidth, screenWidth);
    m.height = WindowSide(m.height, kUsualWindowHeight, kLeastWindowHeight, screenHeight);
    m.playerWidth = std::clamp(m.playerWidth, 0, m.width / 2);
    m.playerHeight = std::clamp(m.playerHeight, 0, std::max(0, m.height - m.top - m.bottom - m.height / 4));
    return m;
}
