/*
 * Puts the text engine inside a real control, so that tests can drive it by direct calls as well
 * as by window input. Keys, characters and the mouse become selection moves and ReplaceSel calls
 * on Data; the engine answers through two callbacks, one counting changes and one asking for the
 * edit rectangle. Window painting and Render share one bitmap, so both show the same pixels. The
 * plain bar keeps its range and position in its child control, and has to be destroyed while the
 * host window still exists. The factory scope swaps a package-wide setting, so nested scopes must
 * end in reverse order.
 */
#pragma once
// A small host of the text-editing engine for the tests, the gallery and the benchmark: a
// windowed package control that gives the engine its edit rectangle, forwards keys, characters,
// the mouse, the wheel and the focus, and paints through a 32-bit bitmap; and a plain drawn
// scroll bar that tests put behind the engine's scroll-bar seam in place of the package's own.
#include "package/richtext/ZpTextData.h"
#include "package/richtext/ZpTextScrollBar.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Graphics.h"

#include <QImage>

#include <algorithm>
#include <memory>

namespace TextEngineTest {

// The drawn part of the plain scroll bar: a flat track and thumb.
class TPlainScrollBarControl : public TZpWinControlWithCanvas
{
public:
    TPlainScrollBarControl(TZpWinControl *Host, bool Vertical) : TZpWinControlWithCanvas(Host), FVertical(Vertical)
    {
        // The bar starts hidden until SetVisible is called through the model. The thickness set
        // here is what Thickness() later reports; the length of 121 lasts until SetBoundsRect.
        SetParent(Host);
        SetVisible(false);
        const int T = Host->GetDPIpix(15);
        SetBounds(0, 0, Vertical ? T : 121, Vertical ? 121 : T);
    }
    // The model writes these directly. Writing them does not repaint; the Invalidate is in
    // SetPosition.
    int Min = 0, Max = 100, Position = 0, PageSize = 0;

protected:
    void Paint() override
    {
        const TRect C = ClientRect();
        Canvas()->Brush()->SetColor(TColor(0xF0F0F0));
        Canvas()->FillRect(C);
        const int Track = FVertical ? C.Height() : C.Width(), Thick = FVertical ? C.Width() : C.Height();
        // At least 1, because an empty range (Max equal to Min) would divide by zero below.
        const int Range = std::max(Max - Min, 1);
        // The thumb takes the page's share of the track, but at least Thick + 2 and at most the
        // whole track. With Track 100, Thick 15, Range 600 and PageSize 60 the share is 10, so the
        // thumb is 17 long. The product is 64-bit because a tall text times the track can overflow
        // an int.
        const int ThumbLen = std::min(Track, std::max(Thick + 2, int(std::int64_t(PageSize) * Track / Range)));
        const int Free = std::max(Range - PageSize, 1);
        // Maps the last page position to the far end: with Free 540 and a thumb of 17 on a track
        // of 100, position 540 gives 83 and position 270 gives 41.
        const int From = int(std::int64_t(Position - Min) * (Track - ThumbLen) / Free);
        TRect Thumb = FVertical ? TRect(2, From + 2, C.Width() - 2, From + ThumbLen - 2)
                                : TRect(From + 2, 2, From + ThumbLen - 2, C.Height() - 2);
        Canvas()->Brush()->SetColor(TColor(0xCDCDCD));
        Canvas()->FillRect(Thumb);
    }

private:
    bool FVertical;
};

// The model of a scroll bar with its control (a child of the host, freed with the bar).
class TPlainScrollBar : public IZpTextScrollBar
{
public:
    TPlainScrollBar(TZpWinControl *Host, TZpTextScrollBarKind Kind)
        : FControl(new TPlainScrollBarControl(Host, Kind == tsbVertical)), FVertical(Kind == tsbVertical)
    {
    }
    // Host also owns the control, so the bar has to be destroyed before the host frees its
    // children.
    ~TPlainScrollBar() override { delete FControl; }

    int Min() const override { return FControl->Min; }
    void SetMin(int Value) override { FControl->Min = Value; }
    int Max() const override { return FControl->Max; }
    void SetMax(int Value) override { FControl->Max = Value; }
    int Position() const override { return FControl->Position; }
    // Clamps to Min..Max - PageSize: with Max 100 and PageSize 30 a Value of 90 becomes 70. Min is
    // applied last, so it wins when the page is larger than the range. FOnChange is not called
    // here, so the engine can move the bar without being called back.
    void SetPosition(int Value) override
    {
        if (Value + FControl->PageSize > FControl->Max)
            Value = FControl->Max - FControl->PageSize;
        FControl->Position = std::max(Value, FControl->Min);
        FControl->Invalidate();
    }
    int PageSize() const override { return FControl->PageSize; }
    void SetPageSize(int Value) override { FControl->PageSize = Value; }
    int SmallChange() const override { return FSmall; }
    void SetSmallChange(int Value) override { FSmall = Value; }
    int LargeChange() const override { return FLarge; }
    void SetLargeChange(int Value) override { FLarge = Value; }
    bool Visible() const override { return FControl->Visible(); }
    void SetVisible(bool Value) override { FControl->SetVisible(Value); }
    TRect BoundsRect() const override { return FControl->BoundsRect(); }
    void SetBoundsRect(const TRect &Value) override { FControl->SetBoundsRect(Value); }
    int Thickness() const override { return FVertical ? FControl->Width() : FControl->Height(); }
    void SetOnChange(TNotifyEvent Value) override { FOnChange = std::move(Value); }

