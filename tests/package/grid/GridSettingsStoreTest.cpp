// The grid settings store over the grid double: the settings text byte for byte, the codes and
// older spellings it reads, histories and conditions by number, DPI scaling, the column order,
// the named settings the bar switches, texts that fail whole, and the bar's flat button.
#include "CoolDBGridDouble.h"
#include "GridFilterTestUtil.h"

#include "fixtures/ErrorText.h"
#include "package/editors/CCombo_ComboBox.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/GridSettingsManager.h"
#include "package/visual/ZpWinControlTestSupport.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString cDefault = QStringLiteral("výchozí nastavení");

// A setting "s" holding Lines (CR LF between them), and optional further sections.
QString Setting(const QString &Lines, const QString &More = QString())
{
    return QStringLiteral("[general]\r\nselected=s\r\n\r\n[set.s]\r\n") + Lines + QStringLiteral("\r\n\r\n") + More;
}

class GridSettingsStore : public ::testing::Test
{
protected:
    void SetUp() override { Make(96, 2); }
    void TearDown() override
    {
        Grid.reset();
        Form.reset();
        FreeZpCore();
    }

    // A grid of Count string columns (ids 1..Count, 100 wide) on a form of DPI, with its store;
    // its state is its defaults.
    void Make(int DPI, int Count)
    {
        Grid.reset();
        Form.reset();
        BaseTest::FreshCore();
        Form = BaseTest::ShownForm(600, 400, DPI);
        Grid = std::make_unique<GridTest::TCoolDBGridDouble>(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 500, 300);
        for (int i = 0; i < Count; ++i)
            AddFilterColumn(Grid->Columns(), fdk_string, cdtStandart, i == 0 ? "A" : i == 1 ? "B" : "C");
        Grid->Settings_UpdateDefault();
        Mgr = new TSettingsManager(Grid.get());
        Mgr->SetParent(Grid.get());
        Mgr->SetBounds(300, 280, 200, 20);
        Mgr->UpdatePositions(true, false);
    }
    TCoolColumn *Col(int i) const { return Grid->Column(i); }
    QString Ini() const { return Mgr->IniFile()->SaveToString(); }
    QStringList ComboItems() const
    {
        QStringList L;
        for (int i = 0; i < Mgr->ComboBox()->Items()->Count(); ++i)
            L << Mgr->ComboBox()->Items()->Strings(i);
        return L;
    }
    void Choose(const QString &Name)
    {
        Mgr->ComboBox()->SetItemIndex(int(ComboItems().indexOf(Name)));
        Mgr->ComboBox()->SetText(Name);
        Mgr->ComboBox()->OnSelect(Mgr->ComboBox());
    }
    void Save(const QString &Name)
    {
        Mgr->ComboBox()->SetText(Name);
        Mgr->SaveButton()->OnClick(Mgr->SaveButton());
    }
    bool Bold() const { return Mgr->ComboBox()->Font()->Style().Contains(fsBold); }

    std::unique_ptr<BaseTest::TTestZpForm> Form;
    std::unique_ptr<GridTest::TCoolDBGridDouble> Grid;
    TSettingsManager *Mgr = nullptr; // the grid's child
};

