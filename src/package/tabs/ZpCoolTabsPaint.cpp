// Painting of the strip: the strip's painter draws the background into one buffer, each tab is
// painted upright in a bitmap of its own size (turned for the strip's edge) and blended back,
// the scroll and list buttons come last, and the buffer goes to the screen once.
#include "package/tabs/ZpCoolTabs.h"

#include "package/grid/Utils.h"
#include "package/visual/ZpCaption.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpStyleComponent.h"

#include <algorithm>

namespace {

// Index of the standard close icon in the 16-pixel core list.
constexpr int cCloseIconIndex = 573;

bool SameTabID(const Variant &A, const Variant &B)
{
    return ZpVarCompareValue(A, B) == vrEqual;
}

} // namespace

// Returns null when the tab has no strip or no style class is found. The caller owns the result,
// as PaintTab does through its unique_ptr. Without a Canvas the painter gets no control, and the
// focus and blinking states are not set.
TZpStyleComponent *TZpCTab::GetPreparedStyleComponent(TCanvas *Canvas, TPoint MousePosOnScreen,
    TPoint MousePosInClient)
{
    TZpCoolTabs *Strip = TabControl();
    if (!Strip)
        return nullptr;
    const TZpStyleComponentClass Class = GetStyleComponent(static_cast<TCollectionItem *>(this));
    if (!Class)
        return nullptr;
    // Len runs along the strip and Th across it, because the tab is painted upright: a left tab 30
    // wide and 120 high gives Len 120 and Th 30.
    const bool Vertical = Strip->TabPosition() == ctpLeft || Strip->TabPosition() == ctpRight;
    const int Len = Vertical ? FTabRect.Height() : FTabRect.Width();
    const int Th = Vertical ? FTabRect.Width() : FTabRect.Height();
    TRect Scrolled = FTabRect;
    if (Vertical)
        Scrolled.Offset(0, -Strip->TabsOffset());
    else
        Scrolled.Offset(-Strip->TabsOffset(), 0);
    // The mouse position becomes relative to the scrolled tab: with an offset of 100, a tab at 120
    // starts at 20, so a mouse at 50 gives 30. On vertical strips the axes are then swapped to
    // match Len and Th.
    TPoint Rel(MousePosInClient.X - Scrolled.Left, MousePosInClient.Y - Scrolled.Top);
    if (Vertical)
        Rel = TPoint(Rel.Y, Rel.X);
    TZpStyleComponent *P = Class.Create(this, Canvas ? this : nullptr, Rect(0, 0, Len, Th), Canvas,
        MousePosOnScreen, Rel, clNone, 0);
    P->SetControlIsVisible(FVisible);
    P->SetControlIsEnabled(FEnabled && Strip->Enabled());
    // The range check keeps Items from being called with -1 or an index past the end. Selection is
    // judged by TabID, not by position, so tabs whose IDs compare equal to the selected one are
    // drawn as selected too.
    const bool Selected = Strip->SelectedTabIndex() >= 0 && Strip->SelectedTabIndex() < Strip->Tabs()->Count() &&
        SameTabID(FTabID, Strip->Tabs()->Items(Strip->SelectedTabIndex())->TabID());
    if (Canvas) {
        P->SetControlIsFocusedOnForeground(Strip->Focused() && Selected);
        P->SetControlIsBlinking(false);
    }
    P->SetControlPressedParts({});
    P->SetButtonIsCancel(false);
    P->SetButtonStyle(absNormal);
    P->SetButtonIsDown(Selected);
    P->SetControlHasTabStopWanted(Strip->TabStopWanted());
    const bool Cross = FShowRightIco && Strip->Options().Contains(ctoShowRightIcon);
    // Here -1 has two meanings: from ImageIndex_RightIcon it asks for the standard close icon,
    // while as the value passed on it means that no icon is shown.
    P->SetControlImageIndex1(Cross ? (Strip->ImageIndex_RightIcon() == -1 ? cCloseIconIndex
                                                                          : Strip->ImageIndex_RightIcon())
                                   : -1);
    P->SetControlImageLayout1(Strip->RightIcon_Position());
    P->SetControlImageListType1(ilt16);
    P->SetControlCanCenterImage1(false);
    P->SetControlImageCanLimitSizeWhenCentered1(true);
    P->SetControlImageIndex2(FImageIndex);
    P->SetControlImageLayout2(FImageAlign);
    P->SetControlImageListType2(Strip->ImageListForControlType());
    P->SetControlCaptionInfo1(Caption().isEmpty() ? nullptr : FCaptionInfo.get());
    P->SetControlCaptionInfo2(nullptr);
    P->SetControlActualWidth(Len);
    P->SetControlActualHeight(Th);
    if (TWinControl *Parent = Strip->Parent()) {
        P->SetControlParentWidth(Strip->TabPainterParentWidth());
        // For vertical strips the parent's sizes and the zero point are swapped like Len and Th: a
        // strip at (10, 40) is passed as (40, 10).
        P->SetControlParentHeight(Vertical ? Parent->ClientWidth() : Parent->ClientHeight());
        const TPoint Z(Strip->Left(), Strip->Top());
        P->SetControlZeroPointInParent(Vertical ? TPoint(Z.Y, Z.X) : Z);
    }
    P->SetControlAlign(alNone);
    P->SetControlAutoSizeType(asBoth);
    return P;
}

