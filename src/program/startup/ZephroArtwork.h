#pragma once
// The program's own pictures (the Zephro logo, the band at the foot of the login dialog and the
// calm picture of its left column): SVG compiled into the program and rendered at the device size
// they are shown at, so they stay crisp at every DPI.
#include <QImage>
#include <QSize>
#include <QString>

class TZpImage;

enum TZephroArtworkFit {
    // The whole picture, as large as fits, centred.
    zafContain,
    // The area filled, the picture's foot kept in view (a taller area shows more sky).
    zafCoverFromBottom
};

// The picture Name ("zephro-logo", "zephro-banner", "login-column") in Size device pixels; a null
// image for an unknown name.
QImage ZephroArtwork(const QString &Name, const QSize &Size, TZephroArtworkFit Fit = zafContain);
// Gives Image the picture Name at its current size (no icon, no stretching).
void ShowZephroArtwork(TZpImage *Image, const QString &Name, TZephroArtworkFit Fit = zafContain);