TEST_F(GridSettingsStore, TheSavedTextByteForByte)
{
    // The grid saves once when it is loaded: the version comes first.
    Mgr->SettingsString();
    SetFilterCondition(Col(0)->Filter(), cft_contain, QStringLiteral("abc"));
    Col(0)->Filter()->SetChanged(false); // applied: the history records it
    Col(1)->SetVisible(false);
    Save(QStringLiteral("moje"));
    EXPECT_EQ(Mgr->SettingsString(),
        QStringLiteral("[general]\r\nsettings-version=1\r\nselected=moje\r\n\r\n"
                       "[set.moje]\r\nDPI=96\r\nC.1.Position=0\r\nC.1.SortPriority=0\r\nC.1.SortType=-\r\n"
                       "C.1.CND.0.Type=CON\r\nC.1.CND.0.Text=abc\r\nC.1.CND.0.IgnoreCZChars=Y\r\n"
                       "C.2.Position=1\r\nC.2.SortPriority=0\r\nC.2.SortType=-\r\nC.2.Visible=N\r\n\r\n"
                       "[set-history]\r\nC.1.H.0.CND.0.Type=CON\r\nC.1.H.0.CND.0.Text=abc\r\n"
                       "C.1.H.0.CND.0.IgnoreCZChars=Y\r\n\r\n"));
    EXPECT_EQ(ComboItems(), QStringList({cDefault, QStringLiteral("moje")}));
    EXPECT_FALSE(Bold());

    // The text read back into a fresh grid gives the same state and the same text.
    const QString Text = Mgr->SettingsString();
    Make(96, 2);
    Mgr->SetSettingsString(Text);
    EXPECT_FALSE(Col(1)->Visible());
    ASSERT_EQ(Col(0)->Filter()->DataActual()->ConditionsCount(), 1);
    EXPECT_EQ(Col(0)->Filter()->DataActual()->GetCondition(0)->ConditionType(), cft_contain);
    EXPECT_EQ(Col(0)->Filter()->GetHistorySize(), 1);
    EXPECT_EQ(Mgr->ComboBox()->Text(), QStringLiteral("moje"));
    EXPECT_EQ(Mgr->SettingsString(), Text);
}

// A cell the user emptied leaves "contains ''" in the filter until it is left: saved then, it is no
// condition at all (the next start would bring it back invalid, holding the cell); "equals ''"
// (is empty) is a condition of its own and stays.
TEST_F(GridSettingsStore, AConditionOfNoTextThatAsksForOneIsNotKept)
{
    struct
    {
        const char *Case;
        TFilterType Type;
        const char *Kept; // the saved type, or nothing
    } const Cases[] = {
        {"contains nothing", cft_contain, nullptr},
        {"starts with nothing", cft_starting, nullptr},
        {"is greater than nothing", cft_greater, nullptr},
        {"equals nothing (is empty)", cft_equal, "C.1.CND.0.Type=EQ"},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Case);
        Make(96, 2);
        SetFilterCondition(Col(0)->Filter(), C.Type, QString());
        Save(QStringLiteral("moje"));
        const QString Text = Mgr->SettingsString();
        if (C.Kept)
            EXPECT_TRUE(Text.contains(QString::fromLatin1(C.Kept))) << Text.toStdString();
        else
            EXPECT_FALSE(Text.contains(QStringLiteral("C.1.CND.0.Type"))) << Text.toStdString();
    }
}

