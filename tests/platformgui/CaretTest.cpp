// The caret: one per thread with its hide levels, drawn inverted over its owner's client area in
// the visible blink phase only, blinking at half the cursor flash time; committed input-method
// text arrives at the owner as characters.
#include "GuiTestSupport.h"

#include "platform/Caret.h"
#include "platform/Forms.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QStyleHints>

#include <memory>

namespace {

// A white windowed control that records the characters it gets.
class TCharSink : public TCustomControl
{
public:
    // White matters to the drawing test: a caret drawn by inversion over white reads back as
    // black, so one pixel tells whether it was there.
    explicit TCharSink(TComponent *AOwner) : TCustomControl(AOwner) { SetColor(clWhite); }
    QString Chars;

protected:
    // Each message carries one UTF-16 unit, so a character beyond 16 bits takes two calls, and
    // appending both halves in order rebuilds it. The inherited handler is not called; the text
    // goes nowhere but into Chars.
    void WMChar(TMessage &Message) override { Chars += QChar(char16_t(Message.WParam)); }
    void Paint() override
    {
        Canvas()->Brush()->SetColor(clWhite);
        Canvas()->FillRect(ClientRect());
    }
};

struct TCaretFixture : ::testing::Test
{
    void SetUp() override
    {
        GuiTest::PinFonts();
        Form.reset(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 200, 100);
        // The form owns the sink, so the raw pointer is valid until the form is reset in TearDown.
        Sink = new TCharSink(Form.get());
        Sink->SetParent(Form.get());
        Sink->SetBounds(10, 10, 100, 40);
        Form->Show();
    }
    void TearDown() override
    {
        // The caret belongs to the thread, not to the form, so it is destroyed here while its
        // owner window still exists. Left alive, it would break the next test that starts by
        // expecting no caret.
        DestroyCaret();
        Form.reset();
    }
    QImage Grab() { return Sink->grab().toImage(); }

    std::unique_ptr<TForm> Form;
    TCharSink *Sink = nullptr;
};

} // namespace

TEST_F(TCaretFixture, LifecycleAndHideLevels)
{
    TPoint P;
    // With no caret on the thread, reading, moving and showing it all report failure.
    EXPECT_FALSE(GetCaretPos(P));
    EXPECT_FALSE(SetCaretPos(1, 1));
    EXPECT_FALSE(ShowCaret(0));
    EXPECT_FALSE(CreateCaret(HWND(0xDEAD), 1, 10)) << "unknown window";
    EXPECT_FALSE(CreateCaret(Sink->Handle(), 1, 0)) << "no height";
    // A width of 0 is accepted and becomes 1, as the rectangle below shows, while a height of 0
    // was refused above.
    ASSERT_TRUE(CreateCaret(Sink->Handle(), 0, 12));
    EXPECT_EQ(ZpCaret::Owner(), Sink->Handle());
    EXPECT_FALSE(ZpCaret::Shown()) << "a new caret is hidden";
    EXPECT_EQ(ZpCaret::CaretRect(), Bounds(0, 0, 1, 12));
    EXPECT_FALSE(ShowCaret(Form->Handle())) << "not the owner";
    EXPECT_TRUE(ShowCaret(Sink->Handle()));
    EXPECT_TRUE(ZpCaret::Shown());
    EXPECT_FALSE(ShowCaret(0)) << "already shown";
    // Each hide adds a level. After two hides the first show succeeds but leaves the caret hidden,
    // and the second one brings it back.
    EXPECT_TRUE(HideCaret(0));
    EXPECT_TRUE(HideCaret(0));
    EXPECT_TRUE(ShowCaret(0));
    EXPECT_FALSE(ZpCaret::Shown()) << "hide levels nest";
    EXPECT_TRUE(ShowCaret(0));
    EXPECT_TRUE(SetCaretPos(20, 5));
    ASSERT_TRUE(GetCaretPos(P));
    EXPECT_EQ(P, TPoint(20, 5));
    // A second caret replaces the first, hidden again.
    ASSERT_TRUE(CreateCaret(Form->Handle(), 2, 8));
    EXPECT_EQ(ZpCaret::Owner(), Form->Handle());
    EXPECT_FALSE(ZpCaret::Shown());
    EXPECT_TRUE(DestroyCaret());
    EXPECT_FALSE(DestroyCaret());
    EXPECT_EQ(ZpCaret::Owner(), HWND(0));
}

