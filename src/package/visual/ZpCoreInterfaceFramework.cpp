/*
 * Gives free functions over the process-wide application, screen and mouse objects, the style
 * flags of controls, and the drawing of system icons. Most application and screen calls pass
 * through Gui() or Scr(), which answer nullptr when no GUI application runs; getters then return a
 * neutral value and setters do nothing, so the same calls work in a console process. The style
 * functions share ChangeStyle and HasStyle, which also accept a null control. For icons,
 * ZpDrawSysImage looks one up with SystemIcon and paints it through ZpDrawImgListImg, directly on
 * screen or by way of a bitmap for printing.
 */
#include "package/visual/ZpCoreInterfaceFramework.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QPainter>
#include <QStyle>
#include <QWindow>

#include <cmath>
#include <cstdint>

namespace {

// False both for a plain QCoreApplication and before any application object exists, because
// qobject_cast accepts a null instance.
bool HaveGui()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

TGuiApplication *Gui()
{
    return HaveGui() ? GuiApplication() : nullptr;
}

TScreen *Scr()
{
    return HaveGui() ? Screen : nullptr;
}

// Reads the whole style set, changes one item in the copy and writes the copy back, so the other
// flags survive. The result is the set that was written; a null control gives an empty set, which
// looks the same as a control without flags.
TControlStyle ChangeStyle(TControl *Control, TControlStyleItem Item, bool Add)
{
    if (!Control)
        return {};
    TControlStyle s = Control->ControlStyle();
    if (Add)
        s.Include(Item);
    else
        s.Exclude(Item);
    Control->SetControlStyle(s);
    return s;
}

bool HasStyle(TControl *Control, TControlStyleItem Item)
{
    return Control && Control->ControlStyle().Contains(Item);
}

} // namespace

// ---- application object ----

bool GetApplicationActive()
{
    TGuiApplication *g = Gui();
    return g && g->Active();
}

QString GetApplicationTitle()
{
    // Asks Application directly instead of Gui(), so a process without a GUI still gets its title.
    return Application ? Application->Title() : QString();
}

qint64 GetApplicationIconHandle()
{
    if (!HaveGui())
        return 0;
    const QIcon icon = QGuiApplication::windowIcon();
    // The number is Qt's cache key for the icon's contents, useful for telling icons apart, and
    // not a native handle; 0 stands for no icon.
    return icon.isNull() ? 0 : icon.cacheKey();
}

TCustomForm *GetApplicationMainForm()
{
    TGuiApplication *g = Gui();
    return g ? g->MainForm() : nullptr;
}

HWND GetApplicationMainFormHandle()
{
    return Application ? Application->MainFormHandle() : 0;
}

bool GetApplicationMainFormOnTaskbar()
{
    TGuiApplication *g = Gui();
    return g && g->MainFormOnTaskBar();
}

TMainMenu *GetApplicationMainFormMenu()
{
    TCustomForm *f = GetApplicationMainForm();
    // nullptr covers three cases: no GUI, no main form, and a main form without a menu.
    return f ? f->Menu() : nullptr;
}

bool GetApplicationShowHint()
{
    TGuiApplication *g = Gui();
    return g && g->ShowHint();
}

void SetApplicationShowHint(bool ShowHint)
{
    if (TGuiApplication *g = Gui())
        g->SetShowHint(ShowHint);
}

bool GetApplicationShowMainForm()
{
    TGuiApplication *g = Gui();
    return g && g->ShowMainForm();
}

void SetApplicationShowMainForm(bool NewValue)
{
    if (TGuiApplication *g = Gui())
        g->SetShowMainForm(NewValue);
}

void CallApplicationCancelHint()
{
    if (TGuiApplication *g = Gui())
        g->CancelHint();
}

void CallApplicationHideHint()
{
    if (TGuiApplication *g = Gui())
        g->HideHint();
}

void CallApplicationActivateHint(TPoint CursorPos)
{
    if (TGuiApplication *g = Gui())
        g->ActivateHint(CursorPos);
}

void CallApplicationHintMouseMessage(TControl *aControl, TMessage &aMessage)
{
    if (TGuiApplication *g = Gui())
        g->HintMouseMessage(aControl, aMessage);
}

void CallApplicationBringToFront()
{
    if (TGuiApplication *g = Gui())
        g->BringToFront();
}

void CallApplicationRestore()
{
    if (TGuiApplication *g = Gui())
        g->Restore();
}

void CallApplicationMinimize()
{
    if (TGuiApplication *g = Gui())
        g->Minimize();
}

void CallApplicationNormalizeTopMosts()
{
    if (TGuiApplication *g = Gui())
        g->NormalizeTopMosts();
}

void CallApplicationRestoreTopMosts()
{
    if (TGuiApplication *g = Gui())
        g->RestoreTopMosts();
}

