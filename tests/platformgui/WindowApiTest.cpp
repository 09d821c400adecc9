// The window functions that owner-drawn scrolling views use: the mouse capture, redraw switched
// off and on, window regions, scrolling a part of the client area, cursors made from pictures,
// text output clipped and opaque, and a control's own hint-window class.
#include "GuiTestSupport.h"

#include "platform/Controls.h"
#include "platform/Cursors.h"
#include "platform/Forms.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace GuiTest;

namespace {

// A windowed control that records some messages and its paints; it paints horizontal stripes
// that follow its content offset, as a scrolling view does.
class TRecorder : public TCustomControl
{
public:
    using TCustomControl::TCustomControl;
    // Copies of the mouse moves and left presses, kept whole so that a test can read the client
    // coordinates out of LParam.
    std::vector<TMessage> Mouse;
    std::vector<LPARAM> CaptureChanged;
    // The clip rectangle of each paint, in order. Tests compare its size before and after a step,
    // or check which rows a repaint covered.
    std::vector<TRect> Paints;
    // Added to a content row to get its client row, so -10 means the content has moved up: client
    // row 26 then shows content row 36.
    int Offset = 0;

    // Records first and then passes the message on, so the control still behaves as an ordinary
    // one.
    void WndProc(TMessage &Message) override
    {
        if (Message.Msg == WM_MOUSEMOVE || Message.Msg == WM_LBUTTONDOWN)
            Mouse.push_back(Message);
        if (Message.Msg == WM_CAPTURECHANGED)
            CaptureChanged.push_back(Message.LParam);
        TCustomControl::WndProc(Message);
    }
    // The stripe colour of content row Y.
    static TColor Stripe(int Y) { return (Y / 4) % 2 ? TColor(0x3060C0) : TColor(0xF0E0D0); }

protected:
    void Paint() override
    {
        // Painting stays within the clip, so rows that the system did not ask for keep the pixels
        // they had. The scrolling test depends on this.
        const TRect Clip = Canvas()->ClipRect();
        Paints.push_back(Clip);
        for (int y = Clip.Top; y < Clip.Bottom; ++y) {
            // Rows 0 to 19 are a fixed grey header that ignores Offset. Below it the colour
            // changes every 4 rows: client row 26 is Stripe(26), 26 / 4 = 6, the light colour;
            // with Offset -10 it is Stripe(36), 36 / 4 = 9, the dark one.
            Canvas()->Brush()->SetColor(y < 20 ? TColor(clGray) : Stripe(y - Offset));
            Canvas()->FillRect(Rect(Clip.Left, y, Clip.Right, y + 1));
        }
    }
};

// A form with two recorders of equal size, side by side. Their left edges are 140 pixels apart and
// their tops level, which the capture test uses in its arithmetic.
class WindowApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PinFonts();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(50, 50, 300, 200);
        Form->SetColor(clWhite);
        A = New(10, 10, 100, 80);
        B = New(150, 10, 100, 80);
        Form->Show();
        // Lets the paints caused by showing the form arrive now, before a test begins to count.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The capture is shared by the whole program, so it is given up while the recorders still
        // live and cannot leak into the next test.
        ReleaseCapture();
        Form.reset();
    }
    // The form is both owner, which frees the control, and parent, which shows it. The fixture's
    // raw pointers therefore must not be used after Form.reset().
    TRecorder *New(int X, int Y, int W, int H)
    {
        auto *C = new TRecorder(Form.get());
        C->SetParent(Form.get());
        C->SetBounds(X, Y, W, H);
        return C;
    }
    // Delivers a move synchronously to Target, with At in Target's own coordinates. The global
    // position is worked out as well, since a capture holder elsewhere needs it to get its own
    // coordinates.
    static void MoveOver(TControl *Target, QPoint At)
    {
        QMouseEvent Move(QEvent::MouseMove, At, Target->mapToGlobal(At), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Target, &Move);
    }
    std::unique_ptr<TForm> Form;
    TRecorder *A = nullptr;
    TRecorder *B = nullptr;
};

