#pragma once
// Cursors made from pictures: a handle stands for a QCursor with its hot spot. LoadCursor reads a
// picture of the program's resources (a Qt resource path) whose PNG text "HotSpot" holds "x,y"
// (the centre without it); the same path gives the same handle, which DestroyCursor leaves alone,
// as the system shares the cursors of a module's resources. SetCursor makes a cursor the current
// one of the whole program (over the controls' own cursors) until another one or 0 is set; a
// current cursor that is destroyed ends that.
#include "platform/Types.h"

#include <QCursor>
#include <QImage>
#include <QString>

#include <cstdint>

using HCURSOR = std::uintptr_t;

// A cursor of the picture with the hot spot (picture coordinates, kept inside it); 0 for an
// empty picture. The caller frees it with DestroyCursor.
HCURSOR CreateCursorFromImage(const QImage &Image, TPoint HotSpot);
// The shared cursor of a resource picture; 0 when there is none or it cannot be read.
HCURSOR LoadCursor(const QString &ResourcePath);
// Makes the cursor current (0: none of ours) and answers the one that was.
HCURSOR SetCursor(HCURSOR Cursor);
HCURSOR GetCursor();
// Frees a created cursor; shared ones stay. False for an unknown handle.
bool DestroyCursor(HCURSOR Cursor);
// The cursor of the handle (the arrow for an unknown one).
QCursor CursorOfHandle(HCURSOR Cursor);
