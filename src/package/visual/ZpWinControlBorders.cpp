// The frame of TZpWinControl: its window styles, the size calculation with its hooks, the frame
// painted through one off-screen 32-bit bitmap of which only the stripes outside the part still
// to come reach the window (so the client area and the scroll bars are never overdrawn), the
// invalidation walk.
#include "package/visual/ZpWinControl.h"

#include "package/visual/ZpGraphics.h"
#include "package/visual/ZpKeptBitmap.h"
#include "platform/Application.h"

namespace {

constexpr TColor ColorDarkLine = TColor(0x404040);
constexpr TColor ColorWhiteLine = TColor(0xFFFFFF);

void FillSolid(TCanvas *Canvas, const TRect &R, TColor Color)
{
    Canvas->Brush()->SetColor(Color);
    Canvas->FillRect(R);
}

// Makes the pixels of Area outside Hole opaque (TBitmap32::ResetAlpha for just the part that
// reaches the window: the frame is a few pixels wide, the bitmap as large as the control).
void ResetAlphaOutside(TBitmap32 &Bitmap, const TRect &Area, const TRect &Hole)
{
    TRect A;
    if (!IntersectRect(A, Area, Bitmap.BoundsRect()))
        return;
    TRect H;
    if (!IntersectRect(H, Hole, A))
        H = TRect(A.Left, A.Top, A.Left, A.Top);
    auto Reset = [&Bitmap](int Y, int X0, int X1) {
        std::uint32_t *Line = Bitmap.ScanLine(Y);
        for (int X = X0; X < X1; ++X)
            if ((Line[X] >> 24) != 255) {
                const QRgb C = qUnpremultiply(Line[X]);
                Line[X] = qRgba(qRed(C), qGreen(C), qBlue(C), 255);
            }
    };
    for (int Y = A.Top; Y < A.Bottom; ++Y) {
        if (Y < H.Top || Y >= H.Bottom || H.IsEmpty()) {
            Reset(Y, A.Left, A.Right);
        } else {
            Reset(Y, A.Left, H.Left);
            Reset(Y, H.Right, A.Right);
        }
    }
}

// Copies the four stripes of Bitmap outside R to DC (window coordinates), opaque.
void CopyStripes(TBitmap32 &Bitmap, HDC DC, const TRect &R)
{
    const int W = Bitmap.Width(), H = Bitmap.Height();
    const TRect Stripes[] = {
        {0, 0, W, R.Top},
        {0, R.Bottom, W, H},
        {0, 0, R.Left, H},
        {R.Right, 0, W, H},
    };
    const bool Wanted[] = {R.Top >= 1, R.Bottom < H, R.Left >= 1, R.Right < W};
    ResetAlphaOutside(Bitmap, Bitmap.BoundsRect(), R);
    // The stripes are opaque now: read without an alpha channel, Qt copies them straight.
    const QImage &Img = Bitmap.Image();
    const QImage Opaque(Img.constBits(), Img.width(), Img.height(), Img.bytesPerLine(), QImage::Format_RGB32);
    for (int i = 0; i < 4; ++i)
        if (Wanted[i] && !Stripes[i].IsEmpty())
            DC->DrawImage(Stripes[i], Opaque, Stripes[i], false);
}

} // namespace

void TZpWinControl::CreateParams(TCreateParams &Params)
{
    TWinControl::CreateParams(Params);
    if (FBorderStyle == bsSingle) {
        Params.Style |= WS_BORDER;
        if (Ctl3D()) {
            Params.Style &= ~WS_BORDER;
            Params.ExStyle |= WS_EX_CLIENTEDGE;
        }
    }
    if (BiDiMode() != bdLeftToRight)
        Params.ExStyle |= WS_EX_LAYOUTRTL | WS_EX_LEFTSCROLLBAR | WS_EX_RTLREADING;
}

void TZpWinControl::CreateWnd()
{
    TWinControl::CreateWnd();
    SetEditRect();
}

void TZpWinControl::SetBorderStyle(TBorderStyle Value)
{
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    UpdateHeight();
    RecreateWnd();
}

void TZpWinControl::SetColorOfFrameNoCTRL3D(TColor Value)
{
    if (FColorOfFrame == Value)
        return;
    FColorOfFrame = Value;
    InvalidateWhole();
    BorderColorsChanged();
}

void TZpWinControl::SetControlColor(TColor Value)
{
    if (Color() == Value)
        return;
    SetColor(Value);
    InvalidateWhole();
}

