#pragma once
// The pixels of an X server's screen as the server holds them (XGetImage on the root window).
// xwd -root is no substitute: with windows that carry colormaps of their own (every Qt window
// does), it loses the upper of two overlapping windows and shows it black.
#include <QImage>
#include <QString>

namespace zptest {

// A null image when the display cannot be opened or read.
QImage XScreenImage(const QString &Display);

} // namespace zptest
