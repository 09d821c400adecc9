/*
 * Drives two colour pickers and a colour edit on a live form through mouse messages, setters and
 * typed keys, then checks their state, their events and the pixels they paint. Both pickers map a
 * client point to a picture pixel by taking off a margin of 4 and clamping, so the same pixel can
 * be reached by a press, by SetColorAt or by searching for a colour. The edit keeps a stored
 * colour, a text, a swatch and an entry value, and the tests check which of these move together.
 * Colours are written as 0xBBGGRR, so 0x0000FF is red.
 */
#include "ControlsTestSupport.h"

#include "package/controls/ZpColorEdit.h"
#include "package/controls/ZpColorPalete.h"
#include "package/controls/ZpEditWindow.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ControlsTest;

namespace {

// Builds controls on the form of the base fixture. The helpers reach a control only through its
// public calls, its messages and its picture on screen.
class ColorControlsTest : public BaseTest::TFormTest
{
protected:
    void TearDown() override
    {
        // Some tests install a responder that captures their local variables by reference. Those
        // locals are gone by now, so the responder is dropped before the form is torn down.
        SetDialogResponder(nullptr);
        BaseTest::TFormTest::TearDown();
    }
    // The form owns the new control, so tests never delete it. Y only keeps two controls of one
    // test apart; the picker sizes asserted further down differ from the 200 × 60 set here.
    template <class T>
    T *New(int Y = 10)
    {
        auto *C = new T(Form.get());
        C->SetParent(Form.get());
        C->SetLabelVisible(false);
        C->SetBounds(10, Y, 200, 60);
        return C;
    }
    // The control's client area as painted.
    static QImage ClientShot(TWinControl *C)
    {
        C->Repaint();
        // Grab takes the whole widget, while the tests count from the client origin. The
        // difference between the two origins on the screen is the border to cut away.
        const TPoint O = C->ClientToScreen(TPoint(0, 0));
        const QPoint W = C->mapToGlobal(QPoint(0, 0));
        return BaseTest::Grab(C).copy(O.X - W.x(), O.Y - W.y(), C->ClientWidth(), C->ClientHeight());
    }
    // The message always carries MK_LBUTTON, even for a move after the release, so a control that
    // trusted this flag instead of its own pressed state would fail the tests. The coordinates are
    // packed into 16-bit halves, so negative ones arrive correctly only if they are read back as
    // signed.
    static void Press(TWinControl *C, UINT Msg, int X, int Y) { C->Perform(Msg, MK_LBUTTON, MAKELPARAM(X, Y)); }
};

// ---- palette and fade bar

TEST_F(ColorControlsTest, ThePaletteFieldRunsThroughTheHuesTowardWhiteAndGrey)
{
    auto *P = New<TZpColorPalete>();
    // Rows run through the hues in steps of 32, columns from near white over the pure hue at 63 to
    // near grey. Column 0 is 63 of 64 steps toward white: 255 × 63 / 64 = 251.02, which gives 0xFB
    // for green and blue. In column 127 they rise toward 128 instead: 128 × 63 / 64 = 126, or
    // 0x7E.
    struct
    {
        int X, Y;
        TColor Expected;
    } const Pixels[] = {
        {63, 0, TColor(0x0000FF)},   // red
        {0, 0, TColor(0xFBFBFF)},    // toward white
        {127, 0, TColor(0x7E7E82)},  // toward mid grey: 255 + 63 × (128 − 255) / 64 = 129.98
        {63, 32, TColor(0x00FFFF)},  // yellow
        {63, 64, TColor(0x00FF00)},  // green
        {63, 128, TColor(0xFF0000)}, // blue
        {63, 16, TColor(0x0080FF)},  // halfway from red to yellow: 127.5 rounds to even 128
        {63, 191, TColor(0x0800FF)}, // one step short of red again: 255 × 1/32 = 7.97
    };
    for (const auto &Px : Pixels) {
        SCOPED_TRACE(testing::Message() << Px.X << "," << Px.Y);
        EXPECT_EQ(P->PictureColor(Px.X, Px.Y), Px.Expected);
    }
    auto *F = New<TZpColorFade>(80);
    EXPECT_EQ(F->PictureColor(0, 0), clWhite);
    EXPECT_EQ(F->PictureColor(64, 0), clRed);
    // The last column stops one step of 64 before black: 255 / 64 = 3.98, rounded to 4. The row
    // makes no difference, as the next check shows.
    EXPECT_EQ(F->PictureColor(127, 0), TColor(0x000004));
    EXPECT_EQ(F->PictureColor(127, 15), TColor(0x000004));
    // Halfway from white to red, green and blue are 127.5, which rounds to 128, or 0x80.
    EXPECT_EQ(F->PictureColor(32, 7), TColor(0x8080FF));
}

TEST_F(ColorControlsTest, TheMousePicksClampsAndFiresChange)
{
    auto *P = New<TZpColorPalete>();
    int Changes = 0;
    P->OnChange = [&](TObject *) { ++Changes; };
    // Before the first pick the colour reads 0 and the marker lies outside the picture, so colour
    // 0 alone does not mean that black was picked.
    EXPECT_EQ(P->FocusedColor(), 0);
    EXPECT_EQ(P->Marker(), TPoint(-1, -1));
    Press(P, WM_LBUTTONDOWN, 67, 4);
    EXPECT_EQ(P->FocusedColor(), TColor(0x0000FF));
    EXPECT_EQ(P->Marker(), TPoint(63, 0));
    EXPECT_EQ(Changes, 1);
    // Dragging outside clamps to the nearest edge pixel.
    Press(P, WM_MOUSEMOVE, -40, 500);
    // The client point less the margin is (-44, 496), clamped into 0..127 and 0..191.
    EXPECT_EQ(P->Marker(), TPoint(0, 191));
    EXPECT_EQ(P->FocusedColor(), P->PictureColor(0, 191));
    EXPECT_EQ(Changes, 2);
    // The same colour again fires nothing; after the release moves pick nothing.
    Press(P, WM_MOUSEMOVE, -41, 501);
    EXPECT_EQ(Changes, 2);
    Press(P, WM_LBUTTONUP, 0, 0);
    Press(P, WM_MOUSEMOVE, 4, 4);
    EXPECT_EQ(P->Marker(), TPoint(0, 191));
    // Pixel (0, 0) is the same almost-white as the last one: no change.
    Press(P, WM_LBUTTONDOWN, 4, 4);
    EXPECT_EQ(P->FocusedColor(), TColor(0xFBFBFF));
    EXPECT_EQ(Changes, 2);
    Press(P, WM_MOUSEMOVE, 67, 36);
    EXPECT_EQ(P->FocusedColor(), TColor(0x00FFFF));
    EXPECT_EQ(Changes, 3);
    // The release point is not picked. If it were, the near white there would count as a change
    // and the total checked after the next press would be 5, not 4.
    Press(P, WM_LBUTTONUP, 4, 4);
    // Read-only does not stop picking; a veto does, keeping colour and marker.
    P->SetReadOnly(true);
    Press(P, WM_LBUTTONDOWN, 67, 4);
    Press(P, WM_LBUTTONUP, 67, 4);
    EXPECT_EQ(P->FocusedColor(), TColor(0x0000FF));
    EXPECT_EQ(Changes, 4);
    P->OnCanChange = [](TObject *, bool &Can) { Can = false; };
    // The veto covers the mouse as well as SetFocusedColor, and it must leave colour and marker as
    // a matching pair.
    Press(P, WM_LBUTTONDOWN, 100, 100);
    Press(P, WM_LBUTTONUP, 100, 100);
    P->SetFocusedColor(clBlue);
    EXPECT_EQ(P->FocusedColor(), TColor(0x0000FF));
    EXPECT_EQ(P->Marker(), TPoint(63, 0));
    EXPECT_EQ(Changes, 4);
    // SetColorAt picks without the event.
    P->OnCanChange = nullptr;
    // SetColorAt takes client coordinates like the mouse, so the margin is added to row 64.
    P->SetColorAt(67, 4 + 64);
    EXPECT_EQ(P->FocusedColor(), TColor(0x00FF00));
    EXPECT_EQ(Changes, 4);
}

TEST_F(ColorControlsTest, FocusedColorFindsTheNearestPixelWithoutEvents)
{
    auto *P = New<TZpColorPalete>();
    auto *F = New<TZpColorFade>(80);
    int Changes = 0;
    P->OnChange = F->OnChange = [&](TObject *) { ++Changes; };
    // Setting a colour searches the picture for it and moves the marker there. Pure red lies in
    // column 63 of the palette but in column 64 of the fade bar.
    P->SetFocusedColor(TColor(0x0000FF));
    EXPECT_EQ(P->Marker(), TPoint(63, 0));
    F->SetFocusedColor(TColor(0x0000FF));
    EXPECT_EQ(F->Marker(), TPoint(64, 0));
    EXPECT_EQ(F->FocusedColor(), TColor(0x0000FF));
    // A colour not in the field: the found pixel's colour, not the one asked for.
    P->SetFocusedColor(TColor(0x0101FE));
    EXPECT_EQ(P->FocusedColor(), TColor(0x0000FF));
    P->SetFocusedColor(TColor(0x123456));
    EXPECT_NE(P->FocusedColor(), TColor(0x123456));
    EXPECT_EQ(P->FocusedColor(), P->PictureColor(P->Marker().X, P->Marker().Y));
    // System colours are matched by their current value on both.
    auto *P2 = New<TZpColorPalete>(100);
    auto *F2 = New<TZpColorFade>(170);
    // A system colour is an index with the high bit set, not an RGB value. One pair of controls
    // gets the index and the other the resolved colour, and both must end on the same pixel.
    P->SetFocusedColor(clBtnFace);
    F->SetFocusedColor(clBtnFace);
    P2->SetFocusedColor(ColorToRGB(clBtnFace));
    F2->SetFocusedColor(ColorToRGB(clBtnFace));
    EXPECT_EQ(P->Marker(), P2->Marker());
    EXPECT_EQ(F->Marker(), F2->Marker());
    // Equal markers alone would also pass if every search ended on the first pixel, so that case
    // is ruled out.
    EXPECT_NE(P->Marker(), TPoint(0, 0));
    EXPECT_NE(F->Marker(), TPoint(0, 0));
    EXPECT_EQ(Changes, 0);
}

TEST_F(ColorControlsTest, ANewFadeColourKeepsTheMarkerAndTakesTheColourUnderIt)
{
    auto *F = New<TZpColorFade>();
    int Changes = 0;
    F->OnChange = [&](TObject *) { ++Changes; };
    F->SetFocusedColor(clRed);
    // The marker stays in the centre column, which shows the centre colour unmixed. The focused
    // colour therefore becomes lime without a new search.
    F->SetColorCenter(clLime);
    EXPECT_EQ(F->Marker(), TPoint(64, 0));
    EXPECT_EQ(F->FocusedColor(), clLime);
    F->SetColorBottom(clBlue);
    // Column 127 is 63 of 64 steps from lime to blue: blue is 251 (0xFB), and what is left of
    // green is 4.
    EXPECT_EQ(F->PictureColor(127, 0), TColor(0xFB0400));
    F->SetColorTop(clBlack);
    EXPECT_EQ(F->PictureColor(0, 0), clBlack);
    // Top and bottom colours do not reach the centre column, so the colour under the marker is
    // still lime.
    EXPECT_EQ(F->FocusedColor(), clLime);
    EXPECT_EQ(Changes, 0);
}

TEST_F(ColorControlsTest, PaintKeepsTheFixedSizeAndDrawsThePictureAndTheMarker)
{
    auto *P = New<TZpColorPalete>();
    auto *F = New<TZpColorFade>(240);
    P->SetFocusedColor(clRed);
    F->SetFocusedColor(clRed);
    for (TZpColorPickSurface *S : std::vector<TZpColorPickSurface *>{P, F}) {
        // Bounds that are far too large must not last: after painting, the client is the picture
        // plus 4 on each side, 128 + 8 by 192 + 8 for the palette and 128 + 8 by 16 + 8 for the
        // bar.
        S->SetBounds(S->Left(), S->Top(), 300, 400);
        ClientShot(S);
    }
    EXPECT_EQ(P->ClientWidth(), 136);
    EXPECT_EQ(P->ClientHeight(), 200);
    EXPECT_EQ(F->ClientWidth(), 136);
    EXPECT_EQ(F->ClientHeight(), 24);

    const QImage PI = ClientShot(P);
    const TColor Face = P->Colors()->Color();
    EXPECT_EQ(BaseTest::PixelAt(PI, 0, 0), Face);
    EXPECT_EQ(BaseTest::PixelAt(PI, 4 + 20, 4 + 100), P->PictureColor(20, 100));
    EXPECT_EQ(BaseTest::PixelAt(PI, 135, 199), Face);
    // The ring around the picked pixel (63, 0): white outside, black inside.
    EXPECT_EQ(BaseTest::PixelAt(PI, 4 + 63 + 4, 4), clWhite);
    EXPECT_EQ(BaseTest::PixelAt(PI, 4 + 63 + 4, 5), clBlack);

    const QImage FI = ClientShot(F);
    // Client point (14, 12) less the margin is picture pixel (10, 8), far enough from the marker
    // in column 64 to show the plain picture.
    EXPECT_EQ(BaseTest::PixelAt(FI, 4 + 10, 12), F->PictureColor(10, 8));
    // The bar at column 64: white frame from x 68, black one a pixel inside.
    EXPECT_EQ(BaseTest::PixelAt(FI, 68, 12), clWhite);
    EXPECT_EQ(BaseTest::PixelAt(FI, 69, 12), clBlack);
    // Two pixels in from the left edge of the marker the picture shows again: 70 - 4 = column 66.
    EXPECT_EQ(BaseTest::PixelAt(FI, 70, 12), F->PictureColor(66, 8));
}

// ---- colour edit

TEST_F(ColorControlsTest, TheColourShowsAsTextSwatchAndValues)
{
    auto *E = New<TZpColorEdit>();
    E->SetBounds(10, 10, 200, 21);
    EXPECT_EQ(E->ColorValue(), clNone);
    EXPECT_EQ(E->Text(), QString());
    EXPECT_TRUE(E->Value().IsNull());
    EXPECT_EQ(E->ButtonImgIdxNormal(), 132);
    E->SetColorValue(clRed);
    // The text is the colour's number as six hexadecimal digits in blue, green, red order, so red
    // reads as 0000FF and as the integer 255.
    EXPECT_EQ(E->Text(), QStringLiteral("$0000FF"));
    EXPECT_EQ(E->AsInteger(), 255);
    EXPECT_EQ(E->Value().AsInteger(), 255);
    EXPECT_EQ(E->Value().VarType(), varInteger);
    EXPECT_EQ(E->ColorPanel()->Color(), clRed);
    EXPECT_TRUE(E->Valid());

    // Set is what goes in, Stored and Text what must come out. A required edit turns none into
    // black; a system colour is stored resolved.
    struct
    {
        const char *Name;
        bool Required;
        TColor Set;
        TColor Stored;
        QString Text;
    } const Cases[] = {
        {"none, required", true, clNone, clBlack, QStringLiteral("$000000")},
        {"none", false, clNone, clNone, QString()},
        {"system colour", false, clBtnFace, ColorToRGB(clBtnFace), "$" + IntToHex(ColorToRGB(clBtnFace), 6)},
        {"seven digits", false, TColor(0x123456), TColor(0x123456), QStringLiteral("$123456")},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        // Starting from yellow makes sure that the results come from this case and are not left
        // over from the one before. The required flag is set before the colour because it decides
        // how none is stored.
        E->SetColorValue(clYellow);
        E->SetColorValueEnter(clYellow);
        E->SetRequiredValue(C.Required);
        E->SetColorValue(C.Set);
        EXPECT_EQ(E->ColorValue(), C.Stored);
        EXPECT_EQ(E->Text(), C.Text);
        E->SetColorValueEnter(C.Set);
        EXPECT_EQ(E->ColorValueEnter(), C.Stored);
        EXPECT_EQ(E->TextEnter(), C.Text);
        // The entry value goes through the same conversion as the value, so the two compare equal
        // even where Set and Stored differ.
        EXPECT_FALSE(E->Modified());
    }
    E->SetRequiredValue(false);
    // The crossed swatch: white with black diagonals.
    E->SetColorValue(clNone);
    const QImage Sw = BaseTest::Grab(E->ColorPanel());
    EXPECT_EQ(BaseTest::PixelAt(Sw, Sw.width() / 2, 2), clWhite);
    // The diagonals meet the left edge only in the corners, so black halfway down it belongs to a
    // frame.
    EXPECT_EQ(BaseTest::PixelAt(Sw, 0, Sw.height() / 2), clBlack);
    // The diagonals cross in the middle.
    int Black = 0;
    for (int Y = Sw.height() / 2 - 1; Y <= Sw.height() / 2 + 1; ++Y)
        for (int X = Sw.width() / 2 - 1; X <= Sw.width() / 2 + 1; ++X)
            Black += BaseTest::PixelAt(Sw, X, Y) == clBlack;
    // One line crossing a block of 3 × 3 pixels covers about three of them. The exact count
    // depends on how the lines are rasterised, hence a lower bound.
    EXPECT_GE(Black, 3);

    // Value and AsInteger setters.
    E->SetValue(Variant(0x345678));
    EXPECT_EQ(E->ColorValue(), TColor(0x345678));
    E->SetValue(Variant(QStringLiteral("modrá")));
    EXPECT_EQ(E->ColorValue(), clNone);
    // Gives the following Null a colour to clear.
    E->SetValue(Variant(255));
    E->SetValue(Null());
    EXPECT_EQ(E->ColorValue(), clNone);
    // Only the low three bytes count: the 0x7F on top is dropped and 00FF00 remains.
    E->SetAsInteger(int(0x7F00FF00));
    EXPECT_EQ(E->ColorValue(), TColor(0x00FF00));
    // Text writes read the text, decimal or hexadecimal; anything else is none.
    E->SetText(QStringLiteral("255"));
    EXPECT_EQ(E->ColorValue(), clRed);
    E->SetText(QStringLiteral("červená"));
    EXPECT_EQ(E->ColorValue(), clNone);
}

TEST_F(ColorControlsTest, TypingMovesTheSwatchButNotTheColour)
{
    auto *E = New<TZpColorEdit>();
    E->SetBounds(10, 10, 200, 21);
    E->SetColorValue(clLime);
    // Makes lime the entry value, so that Modified would react if typing touched the stored
    // colour.
    E->SetValueToEnter();
    E->SetFocus();
    E->SelectAll();
    TypeText(E, QStringLiteral("255"));
    EXPECT_EQ(E->EditWindow()->Text(), QStringLiteral("255"));
    // Valid compares the text with its canonical form. 255 can be read as red, but it would be
    // written as $0000FF.
    EXPECT_FALSE(E->Valid());
    EXPECT_EQ(E->ColorPanel()->Color(), clRed);
    EXPECT_EQ(E->ColorValue(), clLime);
    EXPECT_FALSE(E->Modified());
    // Lower-case digits: the colour is read, the text is not the canonical form.
    E->SelectAll();
    TypeText(E, QStringLiteral("$0000ff"));
    EXPECT_FALSE(E->Valid());
    E->SelectAll();
    TypeText(E, QStringLiteral("$0000FF"));
    EXPECT_TRUE(E->Valid());
    // Unreadable text reads as none: invalid unless empty and not required.
    E->SelectAll();
    TypeText(E, QStringLiteral("x"));
    EXPECT_FALSE(E->Valid());
    EXPECT_EQ(E->ColorPanel()->Color(), clNone);
    E->SelectAll();
    PressKey(E, Qt::Key_Delete);
    EXPECT_TRUE(E->Valid());
    // The same empty text turns invalid through the flag alone, without another key.
    E->SetRequiredValue(true);
    EXPECT_FALSE(E->Valid());
}

TEST_F(ColorControlsTest, HidingTheTextMakesTheSwatchFillTheEdit)
{
    auto *E = New<TZpColorEdit>();
    E->SetBounds(10, 10, 200, 21);
    E->SetColorValue(clBlue);
    const TRect Shown = E->GetEditRect();
    EXPECT_EQ(E->ColorPanel()->Left(), 2 + 2);
    // The swatch is one and a half times as wide as the edit area is high. The text starts 3
    // pixels after it: left edge 4, plus the width, plus 3.
    EXPECT_EQ(E->ColorPanel()->Width(), Shown.Height() * 3 / 2);
    EXPECT_EQ(Shown.Left, E->ColorPanel()->Width() + 4 + 3);
    E->SetShowColorValue(false);
    EXPECT_TRUE(E->SelectOnly());
    EXPECT_EQ(E->Mode(), bemSelectOnly);
    EXPECT_EQ(E->ColorValue(), clBlue);
    EXPECT_EQ(E->Text(), QString());
    const TRect Hidden = E->GetEditRect();
    // The qualified call skips the override, so it gives the area before the swatch takes its
    // share.
    const TRect Base = E->TCustomZpButtonEdit::GetEditRect();
    EXPECT_EQ(E->ColorPanel()->BoundsRect(), TRect(Base.Left + 2, Base.Top + 2, Base.Right - 2, Base.Bottom - 2));
    // The text area starts at the right edge, so nothing of it is left to type in.
    EXPECT_EQ(Hidden.Left, Base.Right);
    EXPECT_EQ(E->ColorPanel()->Color(), clBlue);
    // Without visible text there is nothing to edit, so the request is ignored while the text is
    // hidden.
    E->SetSelectOnly(false);
    EXPECT_TRUE(E->SelectOnly());
    // The chooser's colour shows in the swatch.
    SetDialogResponder([](const QString &, const QString &, QString &V) {
        V = QStringLiteral("$00FF00");
        return int(mrOk);
    });
    E->DoButton1Click();
    EXPECT_EQ(E->ColorValue(), clLime);
    EXPECT_EQ(E->ColorPanel()->Color(), clLime);
    E->SetShowColorValue(true);
    EXPECT_EQ(E->Text(), QStringLiteral("$00FF00"));
    // Showing the text again does not bring typing back by itself. The edit stays select-only
    // until that is cleared explicitly.
    EXPECT_TRUE(E->SelectOnly());
    E->SetSelectOnly(false);
    EXPECT_EQ(E->Mode(), bemEditable);
}

TEST_F(ColorControlsTest, TheChooserSetsTheColourThenSelectsAndChanges)
{
    auto *E = New<TZpColorEdit>();
    E->SetBounds(10, 10, 200, 21);
    E->SetColorValue(clRed);
    std::vector<QString> Events;
    E->OnButtonClick = [&](TObject *) { Events.push_back("button"); };
    // Records the text at the time of the event, which proves that the new colour is already in
    // place when OnSelect runs.
    E->OnSelect = [&](TObject *) { Events.push_back("select " + E->Text()); };
    E->OnChange = [&](TObject *) { Events.push_back("change"); };
    QString Shown;
    // The responder captures this by reference, so the test can switch from OK to Cancel between
    // clicks without installing another one.
    int Result = mrOk;
    SetDialogResponder([&](const QString &, const QString &Text, QString &V) {
        Shown = Text;
        V = QStringLiteral("$FF0000");
        return Result;
    });
    Events.clear();
    E->DoButton1Click();
    EXPECT_EQ(Shown, QStringLiteral("$0000FF"));
    EXPECT_EQ(E->ColorValue(), clBlue);
    EXPECT_EQ(Events, (std::vector<QString>{"button", "select $FF0000", "change"}));

    // Cancelled, or vetoed: nothing changes and nothing fires but the button.
    E->SetColorValue(clRed);
    // Drops whatever setting the colour may have recorded, so that only the two clicks below
    // count.
    Events.clear();
    Result = mrCancel;
    E->DoButton1Click();
    E->OnCanChange = [](TObject *, bool &Can) { Can = false; };
    Result = mrOk;
    E->DoButton1Click();
    EXPECT_EQ(E->ColorValue(), clRed);
    EXPECT_EQ(Events, (std::vector<QString>{"button", "button"}));
}

TEST_F(ColorControlsTest, EntryColourAndClearing)
{
    auto *E = New<TZpColorEdit>();
    E->SetBounds(10, 10, 200, 21);
    E->SetColorValue(clRed);
    E->SetValueToEnter();
    EXPECT_EQ(E->ColorValueEnter(), clRed);
    E->SetColorValue(clBlue);
    // Modified compares the value with the entry value, and only the former has moved to blue.
    EXPECT_TRUE(E->Modified());
    E->SetEnterToValue();
    EXPECT_EQ(E->ColorValue(), clRed);
    E->Clear();
    EXPECT_EQ(E->ColorValue(), clNone);
    EXPECT_EQ(E->ColorValueEnter(), clRed);
    E->SetColorValue(clRed);
    // Despite its name this clears the value and leaves the entry value alone, just as Clear does
    // above. ClearEnterValue is the call that empties the entry value and its text.
    E->ClearEnter();
    EXPECT_EQ(E->ColorValue(), clNone);
    EXPECT_EQ(E->ColorValueEnter(), clRed);
    E->ClearEnterValue();
    EXPECT_EQ(E->ColorValueEnter(), clNone);
    EXPECT_EQ(E->TextEnter(), QString());
}

} // namespace
