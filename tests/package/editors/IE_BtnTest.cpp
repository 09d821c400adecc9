// The button cell editor: the close lock around the button's code (a click and Alt+Down), the
// unroll that calls the code without the lock, the keys it lets through and the reports; and the
// editor link's settings object.
#include "EditorHostDouble.h"
#include "EditorsTestSupport.h"

#include "package/editors/Cool_EditorLinkTypes.h"
#include "package/editors/IE_Btn.h"

#include <gtest/gtest.h>

using namespace EditorsTest;

namespace {

class BtnEditTest : public BaseTest::TFormTest
{
protected:
    void SetUp() override
    {
        BaseTest::TFormTest::SetUp();
        Ed = new TCIEBtnEditNC(Form.get());
        Host = std::make_unique<TEditorHostDouble>(Form.get());
        Ed->OnButtonXClick = [this](TObject *Sender) {
            Calls.push_back(Sender);
            LockedInside.push_back(Ed->CloseLock());
            ClaimsAny.push_back(Ed->EditorIsEditorHWND(0));
        };
    }
    QPoint ButtonMiddle() const
    {
        const TRect B = Ed->ButtonRect();
        return QPoint((B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2);
    }

    TCIEBtnEditNC *Ed = nullptr;
    std::unique_ptr<TEditorHostDouble> Host;
    std::vector<TObject *> Calls;
    std::vector<bool> LockedInside;
    std::vector<bool> ClaimsAny;
};

TEST_F(BtnEditTest, TheButtonsCodeRunsLockedOpen)
{
    Host->Show(Ed, ftString, Variant(QStringLiteral("Nováková")), 40, TEdSize{0, 0, 140, 20});
    // A click: locked while the code runs, free afterwards.
    SendMouse(Ed, QEvent::MouseButtonPress, ButtonMiddle());
    SendMouse(Ed, QEvent::MouseButtonRelease, ButtonMiddle());
    // Alt+Down in the edit: the same, and the key never reaches the edit.
    Ed->EditX()->SetSelStart(2);
    PressKey(Ed->EditX(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_EQ(LockedInside, (std::vector<bool>{true, true}));
    EXPECT_EQ(ClaimsAny, (std::vector<bool>{true, true})) << "locked, every window is the editor's";
    EXPECT_EQ(Calls[0], static_cast<TObject *>(Ed));
    EXPECT_EQ(Calls[1], static_cast<TObject *>(Ed));
    EXPECT_FALSE(Ed->CloseLock());
    EXPECT_FALSE(Ed->EditorIsEditorHWND(0));
    EXPECT_EQ(Ed->EditX()->SelStart(), 2);

    // Unroll calls it with the inner edit and leaves the lock alone.
    Ed->SetCloseLock(true);
    Host->Show(Ed, ftString, Null(), 40, TEdSize{0, 0, 140, 20}, true);
    ASSERT_EQ(Calls.size(), 3u);
    EXPECT_EQ(Calls[2], static_cast<TObject *>(Ed->EditX()));
    EXPECT_TRUE(LockedInside[2]);
    EXPECT_TRUE(Ed->CloseLock());
    // Without the automatic lock only the property counts.
    Ed->SetAutoLock(false);
    Ed->SetCloseLock(false);
    SendMouse(Ed, QEvent::MouseButtonPress, ButtonMiddle());
    SendMouse(Ed, QEvent::MouseButtonRelease, ButtonMiddle());
    EXPECT_FALSE(LockedInside.back());
}

TEST_F(BtnEditTest, KeysAndReports)
{
    Host->Show(Ed, ftString, Null(), 40, TEdSize{0, 0, 140, 20});
    EXPECT_TRUE(Ed->EditorFocused()) << "the inner edit's focus counts";
    // A keypad digit is accepted, a main-keyboard digit refused yet typed.
    EXPECT_TRUE(Ed->ValidateKey(WORD(VK_NUMPAD0 + 3)));
    EXPECT_FALSE(Ed->ValidateKey('3'));
    EXPECT_FALSE(Ed->ValidateKey(VK_UP));
    EXPECT_TRUE(Ed->ValidateKey(VK_DELETE));
    TypeText(Ed->EditX(), QStringLiteral("13"));
    PressKey(Ed->EditX(), Qt::Key_4, Qt::KeypadModifier, QStringLiteral("4"));
    EXPECT_EQ(Ed->EditX()->Text(), QStringLiteral("134"));
    EXPECT_TRUE(Host->Events.empty());
    // Enter, Esc (discarded), Tab, Up, Down, Ctrl+S, and the link's Enter and Cancel.
    PressKey(Ed->EditX(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    PressKey(Ed->EditX(), Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    PressKey(Ed->EditX(), Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    PressKey(Ed->EditX(), Qt::Key_Up);
    PressKey(Ed->EditX(), Qt::Key_Down);
    PressKey(Ed->EditX(), Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
    Ed->DoEvEnter();
    Ed->DoEvCancel();
    EXPECT_EQ(Host->Events, (std::vector<TEventType>{etEnter, etEsc, etTab, etKeyUp, etKeyDown, etSave, etEnter, etEsc}));
    EXPECT_EQ(Ed->EditX()->Text(), QStringLiteral("134"));

    // The value: Null when empty unless required; one line when the text cannot be edited.
    Ed->EditX()->SetText(QString());
    EXPECT_TRUE(Ed->GetField().IsNull());
    Ed->SetFieldRequired(true);
    EXPECT_EQ(Ed->GetField().AsString(), QString());
    EXPECT_FALSE(Ed->GetField().IsNull());
    Ed->SetMultiLine(true);
    Ed->SetField(Variant(QStringLiteral("a\r\nb")));
    EXPECT_EQ(Ed->EditX()->Text(), QStringLiteral("a\r\nb"));
    Ed->SetMultiLine(false);
    Ed->SetEditableX(false);
    Ed->SetField(Variant(QStringLiteral("a\r\nb")));
    EXPECT_EQ(Ed->EditX()->Text(), QStringLiteral("a b"));
    EXPECT_EQ(Ed->GetFieldTypesCount(), 0) << "reached through editor links only";
}

TEST(EditorLinkTypes, EveryWriteOfEditableTellsTheLink)
{
    TCEL_IE_Btn P;
    int Told = 0;
    P.OnUpdateState = [&](TObject *Sender) {
        EXPECT_EQ(Sender, &P);
        ++Told;
    };
    EXPECT_TRUE(P.Editable());
    P.SetEditable(true);
    P.SetEditable(false);
    EXPECT_EQ(Told, 2);
    EXPECT_FALSE(P.Editable());
}

} // namespace
