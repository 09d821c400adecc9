#include "ControlsTestSupport.h"

#include "package/controls/ZpLinkButton.h"
#include "package/foundation/ZpClipboard.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpPopupMenu.h"
#include "platform/Application.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A window standing for the application's main form; it records the links it is sent.
class TMainWindow
{
public:
    TMainWindow()
    {
        // The callback keeps a pointer to this object, so the window must be gone before the
        // object is. LParam is read as zero-terminated UTF-16 text and copied into the log while
        // the message is being handled.
        FHandle = AllocateHWnd([this](TMessage &M) {
            if (M.Msg == WM_ZP_LINK_QUEUE)
                Log.push_back(QStringLiteral("queue ") +
                              QString::fromUtf16(reinterpret_cast<const char16_t *>(M.LParam)));
            else if (M.Msg == WM_ZP_LINK_PROCESS)
                Log.push_back(QStringLiteral("process"));
        });
        FOld = Application->MainFormHandle();
        Application->SetMainFormHandle(FHandle);
    }
    ~TMainWindow()
    {
        // The old handle is put back before the window is destroyed, so the application does not
        // point to a dead window in between.
        Application->SetMainFormHandle(FOld);
        DeallocateHWnd(FHandle);
    }
    std::vector<QString> Log;

private:
    HWND FHandle = 0;
    HWND FOld = 0;
};

class LinkButtonTest : public BaseTest::TFormTest
{
protected:
    TZpLinkButton *NewButton()
    {
        auto *B = new TZpLinkButton(Form.get());
        B->SetParent(Form.get());
        // Only the position is set; the size stays the control's own, which the test of the
        // defaults checks.
        B->SetLeft(10);
        B->SetTop(10);
        return B;
    }
    // An item as the host makes it.
    TMenuItemLink *Item(TZpLinkButton *B, const QString &Link)
    {
        auto *I = new TMenuItemLink(nullptr);
        I->SetCaption(Link);
        I->SetLink(Link);
        // The item passes itself as the sender, and OnClickItem takes the link from it.
        I->OnClick = [B](TObject *S) { B->OnClickItem(S); };
        B->OwnMenu()->Items()->Add(I);
        return I;
    }
};

TEST_F(LinkButtonTest, DefaultsTheKeyAndTheTitle)
{
    TZpLinkButton *B = NewButton();
    EXPECT_EQ(B->Caption(), QStringLiteral("Otevřít v..."));
    EXPECT_EQ(B->Hint(), QStringLiteral("Otevřít v..."));
    EXPECT_EQ(B->Width(), 50);
    EXPECT_EQ(B->Height(), 25);
    EXPECT_EQ(B->BtnStyle(), absDropDown);
    EXPECT_EQ(B->ImageIndex(), 638);
    EXPECT_EQ(B->TranslateType(), trNone);
    EXPECT_EQ(B->UniLinkFieldName(), QStringLiteral("PER_ID"));
    EXPECT_EQ(B->DropDownMenu(), B->OwnMenu());
    EXPECT_FALSE(B->Enabled()) << "no key";
    // The title item is the one the package's menu makes of the text.
    auto IsTitle = [](TMenuItem *I, const QString &Text) {
        // The expected title is built by a real menu, so the test compares caption, tag and
        // enabled state without repeating how a title is made.
        TZpPopupMenu Ref(nullptr);
        TMenuItem *T = Ref.ItemFastAddTitle(Text);
        return I->Caption() == T->Caption() && I->Tag() == T->Tag() && I->Enabled() == T->Enabled();
    };
    ASSERT_EQ(B->OwnMenu()->Items()->Count(), 1);
    EXPECT_TRUE(IsTitle(B->OwnMenu()->Items()->Items(0), QStringLiteral("Otevření modulu s osobou...")));

    B->SetKey("42");
    EXPECT_TRUE(B->Enabled());
    Item(B, "person?id=%s");
    Item(B, "-");
    // The menu holds three items here, the title and the two added above. A new title drops them
    // all and leaves itself alone.
    B->SetMenuTitle("Osoba");
    ASSERT_EQ(B->OwnMenu()->Items()->Count(), 1) << "the host fills it again";
    EXPECT_TRUE(IsTitle(B->OwnMenu()->Items()->Items(0), QStringLiteral("Osoba")));

    // The request for link information reaches the host's handler.
    TObject *Asked = nullptr;
    GetZpCore()->OnPhotoInfo = [&](TObject *S) { Asked = S; };
    B->RefreshLinkInfo();
    EXPECT_EQ(Asked, B);
    // The handler refers to a local variable and the core object outlives the test, so it must be
    // removed here.
    GetZpCore()->OnPhotoInfo = nullptr;
}

TEST_F(LinkButtonTest, ItemsSendTheLinkCopyTheKeyOrDoNothing)
{
    TMainWindow Main;
    TZpLinkButton *B = NewButton();
    TMenuItemLink *Person = Item(B, "person?id=%s");
    TMenuItemLink *Copy = Item(B, "clipboardkeyX");
    TMenuItemLink *Line = Item(B, "-");
    TMenuItemLink *Odd = Item(B, "a%n%x%s%d");

    Person->Click();
    EXPECT_TRUE(Main.Log.empty()) << "an empty key does nothing";
    B->SetKey("42");
    Person->Click();
    // One click sends two messages: the text is queued first, then its processing is requested.
    EXPECT_EQ(Main.Log, (std::vector<QString>{"queue person?id=42", "process"}));
    EXPECT_EQ(B->LastLink(), QStringLiteral("person?id=42"));

    Main.Log.clear();
    // A known text goes in first, so the 42 read afterwards must come from the click.
    ZpClipboardSetTEXT("before");
    Copy->Click();
    EXPECT_EQ(ZpClipboardGetTEXT(), QStringLiteral("42"));
    Line->Click();
    EXPECT_TRUE(Main.Log.empty());

    // Formats are taken as text: other directives stay as they are, nothing crashes.
    Odd->Click();
    // Only %s is replaced, by 42; %n, %x and %d go through unchanged.
    EXPECT_EQ(Main.Log, (std::vector<QString>{"queue a%n%x42%d", "process"}));

    // The key cannot change the link around it.
    Main.Log.clear();
    B->SetKey("7&role=admin #x");
    Person->Click();
    // Only the key is percent-encoded: & becomes %26, = becomes %3D, the space %20 and # %23. The
    // ? and = of the template keep their meaning.
    EXPECT_EQ(Main.Log.front(), QStringLiteral("queue person?id=7%26role%3Dadmin%20%23x"));

    // Not a link item, no main window: nothing is sent.
    Main.Log.clear();
    TMenuItem Plain(nullptr);
    B->OnClickItem(&Plain);
    B->OnClickItem(nullptr);
    EXPECT_TRUE(Main.Log.empty());
}

TEST_F(LinkButtonTest, WithoutAMainWindowTheLinkIsOnlyKept)
{
    const HWND Old = Application->MainFormHandle();
    // With no window to send to, the click must still build the link and remember it.
    Application->SetMainFormHandle(0);
    TZpLinkButton *B = NewButton();
    B->SetKey("5");
    Item(B, "x=%s")->Click();
    EXPECT_EQ(B->LastLink(), QStringLiteral("x=5"));
    Application->SetMainFormHandle(Old);
}

} // namespace