TEST_F(GridSettingsStore, KeysAndTheirSpellings)
{
    using TCheck = std::function<void(TCoolColumn *)>;
    auto Cond = [](TCoolColumn *C, int j) { return C->Filter()->DataActual()->GetCondition(j); };
    auto Footer = [](TSummaryType T) { return TCheck([T](TCoolColumn *C) { EXPECT_EQ(C->FooterSummaryType(), T); }); };
    auto Kind = [](TFieldDataKind K) { return TCheck([K](TCoolColumn *C) { EXPECT_EQ(C->FieldDataKind(), K); }); };
    auto Type0 = [Cond](TFilterType T) {
        return TCheck([T, Cond](TCoolColumn *C) {
            ASSERT_GE(C->Filter()->DataActual()->ConditionsCount(), 1);
            EXPECT_EQ(Cond(C, 0)->ConditionType(), T);
        });
    };
    const struct
    {
        const char *Lines;
        const char *More;
        TCheck Check;
    } Cases[] = {
        {"C.1.FooterType=min", "", Footer(cstMin)},
        {"C.1.FooterType=m", "", Footer(cstMin)},
        {"C.1.FooterType= MIN ", "", Footer(cstMin)},
        {"C.1.FooterType=max", "", Footer(cstMax)},
        {"C.1.FooterType=Minimum", "", Footer(cstMax)},
        {"C.1.FooterType=-", "", Footer(cstNone)},
        // A whole number outside the enumeration gives the default.
        {"C.1.FooterType=99\r\nC.1.GFooterType=2", "",
            [](TCoolColumn *C) {
                EXPECT_EQ(C->FooterSummaryType(), cstNone);
                EXPECT_EQ(C->GroupFooterSummaryType(), TSummaryType(2));
            }},
        {"C.1.FieldKind=DATETIME", "", Kind(fdk_datetime)},
        {"C.1.FieldKind=DATE", "", Kind(fdk_date)},
        {"C.1.FieldKind=DOUBLE", "", Kind(fdk_float)},
        {"C.1.SortType=d\r\nC.1.SortPriority=3", "",
            [](TCoolColumn *C) {
                EXPECT_EQ(C->SortType(), csrtDesc);
                EXPECT_EQ(C->SortPriority(), 3);
            }},
        {"C.1.CND.0.Type=<>", "", Type0(cft_unequal)},
        {"C.1.CND.0.Type=NOT CON", "", Type0(cft_notcontain)},
        {"C.1.CND.0.Type=LESSEQUAL", "", Type0(cft_lessEqual)},
        {"C.1.CND.0.Type=GREATER", "", Type0(cft_greater)},
        // "OWN" names no condition type, but the old whole-filter key's custom filter.
        {"C.1.CND.0.Type=OWN", "", Type0(cft_none)},
        {"C.1.FilterType=OWN\r\nC.1.FilterName=f\r\nC.1.FilterConjuction=AND\r\nC.1.CND.0.Type=CON\r\n"
         "C.1.CND.0.Text=a\r\nC.1.CND.1.Type=ST\r\nC.1.CND.1.Text=b\r\nC.1.CND.1.IgnoreCZChars=N",
            "",
            [Cond](TCoolColumn *C) {
                TColumnFilterData *D = C->Filter()->DataActual();
                EXPECT_EQ(C->Filter()->GetFilterType(), cft_custom);
                EXPECT_EQ(D->Conjuction(), ccAnd);
                EXPECT_EQ(D->FilterName(), QStringLiteral("f"));
                ASSERT_EQ(D->ConditionsCount(), 2);
                EXPECT_EQ(Cond(C, 1)->ConditionType(), cft_starting);
                EXPECT_EQ(Cond(C, 1)->GetText(), QStringLiteral("b"));
                EXPECT_FALSE(Cond(C, 1)->Options().Contains(coIgnoreCZChars));
            }},
        {"C.1.FilterType=CON\r\nC.1.FilterText=abc", "",
            [Cond](TCoolColumn *C) {
                ASSERT_EQ(C->Filter()->DataActual()->ConditionsCount(), 1);
                EXPECT_EQ(Cond(C, 0)->ConditionType(), cft_contain);
                EXPECT_EQ(Cond(C, 0)->GetText(), QStringLiteral("abc"));
                EXPECT_TRUE(Cond(C, 0)->Options().Contains(coIgnoreCZChars));
            }},
        // Conditions by number: 1 and 3 are conditions 0 and 1.
        {"C.1.CND.3.Type=ST\r\nC.1.CND.3.Text=y\r\nC.1.CND.1.Type=EQ\r\nC.1.CND.1.Text=x\r\nC.1.CND.1.CaseSensitive=Y", "",
            [Cond](TCoolColumn *C) {
                ASSERT_EQ(C->Filter()->DataActual()->ConditionsCount(), 2);
                EXPECT_EQ(Cond(C, 0)->GetText(), QStringLiteral("x"));
                EXPECT_TRUE(Cond(C, 0)->Options().Contains(coCaseSensitive));
                EXPECT_EQ(Cond(C, 1)->GetText(), QStringLiteral("y"));
                EXPECT_EQ(Cond(C, 1)->ConditionType(), cft_starting);
            }},
        // History entries 0, 2 and 7: three, 0 the newest.
        {"", "[set-history]\r\nC.1.H.7.CND.0.Type=EQ\r\nC.1.H.7.CND.0.Text=h7\r\nC.1.H.0.CND.0.Type=EQ\r\n"
             "C.1.H.0.CND.0.Text=h0\r\nC.1.H.2.CND.0.Type=EQ\r\nC.1.H.2.CND.0.Text=h2\r\n\r\n",
            [](TCoolColumn *C) {
                TColumnFilter *F = C->Filter();
                ASSERT_EQ(F->GetHistorySize(), 3);
                EXPECT_EQ(F->DataHistory(0)->GetCondition(0)->GetText(), QStringLiteral("h0"));
                EXPECT_EQ(F->DataHistory(1)->GetCondition(0)->GetText(), QStringLiteral("h2"));
                EXPECT_EQ(F->DataHistory(2)->GetCondition(0)->GetText(), QStringLiteral("h7"));
                EXPECT_EQ(F->DataActual()->ConditionsCount(), 0);
            }},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Lines);
        Make(96, 2);
        Mgr->SetSettingsString(Setting(QString::fromUtf8(Case.Lines), QString::fromUtf8(Case.More)));
        Case.Check(Col(0));
    }
}

