/*
 * Tests the memo's line handling, keys and wheel, and the label's colours, text copying and popup
 * menu. The memo tests compare the line list with the whole text, because the line breaks at the
 * end decide how many lines there are. The wheel test nests a memo in a scroll box and follows one
 * message from the inner control to the outer one. The label tests read pixels of the painted
 * form, the clipboard, and a menu merged from the label's own item and the user's.
 */
#include "ControlsTestSupport.h"

#include "package/controls/ZpEditWindow.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpMemo.h"
#include "package/foundation/ZpClipboard.h"
#include "package/visual/ZpPopupMenu.h"
#include "package/visual/ZpScrollingWinControl.h"
#include "platform/Menus.h"

#include <gtest/gtest.h>

using namespace ControlsTest;
using ZpLabel::HTML2Text;
using ZpLabel::RemoveTags;

namespace {

class MemoTest : public BaseTest::TFormTest
{
protected:
    // The form owns the memo in either case; Parent only decides where it is shown.
    TZpMemo *NewMemo(TWinControl *Parent = nullptr)
    {
        auto *M = new TZpMemo(Form.get());
        M->SetParent(Parent ? Parent : Form.get());
        M->SetBounds(10, 10, 200, 120);
        return M;
    }
};

TEST_F(MemoTest, LinesCountInsertAddAppend)
{
    TZpMemo *M = NewMemo();
    EXPECT_EQ(M->Lines()->Count(), 0);
    // The first line added to an empty memo, and the next.
    M->Lines()->Add("a");
    M->Lines()->Add("b");
    // Each added line ends with a break, and that last break does not start a third line: the same
    // text set below counts 2.
    EXPECT_EQ(M->Text(), QStringLiteral("a\r\nb\r\n"));
    M->Lines()->Clear();
    EXPECT_EQ(M->Lines()->Count(), 0);
    M->Lines()->SetText("a\r\nb\r\n");
    EXPECT_EQ(M->Lines()->Count(), 2);
    EXPECT_EQ(M->Lines()->Strings(1), QStringLiteral("b"));
    M->Lines()->SetText("x");
    // The x has no break yet, so one is added before the empty line, which then gets its own. That
    // gives two breaks and a count of 2.
    M->Lines()->Insert(M->Lines()->Count(), "");
    EXPECT_EQ(M->Text(), QStringLiteral("x\r\n\r\n"));
    EXPECT_EQ(M->Lines()->Count(), 2);
    // Past an empty last line nothing is inserted.
    M->Lines()->SetText("x\r\n");
    // The text has one line, so index 2 is past the end and -1 before the start; both calls must
    // leave it alone.
    M->Lines()->Insert(2, "");
    M->Lines()->Insert(-1, "q");
    EXPECT_EQ(M->Text(), QStringLiteral("x\r\n"));
    // A bare \n is stored as \r\n, so the text read back is longer than the one written.
    M->Lines()->SetText("one\ntwo");
    EXPECT_EQ(M->Text(), QStringLiteral("one\r\ntwo"));
    // Append extends the last line, while Add starts a new one, here without a break after it.
    M->Append("!");
    M->Add("three");
    EXPECT_EQ(M->Text(), QStringLiteral("one\r\ntwo!\r\nthree"));
    M->Lines()->SetStrings(0, "ONE");
    M->Lines()->Delete(1);
    EXPECT_EQ(M->Text(), QStringLiteral("ONE\r\nthree"));
    // X is the column and Y the line, both from 0: this is after the second letter of "three".
    M->SetCaretPos(TPoint(2, 1));
    EXPECT_EQ(M->CaretPos().X, 2);
    EXPECT_EQ(M->CaretPos().Y, 1);
}

TEST_F(MemoTest, LongLinesComeBackWhole)
{
    TZpMemo *M = NewMemo();
    const QString Long(5000, QChar(u'w'));
    M->Lines()->SetText(QStringLiteral("a\r\n") + Long);
    EXPECT_EQ(M->Lines()->Strings(1).size(), 5000);
    // Writing the line back loses nothing.
    M->Lines()->SetStrings(1, M->Lines()->Strings(1));
    EXPECT_EQ(M->Lines()->Strings(1), Long);
}

TEST_F(MemoTest, EnterGoesToTheDefaultButtonWithoutWantReturns)
{
    auto *Button = new TDefaultButton(Form.get());
    Button->SetParent(Form.get());
    TZpMemo *M = NewMemo();
    M->SetFocus();
    M->SetText("ab");
    M->SetSelStart(2);
    M->SetWantReturns(false);
    PressKey(M, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(Button->Clicks, 1);
    EXPECT_EQ(M->Text(), QStringLiteral("ab"));
    // From here Enter belongs to the memo: the click count stays at 1 and a line break appears
    // instead.
    M->SetWantReturns(true);
    PressKey(M, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(Button->Clicks, 1);
    EXPECT_EQ(M->Text(), QStringLiteral("ab\r\n"));
    PressKey(M, Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(M->Text(), QStringLiteral("ab\r\n"));
    M->SetWantTabs(true);
    PressKey(M, Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(M->Text(), QStringLiteral("ab\r\n\t"));
}

TEST_F(MemoTest, WheelAtTheBottomScrollsTheScrollBox)
{
    auto *Box = new TZpScrollingWinControl(Form.get());
    Box->SetParent(Form.get());
    Box->SetBounds(0, 0, 300, 250);
    auto *Tall = new TZpWinControl(Form.get());
    Tall->SetParent(Box);
    // The control reaches down to 140 + 600 = 740 in a box 250 high, which gives the box something
    // to scroll.
    Tall->SetBounds(0, 140, 100, 600);
    TZpControlScrollBar *V = Box->VertScrollBar();
    V->SetSmooth(false);
    ASSERT_GT(V->CalcRange(), 0);
    TZpMemo *M = NewMemo(Box);
    M->SetScrollBars(WS_VSCROLL);
    QStringList L;
    for (int I = 0; I < 40; ++I)
        L << QStringLiteral("line %1").arg(I);
    M->Lines()->SetText(L.join("\r\n"));
    M->SetFocus();
    // The wheel delta sits in the high word. -120 as 16 bits is 0xFF88, so the value is
    // 0xFF880000; going through unsigned types keeps the sign from spreading into higher bits.
    const WPARAM Down = WPARAM(std::uint32_t(std::uint16_t(-120)) << 16);
    M->Perform(WM_MOUSEWHEEL, Down, 0);
    EXPECT_EQ(V->Position(), 0) << "the memo scrolls first";
    EXPECT_GT(M->EditWindow()->OffsetY(), 0);
    // Stops at the first move of the box, so the position can be compared with a single step. The
    // limit of 100 turns a box that never moves into a failure instead of a hang.
    for (int I = 0; I < 100 && V->Position() == 0; ++I)
        M->Perform(WM_MOUSEWHEEL, Down, 0);
    EXPECT_EQ(V->Position(), V->Increment()) << "one turn at the memo's end moves the box one step";
}

class LabelTest : public BaseTest::TFormTest
{
protected:
    TZpLabel *NewLabel()
    {
        auto *L = new TZpLabel(Form.get());
        L->SetParent(Form.get());
        L->SetBounds(10, 10, 65, 17);
        return L;
    }
};

TEST_F(LabelTest, NewLabelIsTransparentAndOpaqueOnePaintsItsColour)
{
    TZpLabel *L = NewLabel();
    EXPECT_TRUE(L->Transparent());
    EXPECT_TRUE(L->AutoSize());
    Form->SetColor(clWhite);
    // Otherwise the label could shrink to its dot. At a fixed 60 x 20 the pixel at (50, 15) inside
    // it shows background, not text.
    L->SetAutoSize(false);
    L->SetBounds(10, 10, 60, 20);
    L->SetText(".");
    L->SetTransparent(false);
    EXPECT_EQ(L->Color(), TColor(0xF0F0F0));
    QImage Img = Grab(Form.get());
    EXPECT_EQ(PixelAt(Img, 10 + 50, 10 + 15), TColor(0xF0F0F0));
    // This colour value acts as a switch: it makes the label transparent again, and the white of
    // the form shows through.
    L->SetColor(clZpLabelTransparent);
    EXPECT_TRUE(L->Transparent());
    Img = Grab(Form.get());
    EXPECT_EQ(PixelAt(Img, 10 + 50, 10 + 15), clWhite);
}

TEST_F(LabelTest, CopiesTheTextWithoutMarkup)
{
    EXPECT_EQ(HTML2Text("a&lt;b<br>c"), QStringLiteral("a<b\r\nc"));
    EXPECT_EQ(HTML2Text("<b>x</b>"), QStringLiteral("x"));
    // Only the plain <br> becomes a line break; <br/> is removed like any other tag.
    EXPECT_EQ(HTML2Text("a<br/>b"), QStringLiteral("ab"));
    // Entities are decoded once: &amp;lt; becomes &lt; and must not turn into < in a second pass.
    EXPECT_EQ(HTML2Text("a&nbsp;b &amp;lt;"), QStringLiteral("a b &lt;"));
    // A lone > is dropped too, which leaves the two spaces around it.
    EXPECT_EQ(RemoveTags("1 > 0"), QStringLiteral("1  0"));
    TZpLabel *L = NewLabel();
    L->SetHTMLEnabled(true);
    L->SetText("a&lt;b<br>c");
    L->CopyTextToClipboard(L);
    EXPECT_EQ(TZpClipboardReader().GetTEXT(), QStringLiteral("a<b\r\nc"));
    L->SetHTMLEnabled(false);
    L->CopyTextToClipboard(L);
    EXPECT_EQ(TZpClipboardReader().GetTEXT(), QStringLiteral("a&lt;b<br>c"));
}

TEST_F(LabelTest, MenuCopiesTheUsersItemsAfterTheCopyItem)
{
    TZpLabel *L = NewLabel();
    TZpPopupMenu *M = L->GetPopupMenu();
    ASSERT_EQ(M->Items()->Count(), 1);
    EXPECT_EQ(M->Items()->Items(0)->Caption(), QStringLiteral("Zkopírovat text do schránky"));
    EXPECT_EQ(M->Items()->Items(0)->ImageIndex(), 265);
    TPopupMenu User(nullptr);
    int Clicked = 0;
    auto *One = new TMenuItem(nullptr);
    One->SetCaption("One");
    One->SetImageIndex(7);
    One->OnClick = [&](TObject *) { ++Clicked; };
    User.Items()->Add(One);
    auto *Two = new TMenuItem(nullptr);
    Two->SetCaption("Two");
    Two->SetEnabled(false);
    User.Items()->Add(Two);
    auto *Sub = new TMenuItem(nullptr);
    Sub->SetCaption("Sub");
    Two->Add(Sub);
    L->SetUserPopupMenu(&User);
    M = L->GetPopupMenu();
    // The copy item, a separator and the user's two items. The nested item must come along under
    // Two.
    ASSERT_EQ(M->Items()->Count(), 4);
    EXPECT_EQ(M->Items()->Items(1)->Caption(), QStringLiteral("-"));
    EXPECT_EQ(M->Items()->Items(2)->Caption(), QStringLiteral("One"));
    EXPECT_EQ(M->Items()->Items(2)->ImageIndex(), 7);
    EXPECT_EQ(M->Items()->Items(3)->Caption(), QStringLiteral("Two"));
    EXPECT_FALSE(M->Items()->Items(3)->Enabled());
    ASSERT_EQ(M->Items()->Items(3)->Count(), 1);
    // Clicking the entry in the label's menu must reach the handler set on the user's item.
    M->Items()->Items(2)->Click();
    EXPECT_EQ(Clicked, 1);
    // The label lives on with the form after User goes out of scope, so the tie is cut here.
    L->SetUserPopupMenu(nullptr);
}

} // namespace
