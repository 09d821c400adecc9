// Themes and the style registry: which painter class draws which control.
#include "StyleTestSupport.h"

#include "package/visual/ZpStyle.h"
#include "package/visual/ZpStyleBasic.h"

#include <gtest/gtest.h>

#include <vector>

using namespace StyleTest;

namespace {

// Short way to write the class value of a type. The tests use it for control classes that go into
// a lookup and for painter classes expected to come out of it.
template <class T>
TClass C()
{
    return TClass::Of<T>();
}

class StyleRegistry : public ::testing::Test
{
protected:
    // Paired with the free in TearDown, so that a theme one test activates in the core does not
    // reach the next: the last test starts by expecting the Basic theme and ends with the Testing
    // theme active.
    void SetUp() override { FreshCore(); }
    void TearDown() override { FreeZpCore(); }

    // Unwraps the looked-up painter class to a plain TClass, so that it compares directly with
    // C<...>(). Tests that expect no painter call GetStyleComponent themselves and check the
    // result for false.
    TClass Painter(const QString &Style, TClass Control)
    {
        return Theme.GetStyleComponent(Style, Control).ClassType();
    }
    // A member of the fixture, so every test has its own registry. It is built before SetUp runs
    // and destroyed after TearDown, which means it must get along without the core.
    TZpThemeBasic Theme;
};

} // namespace

TEST_F(StyleRegistry, NamesFoldToLowerCaseAndUnknownNamesTakeTheDefaultStyle)
{
    EXPECT_EQ(Painter("FLAT", C<TZpImBtn>()), C<TZpStyleComponentButtonFlat>());
    EXPECT_EQ(Painter("flat", C<TTimerZpImBtn>()), C<TZpStyleComponentTimerButtonFlat>());
    EXPECT_EQ(Painter("", C<TZpImBtn>()), C<TZpStyleComponentButtonBasic>());
    EXPECT_EQ(Painter("no such style", C<TZpImBtn>()), C<TZpStyleComponentButtonBasic>());
    EXPECT_EQ(Painter("appmodulelist", C<TZpCTab>()), C<TZpStyleComponentCTabAppModuleList>());
    EXPECT_EQ(Painter("AppISMenu", C<TZpCoolTabs>()), C<TZpStyleComponentCoolTabsAppISMenu>());
    // The expected class really is the tab painter: under Flat, a link button is drawn by the same
    // class name family as TZpCTab, not by a button painter.
    EXPECT_EQ(Painter("Flat", C<TZpLinkButton>()), C<TZpStyleComponentCTabFlat>());
}

TEST_F(StyleRegistry, ClassesWalkUpToTheirNearestRegisteredAncestor)
{
    // A subclass of the flat image button gets the flat painter through its parent's name.
    EXPECT_EQ(Painter("Flat", C<TMyToolButton>()), C<TZpStyleComponentButtonFlat>());
    // Flat does not know check boxes: the default style's painter.
    EXPECT_EQ(Painter("Flat", C<TZpCheckBox>()), C<TZpStyleComponentCheckBoxBasic>());
    // The OK and Cancel buttons are no TZpImBtn: Basic in every style that lists TZpImBtn.
    for (const char *Style : {"Flat", "AppModuleList", "AppISMenu"})
        EXPECT_EQ(Painter(Style, C<TZpButton>()), C<TZpStyleComponentButtonBasic>()) << Style;
    // A class nothing covers, in no style.
    EXPECT_FALSE(Theme.GetStyleComponent("Flat", C<TStyledControl>()));
    // An empty name selects the default style, but an empty class still finds nothing there.
    EXPECT_FALSE(Theme.GetStyleComponent("", TClass()));
}