TEST_F(GridSettingsStore, WidthsScaleFromTheSavedDPI)
{
    Make(144, 2);
    Mgr->SetSettingsString(Setting(QStringLiteral("DPI=96\r\nC.1.Width=101\r\nDefaultRowHeight=21")));
    EXPECT_EQ(Col(0)->Width(), 151);
    EXPECT_EQ(Col(1)->Width(), 100); // absent: the default, unscaled
    EXPECT_EQ(Grid->DefaultRowHeight(), 31);
    // A DPI of 0 or less reads as 96.
    Mgr->SetSettingsString(Setting(QStringLiteral("DPI=0\r\nC.1.Width=100")));
    EXPECT_EQ(Col(0)->Width(), 150);
    // Saved at 144: the pixels as they are, with the DPI.
    Col(1)->SetWidth(90);
    Save(QStringLiteral("t"));
    EXPECT_TRUE(Mgr->SettingsString().contains(QStringLiteral("[set.t]\r\nDPI=144\r\n")));
    EXPECT_TRUE(Mgr->SettingsString().contains(QStringLiteral("C.2.Width=90\r\n")));
}

TEST_F(GridSettingsStore, ColumnOrderByStoredAndDesignPositions)
{
    Make(96, 4);
    // Column 3 is not stored: it lands right after its design predecessor 2. Column 1 has no
    // predecessor keyed: it goes to the end.
    Mgr->SetSettingsString(Setting(QStringLiteral("C.4.Position=0\r\nC.2.Position=1")));
    QList<int> Ids;
    for (int i = 0; i < 4; ++i)
        Ids << Col(i)->UniqueID();
    EXPECT_EQ(Ids, QList<int>({4, 2, 3, 1}));
    // No stored positions: the design order.
    Mgr->Clear();
    Ids.clear();
    for (int i = 0; i < 4; ++i)
        Ids << Col(i)->UniqueID();
    EXPECT_EQ(Ids, QList<int>({1, 2, 3, 4}));
}

TEST_F(GridSettingsStore, EmptyTextAndOtherVersions)
{
    Save(QStringLiteral("a"));
    Col(0)->SetWidth(60);
    Mgr->SetSettingsString(QString());
    EXPECT_EQ(ComboItems(), QStringList({cDefault}));
    EXPECT_EQ(Col(0)->Width(), 100);
    EXPECT_TRUE(Mgr->SettingsIsDefault());
    EXPECT_EQ(Mgr->SettingsString(), QStringLiteral("[general]\r\nsettings-version=1\r\n\r\n"));

    // Another version: dropped, the grid keeps its state and the combo its entries.
    Col(0)->SetWidth(60);
    Mgr->SetSettingsString(QStringLiteral("[general]\r\nsettings-version=2\r\nselected=s\r\n\r\n[set.s]\r\nC.1.Width=10\r\n"));
    EXPECT_EQ(Col(0)->Width(), 60);
    EXPECT_EQ(Mgr->SettingsString(), QStringLiteral("[general]\r\nsettings-version=1\r\n\r\n"));
    // Without a version: taken.
    Mgr->SetSettingsString(Setting(QStringLiteral("C.1.Width=30")));
    EXPECT_EQ(Col(0)->Width(), 30);
}