TEST_F(WindowApiTest, TheCaptureTakesEveryMouseMessageInItsClientCoordinates)
{
    // The result is the previous holder, here none.
    EXPECT_EQ(SetCapture(A->Handle()), 0u);
    EXPECT_EQ(GetCapture(), A->Handle());
    // A move over B reaches A, in A's coordinates (outside A: no non-client message).
    MoveOver(B, QPoint(5, 6));
    EXPECT_TRUE(B->Mouse.empty());
    ASSERT_EQ(A->Mouse.size(), 1u);
    EXPECT_EQ(A->Mouse[0].Msg, UINT(WM_MOUSEMOVE));
    // B starts at x = 150 and A at 10, so x = 5 in B is 150 + 5 - 10 = 145 in A. The tops are
    // level, so y stays 6.
    EXPECT_EQ(SmallPointToPoint(A->Mouse[0].LParam), TPoint(145, 6));
    MoveOver(A, QPoint(-20, 90));
    ASSERT_EQ(A->Mouse.size(), 2u);
    // Each half of LParam has to be read as a signed 16-bit number, or -20 would come back as
    // 65516.
    EXPECT_EQ(SmallPointToPoint(A->Mouse[1].LParam), TPoint(-20, 90));

    // Handed over: the old holder is told who has it now; released: told with 0.
    EXPECT_EQ(SetCapture(B->Handle()), A->Handle());
    EXPECT_EQ(A->CaptureChanged, (std::vector<LPARAM>{LPARAM(B->Handle())}));
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(B->CaptureChanged, (std::vector<LPARAM>{0}));
    EXPECT_EQ(GetCapture(), 0u);
    // With the capture gone the same move goes to the control under it again: B records it and A's
    // count stays at 2.
    MoveOver(B, QPoint(5, 6));
    EXPECT_EQ(B->Mouse.size(), 1u);
    EXPECT_EQ(A->Mouse.size(), 2u);

    // A window that goes takes its capture along.
    SetCapture(B->Handle());
    delete B;
    // The form's destructor frees what it still owns; B has already left it, and the cleared
    // pointer keeps the fixture from holding a dead control.
    B = nullptr;
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(SetCapture(HWND(0x7FFFFFF0)), 0u) << "an unknown window cannot take it";
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(WindowApiTest, RedrawOffPaintsNothingUntilItIsOnAgain)
{
    // Showing the form has already painted A, so the test compares with this count and not with
    // zero.
    const std::size_t Before = A->Paints.size();
    A->Perform(WM_SETREDRAW, 0, 0);
    A->Repaint();
    EXPECT_EQ(A->Paints.size(), Before);
    A->Perform(WM_SETREDRAW, 1, 0);
    QApplication::processEvents();
    A->Repaint();
    EXPECT_GT(A->Paints.size(), Before);
}

TEST_F(WindowApiTest, AWindowRegionShapesTheWindowAndIsOwnedByIt)
{
    HRGN Rgn = CreateRectRgn(0, 0, 30, 30);
    HRGN Second = CreateRectRgn(60, 40, 100, 80);
    // The union is written into Rgn and keeps no tie to Second, which can be deleted at once. Rgn
    // itself is not deleted here, because SetWindowRgn takes it over.
    CombineRgn(Rgn, Rgn, Second, RGN_OR);
    DeleteObject(Second);
    EXPECT_NE(SetWindowRgn(A->Handle(), Rgn, true), 0);
    EXPECT_FALSE(IsRegion(Rgn)) << "the window owns the region";
    // CreateRectRgn takes right and bottom edges, QRegion takes width and height: 60, 40, 100, 80
    // becomes 60, 40, 40, 40.
    EXPECT_EQ(A->mask(), QRegion(0, 0, 30, 30) + QRegion(60, 40, 40, 40));
    const QImage Shaped = Form->grab().toImage();
    // The form's picture is in form coordinates, so A's position of 10, 10 is added. Row 10 of A
    // lies in the grey header.
    EXPECT_EQ(PixelAt(Shaped, 10 + 5, 10 + 10), TColor(clGray)) << "inside the region";
    // Point 50, 25 of A falls in the gap between the two rectangles, the first ending at 30 and
    // the second starting at 60, 40.
    EXPECT_EQ(PixelAt(Shaped, 10 + 50, 10 + 25), TColor(clWhite)) << "outside: the form shows";
    EXPECT_NE(SetWindowRgn(A->Handle(), 0, false), 0);
    EXPECT_TRUE(A->mask().isEmpty());
    EXPECT_EQ(SetWindowRgn(HWND(0x7FFFFFF0), CreateRectRgn(0, 0, 1, 1), false), 0);
}

TEST_F(WindowApiTest, ScrollingAPartOfTheClientRepaintsOnlyWhatItUncovers)
{
    // Renders the whole control through Paint, which also adds to Paints. It is therefore called
    // after the recorded paints have been checked.
    auto Full = [&] {
        QImage I(A->width(), A->height(), QImage::Format_ARGB32_Premultiplied);
        A->render(&I);
        return I;
    };
    // Paints still waiting would otherwise arrive after the clear below and count as caused by the
    // scroll.
    QApplication::processEvents();
    // The content moves up by 10 below a fixed 20-pixel header.
    A->Offset = -10;
    const TRect Below(0, 20, A->ClientWidth(), A->ClientHeight());
    A->Paints.clear();
    // Below serves as both the scrolled part and the clip, so no row moves into the header. Client
    // rows 20 to 79 move up by 10, which uncovers rows 70 to 79. Offset was changed beforehand so
    // that those rows are painted for the new position.
    ASSERT_TRUE(ScrollWindow(A->Handle(), 0, -10, &Below, &Below));
    QApplication::processEvents();
    ASSERT_FALSE(A->Paints.empty());
    for (const TRect &R : A->Paints)
        EXPECT_GE(R.Top, 20) << "the header is not painted again";
    // Taken before Repaint, so this is the picture the scroll left behind, to be compared with a
    // full repaint.
    const QImage Scrolled = Form->grab(QRect(A->Left(), A->Top(), A->Width(), A->Height())).toImage();
    A->Repaint();
    const QImage Repainted = Full();
    // The stripes are horizontal, so one column stands for the whole row. The stripe pattern
    // repeats after 8 rows and the shift is 10, so content that had not moved would not match.
    for (int y = 0; y < A->height(); ++y)
        ASSERT_EQ(PixelAt(Scrolled, 30, y), PixelAt(Repainted, 30, y)) << "row " << y;

    // Without a rectangle the child controls move along.
    auto *Child = new TRecorder(A);
    Child->SetParent(A);
    Child->SetBounds(5, 30, 10, 10);
    ASSERT_TRUE(ScrollWindow(A->Handle(), 12, -4, nullptr, nullptr));
    // The child was at 5, 30 to 15, 40; moving by 12 and -4 gives 17, 26 to 27, 36.
    EXPECT_EQ(Child->BoundsRect(), Rect(17, 26, 27, 36));
    EXPECT_FALSE(ScrollWindow(HWND(0x7FFFFFF0), 1, 1, nullptr, nullptr));
}

TEST_F(WindowApiTest, CursorsComeFromPicturesWithTheirHotSpots)
{
    QImage Arrow(24, 24, QImage::Format_ARGB32_Premultiplied);
    Arrow.fill(Qt::transparent);
    Arrow.setPixel(3, 4, qRgba(0, 0, 0, 255));
    const HCURSOR Made = CreateCursorFromImage(Arrow, TPoint(3, 4));
    ASSERT_NE(Made, 0u);
    EXPECT_EQ(CursorOfHandle(Made).hotSpot(), QPoint(3, 4));
    EXPECT_EQ(CreateCursorFromImage(QImage(), TPoint()), 0u);

    // A picture file with its hot spot in the PNG text; the same file gives the same cursor.
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("move.png"));
    QImage Marked(Arrow);
    // Differs from the 3, 4 used above, so the result shows that the hot spot came from the file's
    // text.
    Marked.setText(QStringLiteral("HotSpot"), QStringLiteral("11,2"));
    ASSERT_TRUE(Marked.save(File, "PNG"));
    const HCURSOR Loaded = LoadCursor(File);
    ASSERT_NE(Loaded, 0u);
    EXPECT_EQ(LoadCursor(File), Loaded);
    EXPECT_EQ(CursorOfHandle(Loaded).hotSpot(), QPoint(11, 2));
    EXPECT_EQ(LoadCursor(Dir.filePath(QStringLiteral("missing.png"))), 0u);

    // The current cursor is the program's; destroying it ends it, a shared one stays.
    EXPECT_EQ(SetCursor(Loaded), 0u);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->hotSpot(), QPoint(11, 2));
    // SetCursor returns the cursor it replaces.
    EXPECT_EQ(SetCursor(Made), Loaded);
    EXPECT_EQ(QGuiApplication::overrideCursor()->hotSpot(), QPoint(3, 4));
    EXPECT_TRUE(DestroyCursor(Made));
    EXPECT_EQ(GetCursor(), 0u);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The handle died with the first call, so a second one fails.
    EXPECT_FALSE(DestroyCursor(Made));
    EXPECT_TRUE(DestroyCursor(Loaded));
    // Destroying a cursor loaded from a file reports success, yet its handle still yields the
    // picture and hot spot.
    EXPECT_EQ(CursorOfHandle(Loaded).hotSpot(), QPoint(11, 2));
}

