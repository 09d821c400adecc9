// The catalog cell editor: the list built from the catalog when shown (the value's item selected,
// the undefined item left out), loading a value, the keys that may start an edit, and the reports
// that follow the combo's own key handling with the list open or closed.
#include "EditorHostDouble.h"
#include "EditorsTestSupport.h"

#include "package/editors/IE_Standart.h"
#include "package/grid/CoolCatalog.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

using namespace EditorsTest;

namespace {

class StandartTest : public BaseTest::TFormTest
{
protected:
    void SetUp() override
    {
        BaseTest::TFormTest::SetUp();
        Ed = new TCIEStandart(Form.get());
        Host = std::make_unique<TEditorHostDouble>(Form.get());
        Catalog.FastAdd(QStringLiteral("Praha"), QStringLiteral("1"), 21);
        Catalog.FastAdd(QStringLiteral("Brno"), QStringLiteral("2"), -1);
        Catalog.FastAdd(QStringLiteral("(nedefinováno)"), QStringLiteral("(undef)"), -1);
        Catalog.FastAdd(QStringLiteral("Praha"), QStringLiteral("3"), -1);
        Catalog.FastAdd(QStringLiteral("Zlín"), QStringLiteral("4"), 336);
    }
    void ShowWith(const QString &Value)
    {
        Host->Show(Ed, ftString, Variant(Value), 40, TEdSize{0, 0, 140, 20});
    }
    void Key(int QtKey, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString &Text = {})
    {
        PressKey(Ed->EditX(), QtKey, Mods, Text);
    }

    TCatalog Catalog;
    TCIEStandart *Ed = nullptr;
    std::unique_ptr<TEditorHostDouble> Host;
};

TEST_F(StandartTest, ShowingListsTheCatalogAndSelectsTheLastEqualItem)
{
    Ed->SetCatalog(&Catalog);
    Ed->SetField(Variant(QStringLiteral("Praha")));
    Ed->EditorShow(true, false);
    const QStringList Want = {QStringLiteral("Praha"), QStringLiteral("Brno"), QStringLiteral("Praha"), QStringLiteral("Zlín")};
    EXPECT_EQ(Ed->Items()->Count(), 4) << "the undefined item is never listed";
    for (int I = 0; I < Want.size(); ++I)
        EXPECT_EQ(Ed->Items()->Strings(I), Want[I]);
    EXPECT_EQ(Ed->ItemIndex(), 2) << "of equal texts the last";
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(Ed->Items()->Objects(0)), 22) << "image 21 as 1 + index";
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(Ed->Items()->Objects(1)), 0);
    EXPECT_TRUE(Ed->DroppedDown()) << "focused, the list opens";
    EXPECT_TRUE(Ed->EditorIsEditorHWND(Ed->DropDownPanel()->Handle()));
    EXPECT_TRUE(Ed->EditorIsEditorHWND(Ed->Handle()));
    EXPECT_FALSE(Ed->EditorIsEditorHWND(Ed->EditX()->Handle()));

    // Loading a value ignores the letter case; showing selects by the exact text only.
    Ed->HideDropDownPanel(true);
    Ed->SetField(Variant(QStringLiteral("praha")));
    Ed->EditorShow(false, false);
    EXPECT_EQ(Ed->EditX()->Text(), QStringLiteral("praha"));
    Ed->SetField(Variant(QStringLiteral("Praha")));
    Ed->EditorShow(false, false);
    EXPECT_EQ(Ed->ItemIndex(), 2);
    Ed->SetField(Variant(QStringLiteral("zlín")));
    EXPECT_EQ(Ed->ItemIndex(), 3);
    EXPECT_EQ(Ed->EditX()->Text(), QStringLiteral("Zlín")) << "another item shows its own text";

    // An empty combo reads as an empty string, never Null; EditorHide closes the list too.
    Ed->SetField(Null());
    EXPECT_EQ(Ed->GetField().AsString(), QString());
    EXPECT_FALSE(Ed->GetField().IsNull());
    Ed->EditorShow(true, false);
    Ed->EditorHide();
    EXPECT_FALSE(Ed->DroppedDown());
    EXPECT_FALSE(Ed->Visible());
}