TColor TZpWinControl::GetFaceColor()
{
    return GetControlColor();
}

void TZpWinControl::PaintNCBeforeBorder(TRect &) {}

void TZpWinControl::DoExcludeFromNCArea(HDC, const TRect &) {}

void TZpWinControl::SetEditRect()
{
    FEditRect = GetEditRect();
}

void TZpWinControl::RectDecFrameA(TRect &R) const
{
    if (WindowStyle() & WS_THICKFRAME)
        R.Inflate(-3, -3);
    if (WindowStyle() & WS_BORDER)
        R.Inflate(-1, -1);
}

void TZpWinControl::RectDecFrameB(TRect &R) const
{
    if (WindowExStyle() & WS_EX_CLIENTEDGE)
        R.Inflate(-2, -2);
}

void TZpWinControl::RectDecBevel(TRect &R) const
{
    if (BevelKind() == bkNone)
        return;
    const int W = (BevelInner() != bvNone ? BevelWidth() : 0) + (BevelOuter() != bvNone ? BevelWidth() : 0);
    if (BevelEdges().Contains(beLeft))
        R.Left += W;
    if (BevelEdges().Contains(beTop))
        R.Top += W;
    if (BevelEdges().Contains(beRight))
        R.Right -= W;
    if (BevelEdges().Contains(beBottom))
        R.Bottom -= W;
}

void TZpWinControl::RectDecBorder(TRect &R) const
{
    R.Inflate(-BorderWidth(), -BorderWidth());
}

// ---- window procedure: size calculation and frame painting

void TZpWinControl::WndProc(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_NCCALCSIZE: NCCalcSize(Message); break;
    case WM_NCPAINT: NCPaint(Message); break;
    default: TWinControl::WndProc(Message); break;
    }
}

void TZpWinControl::NCCalcSize(TMessage &Message)
{
    // The system's client rectangle (frame, client edge, scroll bars), then the hooks around
    // the border width and the bevel.
    TWinControl::DefaultHandler(Message);
    if (auto *P = reinterpret_cast<TNCCalcSizeParams *>(Message.LParam)) {
        TRect &R = P->rgrc[0];
        DoNCCalcSizeBeforeBorder(R);
        RectDecBorder(R);
        RectDecBevel(R);
        DoNCCalcSizeAfterBevel(R);
    }
    Message.Result = 0;
}

void TZpWinControl::NCPaint(TMessage &Message)
{
    if (FBusy)
        return;
    FBusy = true;
    try {
        DoBeforeNCPaint();
        TWinControl::DefaultHandler(Message);
        if (HDC DC = GetDCEx(Handle(), 0, DCX_WINDOW | DCX_CACHE | DCX_CLIPSIBLINGS)) {
            try {
                OriginalWMNCPaint(DC);
            } catch (...) {
                ReleaseDC(Handle(), DC);
                throw;
            }
            ReleaseDC(Handle(), DC);
        }
    } catch (...) {
        FBusy = false;
        throw;
    }
    FBusy = false;
}

