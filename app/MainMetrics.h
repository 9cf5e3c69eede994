#pragma once

/// The main window's layout numbers from the skin's "Main" section, in pixels.
struct _MainMetrics {
    int top = 0, middleX = 0, middleY = 0, border = 0, bottom = 0, status = 0, output = 0, progress = 0;
    int playerHeight = 0, playerWidth = 0, marginRight = 0, width = 0, height = 0;
};

/// The skin's metrics made usable on a screen of `screenWidth` x `screenHeight` (0 when not
/// known): a broken skin (sizes of zero, negative or absurd) must still give a window that opens
/// on the screen with room for its panels. Spacings are held to 0..kMostSpacing; a missing window
/// size takes the shipped skins' size, and the size is held to the least the panels need and to
/// the screen; the player takes at most half the width and leaves room for the profile panel.
_MainMetrics SaneMainMetrics(_MainMetrics metrics, int screenWidth, int screenHeight);

constexpr int kMostSpacing = 200;
constexpr int kLeastWindowWidth = 640, kLeastWindowHeight = 480;
constexpr int kUsualWindowWidth = 980, kUsualWindowHeight = 680;
/// The bound on a side when the screen's size is not known.
constexpr int kLargestWindowSide = 8192;