TEST_F(GridSettingsStore, BadTextsFailWholeAndChangeNothing)
{
    Mgr->SetSettingsString(Setting(QStringLiteral("C.1.Width=70")));
    const QString Before = Mgr->SettingsString();
    const struct
    {
        const char *Text;
        const char *Error;
    } Cases[] = {
        {"[general]\r\nselected=s\r\n[a\r\n", "Corrupted INI file!"},
        {"[general]\r\nselected=s\r\n\r\n[set.s]\r\nC.2.Visible=N\r\nC.1.Width=x\r\n", "'x' is not a valid integer value"},
        {"[general]\r\nselected=s\r\n\r\n[set.s]\r\nC.2.Visible=N\r\nC.1.CND.x.Type=EQ\r\n", "'x' is not a valid integer value"},
        {"[general]\r\nselected=t\r\n\r\n[set-history]\r\nC.2.H.1.CND.0.CatalogIndex=1.5\r\n",
            "'1.5' is not a valid integer value"},
        {"[general]\r\nsettings-version=v\r\n", "'v' is not a valid integer value"},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(ErrorText([&] { Mgr->SetSettingsString(QString::fromUtf8(Case.Text)); }), QString::fromUtf8(Case.Error));
        EXPECT_EQ(Col(0)->Width(), 70);
        EXPECT_TRUE(Col(1)->Visible());
        EXPECT_EQ(Mgr->SettingsString(), Before);
    }
}

TEST_F(GridSettingsStore, NamedSettingsAndTheDefaults)
{
    // The defaults chosen over a default hidden bar: the bar stays, as an unsaved change.
    Grid->SetSettingsBarVisible(true);
    Mgr->SetSettingsChanged(true);
    EXPECT_TRUE(Bold());
    Choose(cDefault);
    EXPECT_TRUE(Grid->SettingsBarVisible());
    EXPECT_TRUE(Bold());
    EXPECT_EQ(Ini(), QStringLiteral("[general]\r\nchanged=Y\r\n\r\n[set-unsaved]\r\nSettingsBar=Y\r\n\r\n"));
    EXPECT_FALSE(Mgr->SettingsIsDefault());

    // Saving while the defaults show stores "uložené nastavení".
    Col(0)->SetWidth(80);
    Save(cDefault);
    EXPECT_EQ(Mgr->ComboBox()->Text(), QStringLiteral("uložené nastavení"));
    EXPECT_FALSE(Bold());
    EXPECT_TRUE(Mgr->SettingsString().contains(QStringLiteral("[set.uložené nastavení]\r\nDPI=96\r\nSettingsBar=Y\r\n")));
    // A "." would nest the section: it becomes "_".
    Col(0)->SetWidth(90);
    Save(QStringLiteral("a.b"));
    // Refilled before the new section is written: the new name comes last, as the selected one.
    EXPECT_EQ(ComboItems(), QStringList({cDefault, QStringLiteral("uložené nastavení"), QStringLiteral("a_b")}));

    // Switching between named settings applies them; the defaults apply the design state.
    Choose(QStringLiteral("uložené nastavení"));
    EXPECT_EQ(Col(0)->Width(), 80);
    Choose(QStringLiteral("a_b"));
    EXPECT_EQ(Col(0)->Width(), 90);
    Mgr->SetSettingsString(Mgr->SettingsString()); // refilled: sorted without regard to case
    EXPECT_EQ(ComboItems(), QStringList({cDefault, QStringLiteral("a_b"), QStringLiteral("uložené nastavení")}));
    EXPECT_FALSE(Mgr->BlockClose());
    Mgr->ClearActualToDefault();
    EXPECT_EQ(Col(0)->Width(), 100);
    EXPECT_TRUE(Mgr->SettingsIsDefault());
    EXPECT_EQ(Mgr->ComboBox()->Text(), cDefault);

    // Delete with a name shown removes that setting; with the defaults shown only the changes.
    Choose(QStringLiteral("a_b"));
    Mgr->DeleteButton()->OnClick(Mgr->DeleteButton());
    EXPECT_EQ(ComboItems(), QStringList({cDefault, QStringLiteral("uložené nastavení")}));
    EXPECT_EQ(Col(0)->Width(), 100);
    Col(0)->SetWidth(55);
    Mgr->SetSettingsChanged(true);
    Mgr->DeleteButton()->OnClick(Mgr->DeleteButton());
    EXPECT_EQ(Col(0)->Width(), 100);
    EXPECT_EQ(ComboItems(), QStringList({cDefault, QStringLiteral("uložené nastavení")}));

    // Stored nested names still list by their last component.
    Mgr->SetSettingsString(QStringLiteral("[set.x.y]\r\nC.1.Width=5\r\n\r\n"));
    EXPECT_TRUE(ComboItems().contains(QStringLiteral("y")));
}