void TZpWinControl::OriginalWMNCPaint(HDC DC)
{
    const int W = Width(), H = Height();
    if (W < 1 || H < 1 || !DC || !FNCCanvas)
        return;
    // Kept between paints: a frame repainted at every keystroke reuses its bitmap.
    static thread_local TZpKeptBitmap32::TSlot Slot;
    const TZpKeptBitmap32 Kept(Slot, W, H);
    TBitmap32 &Bitmap = *Kept;
    TRect R(0, 0, W, H);
    const TColor Face = GetFaceColor();
    TColor Light = 0, Shadow = 0;
    CreateColorLS(Face, Light, Shadow, 50);
    const TColor Frame = FColorOfFrame;
    const TColor ControlColor = GetControlColor();
    // What no ring covers (a bevel wider than its lines) shows the face.
    Bitmap.Clear(Color32(Face));
    const DWORD Style = WindowStyle(), ExStyle = WindowExStyle();
    const bool HasBorder = Style & WS_BORDER, HasThickFrame = Style & WS_THICKFRAME;
    const bool HasVScroll = Style & WS_VSCROLL, HasHScroll = Style & WS_HSCROLL;
    const bool HasClientEdge = ExStyle & WS_EX_CLIENTEDGE, LeftScrollBar = ExStyle & WS_EX_LEFTSCROLLBAR;

    TCanvas *C = FNCCanvas.get();
    C->SetHandle(Bitmap.Canvas());
    C->Brush()->SetStyle(bsSolid);
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetWidth(1);

    if (HasThickFrame) {
        // Two lines of two colours each (top-left, bottom-right), then a ring in the face colour.
        const TColor Rings[2][2] = {{Face, ColorDarkLine}, {Light, Shadow}};
        for (const auto &Ring : Rings) {
            C->Pen()->SetColor(Ring[0]);
            C->MoveTo(R.Left, R.Bottom - 1);
            C->LineTo(R.Left, R.Top);
            C->LineTo(R.Right - 1, R.Top);
            C->Pen()->SetColor(Ring[1]);
            C->LineTo(R.Right - 1, R.Bottom - 1);
            C->LineTo(R.Left, R.Bottom - 1);
            R.Inflate(-1, -1);
        }
        C->Brush()->SetColor(Face);
        C->FrameRect(R);
        R.Inflate(-1, -1);
    }
    if (HasBorder) {
        C->Brush()->SetColor(HasClientEdge || HasThickFrame ? Face : Frame);
        C->FrameRect(R);
        R.Inflate(-1, -1);
    }
    PaintNCBeforeBorder(R);
    if (HasClientEdge) {
        const TColor Rings[2][2] = {{Shadow, ColorWhiteLine}, {ColorDarkLine, Face}};
        for (const auto &Ring : Rings) {
            FillSolid(C, TRect(R.Left, R.Top + 1, R.Left + 1, R.Bottom), Ring[0]);
            FillSolid(C, TRect(R.Left, R.Top, R.Right - 1, R.Top + 1), Ring[0]);
            FillSolid(C, TRect(R.Right - 1, R.Top, R.Right, R.Bottom - 1), Ring[1]);
            FillSolid(C, TRect(R.Left + 1, R.Bottom - 1, R.Right, R.Bottom), Ring[1]);
            R.Inflate(-1, -1);
        }
    }
    C->SetHandle(nullptr);
    CopyStripes(Bitmap, DC, R);

    if (BevelKind() == bkNone && BorderWidth() == 0)
        return;
    C->SetHandle(Bitmap.Canvas());
    const TRect Whole = R;
    if (BevelKind() != bkNone) {
        TRect Edge = R;
        // The flat bevel's inner line in the face colour sets a white client off from its frame;
        // a disabled control is one even grey, so there the line takes the client's colour.
        const TColor InnerFace = BevelKind() == bkFlat && !Enabled() ? ControlColor : Face;
        ZpDrawEdge(C, Edge, R, BevelInner(), BevelOuter(), BevelKind(), BevelEdges(), Ctl3D(), InnerFace, Light,
            Shadow, Face, ColorDarkLine, ColorWhiteLine, Frame);
        if (BevelInner() == bvSpace)
            ZpDrawRectByEdges(C, Edge, BevelEdges(), ControlColor);
        if (BevelOuter() == bvSpace)
            ZpDrawRectByEdges(C, Edge, BevelEdges(), ControlColor);
    }
    RectDecBevel(R);
    C->SetHandle(nullptr);
    CopyStripes(Bitmap, DC, R);

    // The band between the bevel and the client area takes the control's colour; the scroll
    // bars, their corner and the client area (or the edit rectangle) are cut out of it.
    C->SetHandle(Bitmap.Canvas());
    DC->SaveDC();
    DC->IntersectClipRect(R);
    RectDecBorder(R);
    const int BarW = GetSystemMetricsForDpi(SM_CXVSCROLL, CurrentPPI());
    const int BarH = GetSystemMetricsForDpi(SM_CYHSCROLL, CurrentPPI());
    if (HasVScroll && HasHScroll) {
        // The square where the bars meet, beside the client area.
        const TRect Corner = LeftScrollBar ? TRect(R.Left, R.Bottom - BarH, R.Left + BarW, R.Bottom)
                                           : TRect(R.Right - BarW, R.Bottom - BarH, R.Right, R.Bottom);
        DC->ExcludeClipRect(Corner);
    }
    if (HasHScroll) {
        TRect Bar(R.Left, R.Bottom - BarH, R.Right, R.Bottom);
        if (HasVScroll) {
            if (LeftScrollBar)
                Bar.Left += BarW;
            else
                Bar.Right -= BarW;
        }
        DC->ExcludeClipRect(Bar);
        R.Bottom -= BarH;
    }
    if (HasVScroll) {
        if (LeftScrollBar) {
            DC->ExcludeClipRect(TRect(R.Left, R.Top, R.Left + BarW, R.Bottom));
            R.Left += BarW;
        } else {
            DC->ExcludeClipRect(TRect(R.Right - BarW, R.Top, R.Right, R.Bottom));
            R.Right -= BarW;
        }
    }
    DoExcludeFromNCArea(DC, R);
    TRect Hole = R;
    if (FHasFEditRect) {
        Hole = FEditRect;
        Hole.Offset(R.Left, R.Top);
    }
    DC->ExcludeClipRect(Hole);
    FillSolid(C, Whole, ControlColor);
    C->SetHandle(nullptr);
    ResetAlphaOutside(Bitmap, Whole, Hole);
    DC->DrawImage(Whole, Bitmap.Image(), Whole, false);
    DC->RestoreDC(-1);
}