TZpStyleComponent *TZpCoolTabs::GetPreparedStyleComponent(TCanvas *ACanvas, TPoint MousePosOnScreen,
    TPoint MousePosInClient)
{
    const TZpStyleComponentClass Class = GetStyleComponent(static_cast<TZpWinControl *>(this));
    if (!Class)
        return nullptr;
    // Indexed by FTabPosition, so the entries must keep the order and number of that enum's
    // values.
    static constexpr int Rotation[] = {0, 180, 270, 90};
    const TRect Client = ClientRect();
    TZpStyleComponent *P = Class.Create(this, ACanvas ? this : nullptr, Client, ACanvas, MousePosOnScreen,
        MousePosInClient, ACanvas ? Color() : TColor(0xF0F0F0), Rotation[FTabPosition]);
    P->SetControlIsVisible(Visible());
    P->SetControlIsEnabled(Enabled());
    if (ACanvas)
        P->SetControlIsFocusedOnForeground(false);
    P->SetControlPressedParts({});
    P->SetControlHasTabStopWanted(TabStopWanted());
    P->SetControlActualWidth(Client.Width());
    P->SetControlActualHeight(Client.Height());
    if (TWinControl *Parent = this->Parent()) {
        const bool Vertical = !Horizontal();
        // Only the parent's sizes and the zero point are swapped for vertical strips; the strip's
        // own width and height are passed as they are, together with the rotation.
        const int PW = Parent->ClientWidth(), PH = Parent->ClientHeight();
        P->SetControlParentWidth(Vertical ? PH : PW);
        P->SetControlParentHeight(Vertical ? PW : PH);
        const TPoint Z(Left(), Top());
        P->SetControlZeroPointInParent(Vertical ? TPoint(Z.Y, Z.X) : Z);
    }
    P->SetControlAlign(Align());
    P->SetControlAutoSizeType(asBoth);
    return P;
}