TEST_F(GridSettingsStore, ChangedStateFollowsTheGrid)
{
    Save(QStringLiteral("n"));
    Col(0)->SetWidth(42);
    Mgr->SetSettingsChanged(true);
    EXPECT_TRUE(Bold());
    // The unsaved state goes into [set-unsaved]; the named setting keeps what was saved.
    const QString Text = Mgr->SettingsString();
    EXPECT_TRUE(Text.contains(QStringLiteral("[set-unsaved]\r\nDPI=96\r\n")));
    EXPECT_TRUE(Text.contains(QStringLiteral("changed=Y")));
    Make(96, 2);
    Mgr->SetSettingsString(Text);
    EXPECT_EQ(Col(0)->Width(), 42);
    EXPECT_TRUE(Bold());
    Choose(QStringLiteral("n"));
    EXPECT_EQ(Col(0)->Width(), 100);
    EXPECT_FALSE(Bold());
}

TEST(GridSettingsBar, FlatButtonSizeColoursAndHotFrame)
{
    BaseTest::FreshCore();
    {
        auto Form = BaseTest::ShownForm(100, 100);
        auto *B = new TCoolBtn(Form.get());
        B->SetParent(Form.get());
        B->SetImageIndex(-1);
        EXPECT_EQ(B->Width(), 25);
        EXPECT_EQ(B->Height(), 25);
        QImage Img = BaseTest::Grab(B);
        EXPECT_EQ(BaseTest::PixelAt(Img, 0, 0), TColor(0xDFE6E6));
        EXPECT_EQ(BaseTest::PixelAt(Img, 12, 12), TColor(0xDFE6E6));
        B->Perform(CM_MOUSEENTER, 0, 0);
        EXPECT_TRUE(B->Entered());
        Img = BaseTest::Grab(B);
        EXPECT_EQ(BaseTest::PixelAt(Img, 0, 0), TColor(0xC56A31));
        EXPECT_EQ(BaseTest::PixelAt(Img, 24, 24), TColor(0xC56A31));
        EXPECT_EQ(BaseTest::PixelAt(Img, 12, 12), TColor(0xEED2C1));
        B->Perform(CM_MOUSELEAVE, 0, 0);
        EXPECT_EQ(BaseTest::PixelAt(BaseTest::Grab(B), 0, 0), TColor(0xDFE6E6));
    }
    FreeZpCore();
}

TEST(GridSettingsBar, OwnerMustBeAGrid)
{
    BaseTest::FreshCore();
    {
        auto Form = BaseTest::ShownForm(100, 100);
        EXPECT_EQ(ErrorText([&] { new TSettingsManager(Form.get()); }), QStringLiteral("Invalid class typecast"));
    }
    FreeZpCore();
}

} // namespace