    // The user drags the bar by Delta.
    void UserMoveBy(int Delta)
    {
        // Compares positions after clamping, so a drag against either end reports no change.
        const int Old = Position();
        SetPosition(Old + Delta);
        if (Position() != Old && FOnChange)
            FOnChange(FControl);
    }
    TPlainScrollBarControl *Control() const { return FControl; }

private:
    TPlainScrollBarControl *FControl;
    bool FVertical;
    int FSmall = 1, FLarge = 1;
    TNotifyEvent FOnChange;
};

inline std::unique_ptr<IZpTextScrollBar> MakePlainScrollBar(TZpWinControl *Host, TZpTextScrollBarKind Kind)
{
    return std::make_unique<TPlainScrollBar>(Host, Kind);
}

// Sets the package-wide scroll-bar factory for a scope and puts the previous one back.
class TScrollBarFactoryScope
{
public:
    explicit TScrollBarFactoryScope(TZpTextScrollBarFactory Factory) : FSaved(ZpTextScrollBarFactory())
    {
        SetZpTextScrollBarFactory(std::move(Factory));
    }
    // Runs on an early return from a failed ASSERT too, so a failing test does not leave its
    // factory to the next one.
    ~TScrollBarFactoryScope() { SetZpTextScrollBarFactory(std::move(FSaved)); }
    TScrollBarFactoryScope(const TScrollBarFactoryScope &) = delete;
    TScrollBarFactoryScope &operator=(const TScrollBarFactoryScope &) = delete;

private:
    TZpTextScrollBarFactory FSaved;
};

class TTextHost : public TZpWinControlWithCanvas
{
public:
    // Bars: the plain ones by default; nullptr takes the package's own.
    TTextHost(TComponent *AOwner, bool MultiLine, bool Offsets = true, bool CaretEnabled = true,
        TZpTextScrollBarFactory Bars = MakePlainScrollBar)
        : TZpWinControlWithCanvas(AOwner)
    {
        SetTabStop(true);
        SetColor(clWhite);
        // Both lambdas hold this. Should one run while the engine is still being built, Changes
        // and Padding already have their initial values, but Data is still null.
        Data = std::make_unique<TZpTextData>(
            this, MultiLine, CaretEnabled, Offsets, cftProportional, cfpTextValue, [this] { ++Changes; },
            [this] { return GetEditRect(); }, nullptr, std::move(Bars));
    }
    // Frees the engine and its bars first, while the window and the members the callbacks use
    // still exist.
    ~TTextHost() override { Data.reset(); }

    TRect GetEditRect() override
    {
        // Read anew at each call, so a changed Padding counts from the next query. A client area
        // of 200 by 80 with Padding 2 gives (2, 2, 198, 78).
        TRect R = ClientRect();
        R.Inflate(-Padding, -Padding);
        return R;
    }
    // The plain bars (nullptr with the package's own).
    TPlainScrollBar *VBar() const { return dynamic_cast<TPlainScrollBar *>(Data->VScrollBar()); }
    TPlainScrollBar *HBar() const { return dynamic_cast<TPlainScrollBar *>(Data->HScrollBar()); }

    // What one paint of the client area gives, without going through the window.
    const QImage &Render()
    {
        // The returned reference leads into Buffer, which the next paint overwrites; copy the
        // QImage to compare two paints.
        PaintBuffer();
        return Buffer.Image();
    }

    // Keys as the window delivers them: the key, then its characters.
    void Key(WORD VK, TShiftState Shift = {})
    {
        // KeyDown takes the key by reference and zeroes it when handled, so it needs a variable.
        // No WM_CHAR follows from here; text goes through Type.
        WORD K = VK;
        KeyDown(K, Shift);
    }
    void Type(const QString &Text)
    {
        // Sends UTF-16 units, so a character outside the basic plane arrives as two messages that
        // WMChar joins.
        for (QChar C : Text)
            Perform(WM_CHAR, C.unicode(), 0);
    }