void CallApplicationHookMainWindow(const TWindowHook &Hook)
{
    if (TGuiApplication *g = Gui())
        g->HookMainWindow(Hook);
}

void CallApplicationUnhookMainWindow(const TWindowHook &Hook)
{
    if (TGuiApplication *g = Gui())
        g->UnhookMainWindow(Hook);
}

bool CallApplicationGetCreatingMainForm()
{
    TGuiApplication *g = Gui();
    return g && g->CreatingMainForm();
}

void CallApplicationSetCreatingMainForm(bool NewValue)
{
    if (TGuiApplication *g = Gui())
        g->SetCreatingMainForm(NewValue);
}

// ---- screen object ----

int GetScreenPixelsPerInch()
{
    TScreen *s = Scr();
    // The fallback equals TZpDPIInfo::DPIDesign, so sizes scaled with it stay at their design
    // values.
    return s ? s->PixelsPerInch() : 96;
}

int GetScreenWidth()
{
    TScreen *s = Scr();
    return s ? s->Width() : 0;
}

TWinControl *GetScreenActiveControl()
{
    TScreen *s = Scr();
    return s ? s->ActiveControl() : nullptr;
}

int GetScreenMonitorCount()
{
    TScreen *s = Scr();
    return s ? s->MonitorCount() : 0;
}

TMonitor *GetScreenMonitor(int Index)
{
    TScreen *s = Scr();
    // Index is passed on unchanged, so callers keep it within GetScreenMonitorCount(), which is 0
    // without a GUI.
    return s ? s->Monitors(Index) : nullptr;
}

TCursor GetScreenCursor()
{
    TScreen *s = Scr();
    return s ? s->Cursor() : crDefault;
}

void SetScreenCursor(TCursor Cursor)
{
    if (TScreen *s = Scr())
        s->SetCursor(Cursor);
}

Qt::CursorShape GetCursorHandle(TCursor Cursor)
{
    return CursorToQt(Cursor);
}

TCustomForm *GetScreenFocusedForm()
{
    TScreen *s = Scr();
    return s ? s->FocusedForm() : nullptr;
}

TFont *GetScreenHintFont()
{
    TScreen *s = Scr();
    return s ? s->HintFont() : nullptr;
}

TMonitor *GetScreenMonitorFromPoint(TPoint Point, TMonitorDefaultTo MonitorDefault)
{
    TScreen *s = Scr();
    return s ? s->MonitorFromPoint(Point, MonitorDefault) : nullptr;
}

TMonitor *GetScreenMonitorFromWindow(HWND Handle, TMonitorDefaultTo MonitorDefault)
{
    TScreen *s = Scr();
    return s ? s->MonitorFromWindow(Handle, MonitorDefault) : nullptr;
}

void SetHintWindowClass(const THintWindowClass &aHintWindowClass)
{
    TGuiApplication *g = Gui();
    if (!g)
        return;
    // The class has to be set before the toggling below, since that is what makes the hint window
    // anew.
    g->SetHintWindowClass(aHintWindowClass);
    // Off and on again: the application makes its hint window anew of the new class.
    g->SetShowHint(!g->ShowHint());
    // Reads the state again and so undoes the first switch: true goes to false and back to true,
    // false to true and back to false.
    g->SetShowHint(!g->ShowHint());
}

// ---- mouse, keyboard, controls ----

TPoint GetMouseCursorPosOnScreen()
{
    if (Mouse && HaveGui())
        return Mouse->CursorPos();
    TPoint p;
    GetCursorPos(p);
    return p;
}

int GetMouseDragThreshold()
{
    return Mouse ? Mouse->DragThreshold() : 5;
}