void TZpCoolTabs::Paint()
{
    const TPoint OnScreen = GetMouseCursorPosOnScreen();
    const TPoint InClient = ScreenToClient(OnScreen);
    // Without a style component nothing is painted, neither tabs nor buttons.
    std::unique_ptr<TZpStyleComponent> P(GetPreparedStyleComponent(Canvas(), OnScreen, InClient));
    if (!P)
        return;
    P->DrawBody();
    P->BeginPaintTopParts();
    P->BeginPaintOverlayParts();
    TBitmap32 *Buf = P->BufferImage();
    // Tabs and buttons are composed in this buffer. If there is none, only the strip's own drawing
    // is sent out.
    if (!Buf || Buf->Empty()) {
        P->DrawToCanvas();
        return;
    }
    // The reserved end keeps the strip's background, whatever tabs reach into it.
    std::unique_ptr<TBitmap32> Reserved;
    TRect ReservedRect;
    // The copy must be taken before the first tab is painted. At a width of 300 and FRightSpace of
    // 40 it covers 260 to 300, and it is put back after the tabs.
    if (FRightSpace > 0 && Buf->Height() > 0) {
        ReservedRect = Horizontal() ? Rect(Width() - FRightSpace, 0, Width(), Height())
                                    : Rect(0, Height() - FRightSpace, Width(), Height());
        Reserved = std::make_unique<TBitmap32>(ReservedRect.Width(), ReservedRect.Height());
        Reserved->Draw(Reserved->BoundsRect(), ReservedRect, *Buf);
    }
    auto PaintOne = [&](int I) {
        TRect R = FTabs->Items(I)->TabRect();
        if (Horizontal())
            R.Offset(-FTabsOffset, 0);
        else
            R.Offset(0, -FTabsOffset);
        if (R.Width() <= 0 || R.Height() <= 0)
            return;
        // Scrolled out of the buffer: nothing of it would show.
        if (R.Right <= 0 || R.Bottom <= 0 || R.Left >= Buf->Width() || R.Top >= Buf->Height())
            return;
        TBitmap32 T(R.Width(), R.Height());
        // The bitmap starts with what already lies under the tab, so the tab is painted over the
        // strip's background and over any neighbours drawn before it.
        T.Draw(T.BoundsRect(), R, *Buf);
        PaintTab(&T, I, OnScreen, InClient);
        T.SetDrawMode(dmBlend);
        Buf->Draw(R.Left, R.Top, T);
    };
    const int Sel = FSelectedTabIndex;
    // Within a line the tabs go from last to first, so where two overlap the lower index ends up
    // on top. The selected tab is left out here and painted once, after all lines, to lie above
    // its neighbours.
    for (int Line = 1; Line <= FLinesCount; ++Line)
        for (int I = FTabs->Count() - 1; I >= 0; --I) {
            TZpCTab *Tab = FTabs->Items(I);
            if (Tab->Visible() && I != Sel && Tab->TabLine() == Line)
                PaintOne(I);
        }
    if (Sel >= 0 && Sel < FTabs->Count() && FTabs->Items(Sel)->Visible())
        PaintOne(Sel);
    // Drawn after the tabs, so that a tab scrolled under a button does not cover it.
    PaintButtons(Buf->Canvas());
    if (Reserved)
        Buf->Draw(ReservedRect.Left, ReservedRect.Top, *Reserved);
    P->DrawToCanvas();
}