    std::unique_ptr<TZpTextData> Data;
    int Changes = 0;
    int Padding = 2;
    TColor HighlightBG = clHighlight;
    TColor HighlightFG = clHighlightText;
    TColor TextColor = clWindowText;
    TBitmap32 Buffer;

protected:
    void Paint() override
    {
        PaintBuffer();
        Buffer.DrawTo(Canvas(), 0, 0);
    }
    void Dispatch(TMessage &Message) override
    {
        if (Message.Msg == WM_GETDLGCODE) {
            // Asks for the arrows and the other keys, which dialog navigation would otherwise
            // take.
            Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS;
            return;
        }
        TZpWinControlWithCanvas::Dispatch(Message);
    }
    void WMChar(TMessage &Message) override
    {
        const QChar C(char16_t(Message.WParam));
        // Half a pair is not valid text, so the first half waits for the second.
        if (C.isHighSurrogate()) {
            FPendingHigh = C;
            return;
        }
        QString S;
        if (C.isLowSurrogate()) {
            if (FPendingHigh.isNull())
                return;
            S = QString(FPendingHigh) + C;
        } else if (C == QChar(13)) {
            // Enter means nothing in a single line; in a multi-line text it is stored as CR LF.
            if (!Data->MultiLine())
                return;
            S = QStringLiteral("\r\n");
        } else if (C == QChar(9) || C.unicode() >= 32) {
            S = QString(C);
        }
        FPendingHigh = QChar();
        // S is empty for control characters such as 8 from Backspace or 3 from Ctrl+C, whose work
        // KeyDown has already done.
        if (!S.isEmpty())
            Data->ReplaceSel(true, true, S, true, true, false, 0, 0);
    }
    void KeyDown(WORD &Key, TShiftState Shift) override
    {
        const bool Sel = Shift.Contains(ssShift), Ctrl = Shift.Contains(ssCtrl);
        bool Moved = true;
        // Groups the move and the collapse into one update. Both ways out of this method must call
        // EndUpdate.
        Data->BeginUpdate();
        switch (Key) {
        case VK_LEFT: Data->MoveSelectionEndToLeftByChar(); break;
        case VK_RIGHT: Data->MoveSelectionEndToRightByChar(); break;
        case VK_UP: Data->MoveSelectionEndUpByPosition(); break;
        case VK_DOWN: Data->MoveSelectionEndDownByPosition(); break;
        case VK_HOME: Ctrl ? Data->SetSelectionEndToBeginOfText() : Data->SetSelectionEndToBeginOfVisualLine(); break;
        case VK_END: Ctrl ? Data->SetSelectionEndToEndOfText() : Data->SetSelectionEndToEndOfVisualLine(); break;
        default: Moved = false; break;
        }
        // The moves above shift just the selection end; without Shift the start follows, which
        // leaves a plain caret.
        if (Moved && !Sel)
            Data->SetSelectionStartSameAsSelectionEnd();
        if (!Moved) {
            if (Key == VK_BACK || Key == VK_DELETE) {
                // With nothing selected, the end first steps over one character, so ClearSelection
                // has something to remove. CR LF and surrogate pairs go as a whole, because the
                // step crosses them whole.
                if (Data->SelLength() == 0)
                    Key == VK_BACK ? Data->MoveSelectionEndToLeftByChar() : Data->MoveSelectionEndToRightByChar();
                Data->ClearSelection(true);
            } else if (Ctrl && Key == 'A') {
                Data->SelectAll();
            } else if (Ctrl && Key == 'C') {
                Data->CopyToClipboard();
            } else if (Ctrl && Key == 'X') {
                Data->CutToClipboard(true);
            } else if (Ctrl && Key == 'V') {
                Data->PasteFromClipboard(true);
            } else {
                Data->EndUpdate();
                TZpWinControlWithCanvas::KeyDown(Key, Shift);
                return;
            }
        }
        Data->EndUpdate();
        // A zero key tells the caller that it was handled.
        Key = 0;
    }
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override
    {
        TZpWinControlWithCanvas::MouseDown(Button, Shift, X, Y);
        if (Button != mbLeft)
            return;
        if (CanFocus() && !Focused())
            SetFocus();
        Data->BeginUpdate();
        Data->SetSelectionEndByPosition(X, Y);
        if (!Shift.Contains(ssShift))
            Data->SetSelectionStartSameAsSelectionEnd();
        Data->EndUpdate();
    }
    void MouseMove(TShiftState Shift, int X, int Y) override
    {
        TZpWinControlWithCanvas::MouseMove(Shift, X, Y);
        // The start stays where MouseDown put it, so dragging extends the selection from there.
        if (Shift.Contains(ssLeft))
            Data->SetSelectionEndByPosition(X, Y);
    }
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override
    {
        return Data->DoMouseWheel(Shift, WheelDelta) || TZpWinControlWithCanvas::DoMouseWheel(Shift, WheelDelta, MousePos);
    }
    void DoSetFocus() override
    {
        TZpWinControlWithCanvas::DoSetFocus();
        Data->UpdateCaret(false, false);
        // The selection highlight depends on the focus, so the text is repainted along with the
        // caret change.
        Invalidate();
    }
    void DoKillFocus() override
    {
        TZpWinControlWithCanvas::DoKillFocus();
        Data->UpdateCaret(true, false);
        Invalidate();
    }

private:
    void PaintBuffer()
    {
        const TRect C = ClientRect();
        if (Buffer.Width() != C.Width() || Buffer.Height() != C.Height())
            Buffer.SetSize(C.Width(), C.Height());
        Buffer.Clear(Color32(ColorToRGB(Color())));
        Data->Paint(&Buffer, GetEditRect(), HighlightBG, TextColor, HighlightFG);
    }

    QChar FPendingHigh;
};

} // namespace TextEngineTest