// Turns a wheel movement into a scroll distance, in the unit of aItemSize, where 120 is one wheel
// notch. With 3 lines and items of 20, a delta of 120 gives 120 * 3 * 20 / 120 = 60. The sign of
// the delta is kept.
int GetScrollCountForLines(int aWheelDelta, int aItemSize, int WheelScrollLines)
{
    // Dividing last keeps partial notches: a delta of 30 with 3 lines of 20 gives 1800 / 120 = 15,
    // while 30 / 120 on its own would be 0. The cast comes first so that the products are formed
    // in 64 bits.
    const std::int64_t v = std::int64_t(aWheelDelta) * WheelScrollLines * aItemSize / 120;
    // A distance beyond the int range stops at its limit instead of wrapping round to the opposite
    // direction.
    return int(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

int GetScrollCount(int aWheelDelta, int aItemSize)
{
    // Three lines per notch stand in when there is no mouse object or no GUI to ask.
    const int lines = (Mouse && HaveGui()) ? Mouse->WheelScrollLines() : 3;
    return GetScrollCountForLines(aWheelDelta, aItemSize, lines);
}

void SetFormStateIncludeCreating(TFormState &FormState)
{
    FormState.Include(fsCreating);
}

void SetFormStateExcludeCreating(TFormState &FormState)
{
    FormState.Exclude(fsCreating);
}

bool GetLButtonDownINControlState(TControl *aCtrl)
{
    return aCtrl && aCtrl->ControlState().Contains(csLButtonDown);
}

bool ZpDirExists(const QString &Name)
{
    if (Name.isEmpty())
        return false;
    const QFileInfo fi(Name);
    // QFileInfo follows symbolic links, so a link to a directory counts as one and a broken link
    // does not.
    return fi.exists() && fi.isDir();
}

// ---- control style ----

void ControlStyle_Clear(TControl *Control)
{
    // Drops all flags at once, unlike the functions below, which each touch a single item.
    if (Control)
        Control->SetControlStyle(TControlStyle());
}

// In this family the Add and DEL functions return the set after the change, and the Get functions
// only read it.
TControlStyle ControlStyle_Add_AcceptsControls(TControl *Control) { return ChangeStyle(Control, csAcceptsControls, true); }
TControlStyle ControlStyle_DEL_AcceptsControls(TControl *Control) { return ChangeStyle(Control, csAcceptsControls, false); }
TControlStyle ControlStyle_Add_CaptureMouse(TControl *Control) { return ChangeStyle(Control, csCaptureMouse, true); }
TControlStyle ControlStyle_Add_DesignInteractive(TControl *Control) { return ChangeStyle(Control, csDesignInteractive, true); }
TControlStyle ControlStyle_Add_ClickEvents(TControl *Control) { return ChangeStyle(Control, csClickEvents, true); }
TControlStyle ControlStyle_DEL_ClickEvents(TControl *Control) { return ChangeStyle(Control, csClickEvents, false); }
TControlStyle ControlStyle_Add_SetCaption(TControl *Control) { return ChangeStyle(Control, csSetCaption, true); }
TControlStyle ControlStyle_DEL_SetCaption(TControl *Control) { return ChangeStyle(Control, csSetCaption, false); }
bool ControlStyle_Get_SetCaption(TControl *Control) { return HasStyle(Control, csSetCaption); }
TControlStyle ControlStyle_Add_Opaque(TControl *Control) { return ChangeStyle(Control, csOpaque, true); }
TControlStyle ControlStyle_DEL_Opaque(TControl *Control) { return ChangeStyle(Control, csOpaque, false); }
bool ControlStyle_Get_Opaque(TControl *Control) { return HasStyle(Control, csOpaque); }
TControlStyle ControlStyle_Add_DoubleClicks(TControl *Control) { return ChangeStyle(Control, csDoubleClicks, true); }
TControlStyle ControlStyle_DEL_DoubleClicks(TControl *Control) { return ChangeStyle(Control, csDoubleClicks, false); }
TControlStyle ControlStyle_DEL_FixedWidth(TControl *Control) { return ChangeStyle(Control, csFixedWidth, false); }
TControlStyle ControlStyle_Add_FixedHeight(TControl *Control) { return ChangeStyle(Control, csFixedHeight, true); }
TControlStyle ControlStyle_DEL_FixedHeight(TControl *Control) { return ChangeStyle(Control, csFixedHeight, false); }
bool ControlStyle_Get_FixedHeight(TControl *Control) { return HasStyle(Control, csFixedHeight); }
TControlStyle ControlStyle_Add_NoDesignVisible(TControl *Control) { return ChangeStyle(Control, csNoDesignVisible, true); }
bool ControlStyle_Get_NoDesignVisible(TControl *Control) { return HasStyle(Control, csNoDesignVisible); }
TControlStyle ControlStyle_Add_Replicatable(TControl *Control) { return ChangeStyle(Control, csReplicatable, true); }
TControlStyle ControlStyle_Add_DisplayDragImage(TControl *Control) { return ChangeStyle(Control, csDisplayDragImage, true); }
TControlStyle ControlStyle_Add_Reflector(TControl *Control) { return ChangeStyle(Control, csReflector, true); }
TControlStyle ControlStyle_DEL_ParentBackground(TControl *Control) { return ChangeStyle(Control, csParentBackground, false); }
TControlStyle ControlStyle_Add_PaintBlackOpaqueOnGlass(TControl *Control)
{
    return ChangeStyle(Control, csPaintBlackOpaqueOnGlass, true);
}

// ---- icons and bitmap printing ----

namespace {

// Text that parses as an integer is an index into the style's standard icons, so a file named "12"
// is never looked up as a file. Other text is a path: a folder gets the folder icon, and anything
// else an icon chosen by its MIME type. Empty text gives an empty icon.
QIcon SystemIcon(const QString &aPath)
{
    // Styles belong to widget applications. Under a plain QGuiApplication style stays null,
    // numbers then give an empty icon, and paths depend on the icon theme alone.
    QStyle *style = qobject_cast<QApplication *>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
    bool isNumber = false;
    const int index = aPath.toInt(&isNumber);
    if (isNumber) {
        // The range is checked before the cast below, so a negative or too large number gives an
        // empty icon and never reaches the style.
        if (!style || index < 0 || index > int(QStyle::SP_RestoreDefaultsButton))
            return QIcon();
        return style->standardIcon(QStyle::StandardPixmap(index));
    }
    if (aPath.isEmpty())
        return QIcon();
    const QFileInfo fi(aPath);
    if (fi.isDir())
        return QIcon::fromTheme(QStringLiteral("folder"),
            style ? style->standardIcon(QStyle::SP_DirIcon) : QIcon());
    // A missing file is judged by its extension only.
    const QMimeDatabase db;
    const QMimeType mime = fi.exists() ? db.mimeTypeForFile(fi) : db.mimeTypeForFile(aPath, QMimeDatabase::MatchExtension);
    QIcon fallback = style ? style->standardIcon(QStyle::SP_FileIcon) : QIcon();
    // Goes from the specific to the general: for "a.txt" the theme is asked for text-plain, then
    // for text-x-generic, and last comes the style's file icon.
    return QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), fallback));
}

} // namespace