TEST(WindowApiText, ExtTextOutClipsAndFillsAsAsked)
{
    PinFonts();
    TBitmap B;
    WhiteBitmap(B, 200, 40);
    TCanvas *C = B.Canvas();
    C->Font()->SetHeight(-20);
    C->Font()->SetColor(clBlack);
    C->Brush()->SetStyle(bsClear);
    C->SetBkColor(TColor(0x00FFFF));
    // Sets a known pen position, so that the check further down can show that text output leaves
    // it alone.
    C->MoveTo(1, 2);
    const TRect R(10, 5, 40, 35);
    // Opaque: R in the background colour although the background mode is transparent.
    ASSERT_TRUE(ExtTextOut(C, 12, 8, ETO_OPAQUE | ETO_CLIPPED, &R, QStringLiteral("Rozvrh hodin")));
    const QImage Img = B.Image();
    // This point is inside R but below the glyphs, so it shows the fill itself.
    EXPECT_EQ(PixelAt(Img, 38, 33), TColor(0x00FFFF));
    EXPECT_TRUE(HasInk(Img, R, TColor(0x00FFFF)));
    EXPECT_FALSE(HasInk(Img, Rect(40, 0, 200, 40))) << "clipped to R";
    EXPECT_EQ(C->PenPos(), TPoint(1, 2));

    // Whitened again, so that neither fill nor glyphs of the first call can count in the second.
    WhiteBitmap(B, 200, 40);
    C->Font()->SetHeight(-20);
    C->Brush()->SetStyle(bsClear);
    // With no options R has no effect: the text runs past x = 40 and the ground stays white.
    ASSERT_TRUE(ExtTextOut(C, 12, 8, 0, &R, QStringLiteral("Rozvrh hodin")));
    EXPECT_TRUE(HasInk(B.Image(), Rect(40, 0, 200, 40))) << "not clipped without ETO_CLIPPED";
    EXPECT_EQ(PixelAt(B.Image(), 38, 33), TColor(clWhite));
    EXPECT_FALSE(ExtTextOut(nullptr, 0, 0, 0, nullptr, QStringLiteral("x")));
}