// Works in place: BufferBMP arrives holding the background in the strip's orientation and leaves
// with the finished tab, turned back to the same size.
void TZpCoolTabs::PaintTab(TBitmap32 *BufferBMP, int TabIndex, TPoint MousePosOnScreen, TPoint MousePosInClient)
{
    TZpCTab *Tab = FTabs->Items(TabIndex);
    // The tab upright: its top faces away from the pages.
    TBitmap32 B;
    B.SetImage(BufferBMP->Image());
    // Turning comes before the painter is created, since the painter draws on B's canvas and
    // expects Len by Th: a left tab of 30 by 120 becomes 120 by 30.
    switch (FTabPosition) {
    case ctpTop: break;
    case ctpBottom: B.Rotate180(); break;
    case ctpLeft: B.Rotate90(); break;
    case ctpRight: B.Rotate270(); break;
    }
    std::unique_ptr<TZpStyleComponent> P(Tab->GetPreparedStyleComponent(B.Canvas(), MousePosOnScreen, MousePosInClient));
    if (P) {
        P->DrawBody();
        P->BeginPaintTopParts();
    }
    // Captions and icons are upright on bottom tabs and turn with left and right ones.
    TBitmap32 C;
    // Captions and icons go into a separate bitmap that starts from the painter's buffer, or from
    // B if there is no buffer. For bottom tabs it is turned by 180 degrees, painted and turned
    // back, which cancels the turn already made on B.
    C.SetImage(P && P->BufferImage() ? P->BufferImage()->Image() : B.Image());
    if (FTabPosition == ctpBottom)
        C.Rotate180();
    // Set on every paint and before PaintCaptions, so the ripple also disappears once the
    // indicator is valid again.
    if (TZpCaptionedComponentCaption *Caption = Tab->CaptionInfo())
        Caption->SetRipple(FErrorIndicationEnabled && !Tab->IndicatorIsValid());
    if (P) {
        QString URL;
        P->PaintCaptions(&C, URL);
        // An empty URL leaves FHotURL as it was, so a tab without a hot link does not wipe what
        // another tab has reported.
        if (!URL.isEmpty())
            FHotURL = URL;
        P->PaintIcons(&C);
        if (FTabPosition == ctpBottom)
            C.Rotate180();
        // The captions and icons must be back in the painter's buffer before the overlay parts are
        // drawn, or those parts would not lie above them.
        if (P->BufferImage())
            P->BufferImage()->SetImage(C.Image());
        P->BeginPaintOverlayParts();
        P->DrawToCanvas();
    } else {
        if (FTabPosition == ctpBottom)
            C.Rotate180();
        B.SetImage(C.Image());
    }
    // Undoes the first turn: 90 and 270 degrees add up to a full circle, and 180 is its own
    // inverse.
    switch (FTabPosition) {
    case ctpTop: break;
    case ctpBottom: B.Rotate180(); break;
    case ctpLeft: B.Rotate270(); break;
    case ctpRight: B.Rotate90(); break;
    }
    BufferBMP->SetImage(B.Image());
}

void TZpCoolTabs::PaintButtons(TCanvas *ACanvas)
{
    TZpImageList *Images = GetCoreZpImageList(ilt16);
    const bool Horz = Horizontal();
    struct TButton
    {
        bool Shown, Down;
        TRect R;
        int Image;
    };
    // Image is an index into the 16-pixel core list. The previous and next buttons use different
    // images on vertical strips, the list button the same one on both.
    const TButton Buttons[] = {
        {FBtnPrevVisible, FBtnPrevDwn, FBtnPrevRect, Horz ? 106 : 108},
        {FBtnNextVisible, FBtnNextDwn, FBtnNextRect, Horz ? 107 : 364},
        {FBtnTabVisible, FBtnTabsDwn, FBtnTabRect, 359},
    };
    const int Inset = GetDPIpix(2);
    for (const TButton &B : Buttons) {
        if (!B.Shown)
            continue;
        DrawWinButton(ACanvas, B.R, B.Down, false);
        // The fill stays 2 pixels inside, so the frame from DrawWinButton, which shows the pressed
        // state, remains visible.
        TRect Face = B.R;
        InflateRect(Face, -2, -2);
        ACanvas->Brush()->SetStyle(bsSolid);
        ACanvas->Brush()->SetColor(TColor(0xF0F0F0));
        ACanvas->FillRect(Face);
        if (Images) {
            TRect In = B.R;
            InflateRect(In, -Inset, -Inset);
            // The height also serves as the icon's width for centring. For a button from 100 to
            // 124 with an inset of 2 and a 16-pixel icon, the inner width is 20 and the icon
            // starts at 102 + 2 = 104.
            const int S = Images->Height();
            Images->DrawBetter(ACanvas, In.Left + (In.Width() - S) / 2, In.Top + (In.Height() - S) / 2, B.Image,
                true, false, false);
        }
    }
}

void TZpCoolTabs::RepaintButtonsNow()
{
    // Immediate pressed feedback on the control's own canvas.
    if (!HandleAllocated())
        return;
    // Repaint draws before it returns, unlike Invalidate, so a press shows even when the release
    // follows at once. The down flags must be set before the call, because PaintButtons reads
    // them.
    Repaint();
}
