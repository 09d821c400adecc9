// Cursors made from pictures; see Cursors.h.
#include "platform/Cursors.h"

#include <QGuiApplication>
#include <QPixmap>

#include <algorithm>
#include <map>

namespace {

// Shared is true for handles made by LoadCursor; DestroyCursor answers true for them but keeps the
// entry.
struct TCursorEntry
{
    QCursor Cursor;
    bool Shared = false;
};

struct TCursors
{
    std::map<HCURSOR, TCursorEntry> Entries;
    // Maps a resource path to its handle. The handles stay valid because shared entries are not
    // erased from Entries.
    std::map<QString, HCURSOR> Loaded;
    // Handles are never reused, so a stale handle stays dead.
    HCURSOR Next = 0x2000;
    HCURSOR Current = 0;
    // True while an override cursor set by SetCursor is in place, so that only our own override is
    // changed or restored.
    bool OverrideOurs = false;
};

TCursors &Cursors()
{
    // The object is not deleted, so its cursors are not destroyed during static destruction, after
    // the application object has gone.
    static auto *C = new TCursors;
    return *C;
}

HCURSOR Register(const QCursor &Cursor, bool Shared)
{
    TCursors &C = Cursors();
    const HCURSOR H = C.Next++;
    C.Entries.emplace(H, TCursorEntry{Cursor, Shared});
    return H;
}

bool HaveGui()
{
    // The cast gives null both without an application object and with a plain QCoreApplication;
    // QPixmap needs a QGuiApplication.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

HCURSOR CreateCursorFromImage(const QImage &Image, TPoint HotSpot)
{
    if (Image.isNull() || Image.width() <= 0 || Image.height() <= 0 || !HaveGui())
        return 0;
    // In a picture 32 wide, X = 40 becomes 31 and X = -3 becomes 0.
    const int X = std::clamp(HotSpot.X, 0, Image.width() - 1), Y = std::clamp(HotSpot.Y, 0, Image.height() - 1);
    return Register(QCursor(QPixmap::fromImage(Image), X, Y), false);
}

HCURSOR LoadCursor(const QString &ResourcePath)
{
    TCursors &C = Cursors();
    if (auto It = C.Loaded.find(ResourcePath); It != C.Loaded.end())
        return It->second;
    const QImage Image(ResourcePath);
    // A failure is not stored in Loaded, so a later call tries again.
    if (Image.isNull() || !HaveGui())
        return 0;
    TPoint Hot(Image.width() / 2, Image.height() / 2);
    const QStringList Parts = Image.text(QStringLiteral("HotSpot")).split(QLatin1Char(','));
    // Anything but two whole numbers keeps the centre.
    if (Parts.size() == 2) {
        bool OkX = false, OkY = false;
        const int X = Parts[0].trimmed().toInt(&OkX), Y = Parts[1].trimmed().toInt(&OkY);
        if (OkX && OkY)
            Hot = TPoint(std::clamp(X, 0, Image.width() - 1), std::clamp(Y, 0, Image.height() - 1));
    }
    const HCURSOR H = Register(QCursor(QPixmap::fromImage(Image), Hot.X, Hot.Y), true);
    C.Loaded.emplace(ResourcePath, H);
    return H;
}

HCURSOR SetCursor(HCURSOR Cursor)
{
    TCursors &C = Cursors();
    const HCURSOR Old = C.Current;
    auto It = C.Entries.find(Cursor);
    if (It == C.Entries.end())
        Cursor = 0;
    // Kept even without a GUI, so GetCursor still answers it.
    C.Current = Cursor;
    if (!HaveGui())
        return Old;
    if (Cursor) {
        // Qt stacks override cursors; changing ours in place means that one restore is enough.
        if (C.OverrideOurs)
            QGuiApplication::changeOverrideCursor(It->second.Cursor);
        else
            QGuiApplication::setOverrideCursor(It->second.Cursor);
        C.OverrideOurs = true;
    } else if (C.OverrideOurs) {
        QGuiApplication::restoreOverrideCursor();
        C.OverrideOurs = false;
    }
    return Old;
}

HCURSOR GetCursor()
{
    return Cursors().Current;
}

bool DestroyCursor(HCURSOR Cursor)
{
    TCursors &C = Cursors();
    auto It = C.Entries.find(Cursor);
    if (It == C.Entries.end())
        return false;
    if (It->second.Shared)
        return true;
    // Must come before the erase, since it drops the override and leaves Current without a dead
    // handle.
    if (C.Current == Cursor)
        SetCursor(0);
    C.Entries.erase(Cursor);
    return true;
}

QCursor CursorOfHandle(HCURSOR Cursor)
{
    const TCursors &C = Cursors();
    auto It = C.Entries.find(Cursor);
    return It == C.Entries.end() ? QCursor(Qt::ArrowCursor) : It->second.Cursor;
}