// A line shaped once draws the pixels of the same text drawn as a string: fonts, alignments,
// clipping and backgrounds, text that needs fallback fonts; shaped in another font, turned or
// decorated it is drawn as the string in the canvas's font.
TEST(WindowApiText, AShapedLineDrawsThePixelsOfItsTextDrawnAsAString)
{
    PinFonts();
    // One way of drawing the line. Each case is drawn twice, as a string and as a shaped line, and
    // the two bitmaps must be equal.
    struct TCase
    {
        const char *Name;
        QString Text;
        int Height;
        TFontStyles Style;
        unsigned Align;
        UINT Options;
        bool Opaque;
        // In tenths of a degree, counterclockwise: 900 makes the text run straight up.
        int Orientation;
        bool ShapeInOtherFont;
    };
    const QString Czech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy");
    const TCase Cases[] = {
        {"plain", Czech, -12, {}, TA_LEFT | TA_TOP, 0, false, 0, false},
        {"bold, large", QStringLiteral("Algoritmy a datové struktury"), -19, {fsBold}, TA_LEFT | TA_TOP, 0, false, 0, false},
        {"small", QStringLiteral("Lab 2 · B204"), -9, {}, TA_LEFT | TA_TOP, 0, false, 0, false},
        {"centred", Czech, -13, {}, TA_CENTER | TA_TOP, 0, false, 0, false},
        {"right, baseline", Czech, -13, {fsItalic}, TA_RIGHT | TA_BASELINE, 0, false, 0, false},
        {"bottom", Czech, -13, {}, TA_LEFT | TA_BOTTOM, 0, false, 0, false},
        {"clipped", Czech, -16, {}, TA_LEFT | TA_TOP, ETO_CLIPPED, false, 0, false},
        {"opaque background", Czech, -12, {}, TA_LEFT | TA_TOP, ETO_OPAQUE, true, 0, false},
        {"other scripts", QStringLiteral("Ωμέγα Ж 数学 ✓ fi"), -14, {}, TA_LEFT | TA_TOP, 0, false, 0, false},
        {"underlined", Czech, -12, {fsUnderline}, TA_LEFT | TA_TOP, 0, false, 0, false},
        {"turned", Czech, -12, {}, TA_LEFT | TA_TOP, 0, false, 900, false},
        {"shaped in another font", Czech, -12, {fsBold}, TA_LEFT | TA_TOP, 0, false, 0, true},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Everything up to the output call is the same for both ways, so a difference in pixels
        // can come only from the shaping.
        auto Draw = [&](TBitmap &B, bool Shaped) {
            B.SetPixelFormat(pf32bit);
            B.SetSize(420, 120);
            TCanvas *C = B.Canvas();
            C->Brush()->SetColor(clWhite);
            C->FillRect(Rect(0, 0, 420, 120));
            C->Font()->SetName(QStringLiteral("DejaVu Sans"));
            C->Font()->SetHeight(Case.Height);
            C->Font()->SetStyle(Case.Style);
            C->Font()->SetColor(TColor(0x402010));
            C->Brush()->SetStyle(Case.Opaque ? bsSolid : bsClear);
            C->Brush()->SetColor(TColor(0xC0F0FF));
            C->SetTextAlign(Case.Align);
            // R starts at x = 30 while left-aligned text starts at 12, so clipping really cuts the
            // beginning of the line.
            const TRect R(30, 30, 260, 52);
            // TA_CENTER is 6 and contains the bit of TA_RIGHT, which is 2. Centring has to be
            // tested first and against its full mask; a plain test for TA_RIGHT would send centred
            // text to 400.
            const int X = (Case.Align & TA_CENTER) == TA_CENTER ? 210 : (Case.Align & TA_RIGHT) ? 400 : Case.Orientation ? 60 : 12;
            // Turned text climbs from its start, so it begins near the bottom of the 120-pixel
            // bitmap.
            const int Y = Case.Orientation ? 110 : 34;
            if (!Shaped) {
                C->Font()->SetOrientation(Case.Orientation);
                ExtTextOut(C, X, Y, Case.Options, &R, Case.Text);
                return;
            }
            TShapedText Line;
            if (Case.ShapeInOtherFont) {
                TFont Other;
                Other.Assign(C->Font());
                // The line is shaped at height 20 while the canvas font stays at 12, so its glyphs
                // do not fit the canvas and the output must follow the canvas font.
                Other.SetHeight(-20);
                Line = TShapedText(Case.Text, Other.ToQFont());
            } else {
                Line = TShapedText(Case.Text, C->Font()->ToQFont());
            }
            // Set after shaping, so the turned case gets a line that was shaped upright.
            C->Font()->SetOrientation(Case.Orientation);
            ExtTextOut(C, X, Y, Case.Options, &R, Line);
        };
        TBitmap AsString, AsShaped;
        Draw(AsString, false);
        Draw(AsShaped, true);
        const QImage A = AsString.Image(), B = AsShaped.Image();
        // Two blank bitmaps would be equal too, so this check gives the comparison below its
        // meaning.
        EXPECT_TRUE(HasInk(A, Rect(0, 0, 420, 120))) << "something is drawn";
        EXPECT_EQ(A, B);
    }
    TShapedText Width(QStringLiteral("Matematika I"), QFont(QStringLiteral("DejaVu Sans"), 12));
    EXPECT_EQ(Width.Width(), QFontMetrics(QFont(QStringLiteral("DejaVu Sans"), 12)).horizontalAdvance(Width.Text()));
    EXPECT_TRUE(Width.Shaped());
    EXPECT_FALSE(TShapedText(QStringLiteral("a\tb"), QFont(QStringLiteral("DejaVu Sans"))).Shaped()) << "tabs left to the string";
    EXPECT_FALSE(ExtTextOut(nullptr, 0, 0, 0, nullptr, Width));
}

