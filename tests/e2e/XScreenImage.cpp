/*
 * Copies the root window of an X display into a QImage: it opens a connection of its own, fetches
 * the whole screen in one XGetImage and converts it pixel by pixel through the image's channel
 * masks.
 */
#include "XScreenImage.h"

// Xlib last: its macros (None, Bool, Status) clash with names of other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

QImage zptest::XScreenImage(const QString &Display)
{
    const QByteArray Name = Display.toLocal8Bit();
    std::unique_ptr<::Display, int (*)(::Display *)> D(XOpenDisplay(Name.constData()), XCloseDisplay);
    if (!D)
        return {};
    const int Screen = DefaultScreen(D.get());
    const int W = DisplayWidth(D.get(), Screen), H = DisplayHeight(D.get(), Screen);
    // XDestroyImage is a macro, so it needs a function around it to serve as a deleter.
    auto Destroy = [](XImage *I) { XDestroyImage(I); };
    std::unique_ptr<XImage, decltype(Destroy)> Pixels(
        XGetImage(D.get(), RootWindow(D.get(), Screen), 0, 0, unsigned(W), unsigned(H), AllPlanes, ZPixmap), Destroy);
    if (!Pixels)
        return {};
    // A true-colour screen: the masks say where each channel lies in a pixel value.
    auto Channel = [](unsigned long Value, unsigned long Mask) {
        // A zero mask would keep the loop below shifting forever.
        if (!Mask)
            return 0;
        while (!(Mask & 1)) {
            Mask >>= 1;
            Value >>= 1;
        }
        // Scales to 0..255: with mask 0xF800 the shifts leave 0x1F, so 31 gives 255 and 16 gives
        // 131.
        return int((Value & Mask) * 255 / Mask);
    };
    QImage Out(W, H, QImage::Format_RGB32);
    for (int Y = 0; Y < H; ++Y) {
        auto *Line = reinterpret_cast<QRgb *>(Out.scanLine(Y));
        for (int X = 0; X < W; ++X) {
            const unsigned long P = XGetPixel(Pixels.get(), X, Y);
            Line[X] = qRgb(Channel(P, Pixels->red_mask), Channel(P, Pixels->green_mask), Channel(P, Pixels->blue_mask));
        }
    }
    return Out;
}