TEST_F(StyleRegistry, WindowsChangesOnlyTabsAndTabStrips)
{
    const std::vector<TClass> Controls = {C<TCustomZpImBtn>(), C<TZpImBtn>(), C<TZpButton>(), C<TTimerZpImBtn>(),
        C<TZpCheckBox>(), C<TZpRadioButton>(), C<TZpCoolTabs>(), C<TZpCTab>(), C<TZpPanel>(), C<TZpLinkButton>()};
    for (TClass Control : Controls) {
        // One comparison covers both directions. For a check box Tab is false, so the two painters
        // must be equal; for the two tab classes Tab is true, so they must differ.
        const bool Tab = Control == C<TZpCTab>() || Control == C<TZpCoolTabs>();
        EXPECT_EQ(Painter("Windows", Control) == Painter("Basic", Control), !Tab) << qPrintable(Control.ClassName());
    }
    // The loop only shows that the tab painters differ from Basic; these two lines pin which
    // classes they are.
    EXPECT_EQ(Painter("Windows", C<TZpCTab>()), C<TZpStyleComponentCTabWindows>());
    EXPECT_EQ(Painter("Windows", C<TZpCoolTabs>()), C<TZpStyleComponentCoolTabsWindows>());
}

TEST_F(StyleRegistry, StylesOfTheThemes)
{
    struct TCase
    {
        // A class reference, not an object: each round of the loop creates its own theme from it.
        TZpThemeClass Theme;
        TColor ModuleFrame; // clNone: no module-frame style
    };
    const TCase Cases[] = {
        {TZpThemeClass::Of<TZpThemeBasic>(), clNone},
        {TZpThemeClass::Of<TZpThemeWindows>(), clNone},
        {TZpThemeClass::Of<TZpThemeProduction>(), 0xF3E4C4},
        {TZpThemeClass::Of<TZpThemeTesting>(), 0xCCE4C3},
        {TZpThemeClass::Of<TZpThemeDeveloper>(), 0xE4C8D8},
        {TZpThemeClass::Of<TZpThemeDeveloperB>(), 0xDEBDFF},
    };
    TZpPanel Panel;
    Panel.SetBounds(0, 0, 8, 8);
    for (const TCase &Case : Cases) {
        // Create hands over a new object, which the pointer frees at the end of the round. The
        // painters made further down live in an inner block and are gone before it.
        std::unique_ptr<TZpTheme> T(Case.Theme.Create());
        SCOPED_TRACE(qPrintable(Case.Theme.ClassName()));
        EXPECT_EQ(T->GetStyle(vsOldStyle), nullptr);
        EXPECT_EQ(T->DefaultStyle(), T->GetStyle(vsBasic));
        // The ordinals 0 to 9 exist in every theme of the table. The two above them, 10 and 11,
        // are registered only by the coloured themes, which the next two checks tie to the
        // ModuleFrame column.
        for (int V = vsBasic; V <= vsAppDlgLogin; ++V)
            EXPECT_NE(T->GetStyle(TZpControlVisualStyle(V)), nullptr) << V;
        EXPECT_EQ(T->GetStyle(vsModuleFrame) != nullptr, Case.ModuleFrame != clNone);
        EXPECT_EQ(T->GetStyle(vsAppDlgCaptionActive) != nullptr, Case.ModuleFrame != clNone);
        if (Case.ModuleFrame == clNone)
            continue;
        // Both coloured styles paint panels in the theme's colour.
        for (const char *Name : {"Module-Frame", "AppDlgCaption-Active"}) {
            const TZpStyleComponentClass Class = T->GetStyleComponent(Name, Panel.ClassType());
            std::unique_ptr<TZpStyleComponent> P(
                Class.Create(&Panel, &Panel, Rect(0, 0, 8, 8), nullptr, {}, {}, clNone, 0));
            // The colour is read after the body has been drawn, so the check is on what the
            // painter holds once it has painted.
            P->DrawBody();
            EXPECT_EQ(P->ColorToSet(), Case.ModuleFrame) << Name;
        }
    }
}