TEST_F(StandartTest, ReportsFollowTheCombosKeys)
{
    ShowWith(QStringLiteral("Brno"));
    Ed->SetCatalog(&Catalog);
    Ed->EditorShow(true, false);
    ASSERT_TRUE(Ed->DroppedDown());
    ASSERT_EQ(Ed->ItemIndex(), 1);

    // Open: Down only moves; Esc only closes.
    Key(Qt::Key_Down);
    EXPECT_EQ(Ed->ItemIndex(), 2);
    EXPECT_EQ(Ed->ListBoxItemIndex(), 2);
    Key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    EXPECT_FALSE(Ed->DroppedDown());
    EXPECT_TRUE(Host->Events.empty());

    // Closed: Down moves and reports at once; a second Esc reports.
    Key(Qt::Key_Down);
    EXPECT_EQ(Ed->ItemIndex(), 3);
    EXPECT_EQ(Ed->EditX()->Text(), QStringLiteral("Zlín"));
    EXPECT_EQ(Host->Events, (std::vector<TEventType>{etEnter}));
    EXPECT_EQ(Ed->EditorFieldValue().AsString(), QStringLiteral("Zlín"));
    Key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    EXPECT_EQ(Host->Events.back(), etEsc);

    // Enter closing the open list reports; Tab and Ctrl+S too.
    Host->Events.clear();
    Ed->ShowDropDownPanel();
    ASSERT_TRUE(Ed->DroppedDown());
    Key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_TRUE(Host->Events.empty()) << "Tab on the open list";
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_FALSE(Ed->DroppedDown());
    Key(Qt::Key_Backtab, Qt::ShiftModifier, QStringLiteral("\t"));
    Key(Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
    EXPECT_EQ(Host->Events, (std::vector<TEventType>{etEnter, etTabback, etSave}));
    EXPECT_EQ(Host->Senders.back(), static_cast<IEditor *>(Ed));

    // A pick with the mouse from the open list reports with the picked text.
    Host->Events.clear();
    Ed->ShowDropDownPanel();
    TCoolListBox *L = Ed->ListBox();
    const TRect R = L->ItemRect(1);
    SendMouse(L, QEvent::MouseButtonPress, QPoint(R.Left + 5, (R.Top + R.Bottom) / 2));
    EXPECT_EQ(Host->Events, (std::vector<TEventType>{etEnter}));
    EXPECT_EQ(Ed->GetField().AsString(), QStringLiteral("Brno"));
}

TEST_F(StandartTest, KeysThatMayStartAnEditFollowTheFieldType)
{
    TFormatSettings Comma = TFormatSettings::Czech();
    TFormatSettingsOverride Over(Comma);
    ShowWith(QString());
    struct TCase
    {
        TZpFieldType Type;
        WORD Key;
        const char *Text; // the edit's text, all of it selected when "*" leads
        bool Want;
    } Cases[] = {
        {ftInteger, '5', "", true},
        {ftWord, WORD(VK_NUMPAD0 + 7), "", true},
        {ftSmallint, VK_BACK, "", true},
        {ftInteger, 'A', "", false},
        {ftInteger, VK_SUBTRACT, "", true},
        {ftInteger, VK_SUBTRACT, "12", false},
        {ftInteger, VK_SUBTRACT, "*12", true},
        {ftFloat, VK_OEM_COMMA, "12", true},
        {ftFloat, VK_OEM_COMMA, "1,2", false},
        {ftFloat, VK_OEM_PERIOD, "12", false},
        {ftLargeint, 'A', "", true},
        {ftString, VK_F2, "", true},
    };
    for (const TCase &C : Cases) {
        QString T = QString::fromUtf8(C.Text);
        const bool All = T.startsWith(u'*');
        if (All)
            T.remove(0, 1);
        Ed->EditX()->SetText(T);
        Ed->EditX()->SetSelStart(int(T.size()));
        if (All)
            Ed->EditX()->SelectAll();
        Ed->SetActualFieldType(C.Type);
        EXPECT_EQ(Ed->ValidateKey(C.Key), C.Want) << C.Type << " " << C.Key << " " << C.Text;
    }
}

} // namespace