// ---- invalidation

void TZpWinControl::Invalidate()
{
    if (IsDestroying() || FBusy)
        return;
    FBusy = true;
    try {
        BeforeInvalidate();
        InvalidateWhole();
    } catch (...) {
        FBusy = false;
        throw;
    }
    FBusy = false;
}

void TZpWinControl::InvalidateWhole()
{
    if (!IsDestroying())
        iInvalidate(TRect(0, 0, Width(), Height()), true, 0);
}

void TZpWinControl::InvalidateControl()
{
    if (!IsDestroying() && HandleAllocated())
        iInvalidate(TRect(0, 0, ClientWidth(), ClientHeight()), false, 0);
}

void TZpWinControl::iInvalidate(const TRect &R, bool BordersToo, int XCall)
{
    // Moved by its parent's scroll: its pixels and the parent's moved along, nothing to repaint.
    if (!HandleAllocated() || FiInvalidateBusy || MovedByScroll())
        return;
    FiInvalidateBusy = true;
    try {
        if (XCall <= 0 && Parent()) {
            if (auto *P = dynamic_cast<TZpWinControl *>(Parent())) {
                const TPoint TL = P->ScreenToClient(ClientToScreen(R.TopLeft()));
                const TPoint BR = P->ScreenToClient(ClientToScreen(R.BottomRight()));
                P->iInvalidate(TRect(TL.X, TL.Y, BR.X, BR.Y), false, -1);
            } else {
                // Only tells the parent chain; the parent itself is not repainted.
                Parent()->Perform(CM_INVALIDATE, 1, 0);
            }
        }
        if (XCall >= 0) {
            if (BordersToo) {
                UINT Flags = RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN;
                if (FInvalidateErasesBKGND)
                    Flags |= RDW_ERASE;
                RedrawWindow(Handle(), &R, 0, Flags);
            } else {
                InvalidateRect(Handle(), nullptr, FInvalidateErasesBKGND || !ControlStyle().Contains(csOpaque));
            }
            for (int i = 0; i < ControlCount(); ++i) {
                auto *W = dynamic_cast<TWinControl *>(Controls(i));
                if (!W || !W->ControlStyle().Contains(csParentBackground) || !W->HandleAllocated())
                    continue;
                const TPoint TL = W->ScreenToClient(ClientToScreen(R.TopLeft()));
                const TPoint BR = W->ScreenToClient(ClientToScreen(R.BottomRight()));
                if (auto *Zp = dynamic_cast<TZpWinControl *>(W))
                    Zp->iInvalidate(TRect(TL.X, TL.Y, BR.X, BR.Y), true, 1);
                else
                    W->Invalidate();
            }
        }
    } catch (...) {
        FiInvalidateBusy = false;
        throw;
    }
    FiInvalidateBusy = false;
}

// ---- notices that change the frame

void TZpWinControl::CMCtl3DChanged(TMessage &Message)
{
    if (FBorderStyle == bsSingle) {
        UpdateHeight();
        RecreateWnd();
    }
    TWinControl::CMCtl3DChanged(Message);
}

void TZpWinControl::CMBorderChanged(TMessage &Message)
{
    TWinControl::CMBorderChanged(Message);
    InvalidateWhole();
}

void TZpWinControl::CMColorChanged(TMessage &Message)
{
    TWinControl::CMColorChanged(Message);
    InvalidateWhole();
    BorderColorsChanged();
}

void TZpWinControl::CMFontChanged(TMessage &Message)
{
    TWinControl::CMFontChanged(Message);
    if (HandleAllocated())
        SetEditRect();
}

void TZpWinControl::WMSize(TMessage &Message)
{
    TWinControl::WMSize(Message);
    SetEditRect();
}

void TZpWinControl::WMWindowPosChanged(TMessage &Message)
{
    TWinControl::WMWindowPosChanged(Message);
    Invalidate();
    InvalidateWhole();
}