TEST_F(StyleRegistry, VisualStyleNamesAndTheirGuards)
{
    // Indexed by ordinal, so the order must follow the enumeration. The loop below runs up to
    // vsOldStyle; a new value before it needs a name here too, or the loop reads past the end of
    // the array.
    const char *Names[] = {"Basic", "Flat", "AppModuleList", "AppISMenu", "Windows", "Dialog-Title",
        "Dialog-Content", "Dialog-Buttons", "AppDlgCaption-Inactive", "AppDlgLogin", "AppDlgCaption-Active",
        "Module-Frame"};
    for (int V = 0; V < int(vsOldStyle); ++V)
        EXPECT_EQ(ZpVisualStyleName(TZpControlVisualStyle(V)), Names[V]);
    for (TZpControlVisualStyle Bad : {vsOldStyle, TZpControlVisualStyle(13), TZpControlVisualStyle(15)}) {
        TZpTheme T;
        try {
            // The call asks for the style to become the default as well, so the checks after the
            // catch show that a refused registration leaves neither a style nor a default behind.
            T.RegisterStyle(Bad, TZpStyleClass::Of<TZpStyleBasic>(), true);
            ADD_FAILURE() << "registered " << int(Bad);
        } catch (const EZpTheme &E) {
            EXPECT_EQ(E.Message, "Internal error 2017-06-23-13-26!");
        }
        EXPECT_EQ(T.GetStyle(Bad), nullptr);
        EXPECT_EQ(T.DefaultStyle(), nullptr);
    }
    // Registering a visual style or a class name twice fails like a dictionary does.
    EXPECT_THROW(Theme.RegisterStyle(vsFlat, TZpStyleClass::Of<TZpStyleFlat>(), false), EListError);
    // A new Basic style already has its own painters registered. The name alone causes the
    // exception, so an empty painter class is enough here.
    TZpStyleBasic Style;
    EXPECT_THROW(Style.RegisterStyleComponent("TZpCheckBox", {}), EListError);
}

TEST_F(StyleRegistry, ThemesWithoutADefaultStyleAnswerOnlyForTheirNames)
{
    TZpTheme T;
    EXPECT_FALSE(T.GetStyleComponent("", C<TZpImBtn>()));
    // Registered with false, Flat does not become the default. An unknown style name and a class
    // that Flat lacks therefore both end without a painter instead of falling back.
    T.RegisterStyle(vsFlat, TZpStyleClass::Of<TZpStyleFlat>(), false);
    EXPECT_FALSE(T.GetStyleComponent("Basic", C<TZpImBtn>()));
    EXPECT_FALSE(T.GetStyleComponent("Flat", C<TZpCheckBox>()));
    EXPECT_EQ(T.GetStyleComponent("Flat", C<TZpImBtn>()).ClassType(), C<TZpStyleComponentButtonFlat>());
    // A later default replaces an earlier one.
    T.RegisterStyle(vsBasic, TZpStyleClass::Of<TZpStyleBasic>(), true);
    T.RegisterStyle(vsWindows, TZpStyleClass::Of<TZpStyleWindows>(), true);
    EXPECT_EQ(T.DefaultStyle(), T.GetStyle(vsWindows));
}

TEST_F(StyleRegistry, TheCoreStartsWithTheBasicTheme)
{
    TZpCore *Core = GetZpCore();
    EXPECT_EQ(Core->GetActiveTheme()->ClassType(), C<TZpThemeBasic>());
    TZpImBtn Button;
    EXPECT_EQ(PainterFor(&Button, "Flat").ClassType(), C<TZpStyleComponentButtonFlat>());
    // The theme is given as a class. The test then asks the core for the active theme again
    // instead of keeping a pointer from before the switch.
    Core->SetActiveTheme(TZpThemeClass::Of<TZpThemeTesting>());
    EXPECT_EQ(Core->GetActiveTheme()->ClassType(), C<TZpThemeTesting>());
    EXPECT_NE(Core->GetActiveTheme()->GetStyle(vsModuleFrame), nullptr);
}