TEST_F(TCaretFixture, DrawnInvertedInTheVisiblePhaseOnly)
{
    // At (30, 8) and 2 by 14, the caret covers columns 30 to 31 and rows 8 to 21. The probes below
    // take its last pixel (31, 21) and the first ones past it, at column 32 and row 22.
    ASSERT_TRUE(CreateCaret(Sink->Handle(), 2, 14));
    ASSERT_TRUE(SetCaretPos(30, 8));
    EXPECT_EQ(GuiTest::PixelAt(Grab(), 30, 10), clWhite) << "hidden";
    ASSERT_TRUE(ShowCaret(Sink->Handle()));
    ASSERT_TRUE(ZpCaret::PhaseOn()) << "showing starts in the visible phase";
    QImage Img = Grab();
    EXPECT_EQ(GuiTest::PixelAt(Img, 30, 10), clBlack);
    EXPECT_EQ(GuiTest::PixelAt(Img, 31, 21), clBlack);
    EXPECT_EQ(GuiTest::PixelAt(Img, 32, 10), clWhite);
    EXPECT_EQ(GuiTest::PixelAt(Img, 30, 22), clWhite);
    // The phase is flipped by hand, so the test does not wait for a timer.
    ZpCaret::Blink();
    EXPECT_FALSE(ZpCaret::PhaseOn());
    EXPECT_EQ(GuiTest::PixelAt(Grab(), 30, 10), clWhite);
    // Moving restarts the visible phase.
    ASSERT_TRUE(SetCaretPos(50, 8));
    EXPECT_TRUE(ZpCaret::PhaseOn());
    Img = Grab();
    EXPECT_EQ(GuiTest::PixelAt(Img, 50, 10), clBlack);
    EXPECT_EQ(GuiTest::PixelAt(Img, 30, 10), clWhite);
    // Another window does not draw it.
    EXPECT_EQ(GuiTest::PixelAt(Form->grab().toImage(), 5, 5), GuiTest::PixelAt(Form->grab().toImage(), 5, 6));
}

TEST_F(TCaretFixture, BlinksAtHalfTheCursorFlashTime)
{
    // A flash time covers both phases, so 1000 ms gives a blink time of 500. Zero or less means no
    // blinking and must come back as 0.
    const int Flash = QGuiApplication::styleHints()->cursorFlashTime();
    EXPECT_EQ(GetCaretBlinkTime(), Flash > 0 ? unsigned(Flash / 2) : 0u);
}

TEST_F(TCaretFixture, InputMethodCommitsArriveAsCharacters)
{
    ASSERT_TRUE(CreateCaret(Sink->Handle(), 1, 12));
    ASSERT_TRUE(ShowCaret(0));
    ASSERT_TRUE(SetCaretPos(7, 3));
    EXPECT_TRUE(Sink->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(static_cast<QWidget *>(Sink)->inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_EQ(static_cast<QWidget *>(Sink)->inputMethodQuery(Qt::ImCursorRectangle).toRect(), QRect(7, 3, 1, 12));
    // This event has preedit text and an empty commit string, so no character message may result.
    QInputMethodEvent Preedit(QStringLiteral("ni"), {});
    QCoreApplication::sendEvent(Sink, &Preedit);
    EXPECT_EQ(Sink->Chars, QString()) << "text being composed is not typed yet";
    QInputMethodEvent Commit;
    // The two ideographs take one UTF-16 unit each and the emoji two, so the sink should get four
    // character messages.
    Commit.setCommitString(QString::fromUtf8("你好😀"));
    QCoreApplication::sendEvent(Sink, &Commit);
    EXPECT_EQ(Sink->Chars, QString::fromUtf8("你好😀"));
    DestroyCaret();
    // Input method support follows the caret: once it is gone, the same control answers that it
    // takes no composed text.
    EXPECT_FALSE(static_cast<QWidget *>(Sink)->inputMethodQuery(Qt::ImEnabled).toBool());
}