// Paints the icon with its top left corner at X, Y. RX and RY are the size asked for; QIcon may
// return a smaller pixmap, which is then neither stretched nor centred.
void ZpDrawImgListImg(bool Enabled, const QIcon &Icon, TCanvas *Canvas, int X, int Y, int RX, int RY)
{
    if (!Canvas || Icon.isNull() || RX <= 0 || RY <= 0)
        return;
    QPainter *p = Canvas->Painter();
    if (!p)
        return;
    // The fixed 32-bit format with alpha lets the disabled look below read the transparency of
    // each pixel.
    const QImage image = Icon.pixmap(QSize(RX, RY)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const TPoint org = Canvas->ViewportOrg();
    if (Enabled) {
        // The painter is used directly, so the canvas origin is added by hand: origin (10, 20)
        // with X = 3 and Y = 4 paints at (13, 24).
        p->drawImage(QPoint(org.X + X, org.Y + Y), image);
        return;
    }
    // The shape alone: gray, with a white copy one pixel right and down.
    auto shape = [&image](QColor c) {
        QImage mask(image.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the loop writes only those that belong to the
        // shape.
        mask.fill(Qt::transparent);
        // Each pixel is either fully in the shape or left out: alpha 128 is kept and painted
        // solid, 127 is dropped.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) >= 128)
                    mask.setPixelColor(x, y, c);
        return mask;
    };
    // White goes first so that the gray copy covers it and only a light edge at the lower right
    // remains.
    p->drawImage(QPoint(org.X + X + 1, org.Y + Y + 1), shape(QColor(255, 255, 255)));
    p->drawImage(QPoint(org.X + X, org.Y + Y), shape(QColor(0xA0, 0xA0, 0xA0)));
}

void ZpPrintBitmap(TCanvas *Canvas, const TRect &DestRect, TBitmap *Bitmap)
{
    if (Canvas && Bitmap)
        Canvas->StretchDraw(DestRect, Bitmap);
}

// Returns the unscaled icon size, 16 or 32 square, in every case, so a call with draw false serves
// to measure. When printing, resfactor enlarges the printed area but not the result, and Enabled
// has no effect.
TPoint ZpDrawSysImage(TCanvas *Canvas, int x, int y, const QString &aPath, bool large, bool draw, bool print,
    double resfactor, bool Enabled)
{
    const int size = large ? 32 : 16;
    const TPoint result(size, size);
    if (!draw || !Canvas)
        return result;
    const QIcon icon = SystemIcon(aPath);
    if (!print) {
        ZpDrawImgListImg(Enabled, icon, Canvas, x, y, size, size);
        return result;
    }
    TBitmap bmp(size, size);
    bmp.SetPixelFormat(pf32bit);
    // The printed bitmap is opaque, so the white ground shows wherever the icon is transparent; an
    // empty icon prints as a white square.
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(TRect(0, 0, size, size));
    ZpDrawImgListImg(true, icon, bmp.Canvas(), 0, 0, size, size);
    // The drawing has to be complete in the bitmap before ZpPrintBitmap reads it.
    bmp.Canvas()->Flush();
    // Only the size is scaled, while x and y must already be in printer units: a size of 16 with
    // resfactor 2.5 fills 40 by 40, and 32 with 1.1 gives 35.2, rounded to 35.
    ZpPrintBitmap(Canvas,
        Bounds(x, y, int(std::lround(size * resfactor)), int(std::lround(size * resfactor))), &bmp);
    return result;
}