// A hint window class of a control's own, as a control that paints its hint itself asks for.
class TOwnHintWindow : public THintWindow
{
public:
    using THintWindow::THintWindow;
};

// The hint is shown for A, then B, then A again, which proves that the class is chosen anew for
// each hint and B's choice does not stick.
TEST_F(WindowApiTest, AControlGetsTheHintWindowClassItAsksFor)
{
    for (TRecorder *C : {A, B}) {
        C->SetHint(QStringLiteral("Nápověda"));
        C->SetShowHint(true);
    }
    // Replaces the handler of this one instance. The class is filled in before WndProc runs, and
    // the message still goes on, so the usual hint handling takes place.
    B->WindowProc = [this](TMessage &M) {
        if (M.Msg == CM_HINTSHOW)
            reinterpret_cast<THintInfo *>(M.LParam)->HintWindowClass = [](TComponent *O) -> THintWindow * {
                return new TOwnHintWindow(O);
            };
        B->WndProc(M);
    };
    GuiApplication()->ActivateHint(A->ClientToScreen({20, 20}));
    ASSERT_NE(GuiApplication()->HintWindow(), nullptr);
    // A null cast means that A got a hint window of another class than B's.
    EXPECT_EQ(dynamic_cast<TOwnHintWindow *>(GuiApplication()->HintWindow()), nullptr);
    GuiApplication()->ActivateHint(B->ClientToScreen({20, 20}));
    EXPECT_NE(dynamic_cast<TOwnHintWindow *>(GuiApplication()->HintWindow()), nullptr);
    GuiApplication()->ActivateHint(A->ClientToScreen({20, 20}));
    EXPECT_EQ(dynamic_cast<TOwnHintWindow *>(GuiApplication()->HintWindow()), nullptr);
    GuiApplication()->CancelHint();
    // Puts plain forwarding back, so B offers no hint class while the form is taken down.
    B->WindowProc = [this](TMessage &M) { B->WndProc(M); };
}

} // namespace
