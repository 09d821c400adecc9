// The form base: colours by Tag and the shared scheme, translation through the main form, the
// after-show events, modal sizing on the active monitor and the wheel that the focused control
// left to the scrolling container under the mouse.
#include "FormTestSupport.h"
#include "PanelTestSupport.h"

#include "package/visual/ZpFormSeams.h"
#include "package/visual/ZpScrollingWinControl.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

using namespace FormTest;
using PanelTest::Child;

namespace {

// Exercises a form base class together with the colour scheme, main form, dialogs and scrolling
// containers it cooperates with. A form gets its scheme either directly, which subscribes it to
// later changes, or in a message answered by the main form, which only hands the scheme over;
// owned components are then coloured by their Tag. Translation also goes through the main form, so
// tests that need either one create the main form scope before their forms. After-show events are
// posted, and the test must dispatch messages before looking at them.
class ZpFormTest : public ::testing::Test
{
protected:
    void SetUp() override { BaseTest::FreshCore(); }
};

// Stand-ins for the controls that recolouring leaves alone.
class TShapeDouble : public TZpWinControl, public IZpNoRecoloring
{
public:
    explicit TShapeDouble(TComponent *AOwner) : TZpWinControl(AOwner) {}
};
class TLabelDouble : public TZpGraphicControl, public IZpTransparentRecoloring
{
public:
    explicit TLabelDouble(TComponent *AOwner) : TZpGraphicControl(AOwner) {}
    // Answers from a plain field, so one class can play both the transparent label that keeps its
    // colour and the solid one that is recoloured.
    bool RecoloringTransparent() const override { return Transparent; }
    bool Transparent = true;
};

TEST_F(ZpFormTest, TagColorsFollowTheScheme)
{
    TZephroStyle Scheme;
    struct
    {
        // Tags 0 to 4 select a colour of the scheme. Values outside that range, here 5 and -7,
        // fall back to the colour of Tag 0.
        std::intptr_t Tag;
        TColor Expected;
    } Cases[] = {{0, TColor(0xF0F0F0)}, {1, TColor(0xF0FBFF)}, {2, TColor(0xC0C0C0)}, {3, TColor(0xC0DCC0)},
        {4, TColor(0xE2ABB5)}, {5, TColor(0xF0F0F0)}, {-7, TColor(0xF0F0F0)}};
    for (const auto &C : Cases) {
        EXPECT_EQ(GetTagColor(C.Tag, &Scheme), C.Expected) << "Tag " << C.Tag;
        // Without a scheme the Tag makes no difference: one fixed value comes back for all the
        // cases.
        EXPECT_EQ(GetTagColor(C.Tag, nullptr), TColor(0x1FFFFFFF)) << "no scheme, Tag " << C.Tag;
    }
    // Tag 4 reads the scheme's module colour at the time of the call, so a changed colour shows up
    // in the next query.
    Scheme.SetColZephroModul(TColor(0x123456));
    EXPECT_EQ(GetTagColor(4, &Scheme), TColor(0x123456));
}

TEST_F(ZpFormTest, RecoloringVisitsOwnedComponentsByTag)
{
    std::unique_ptr<TZpForm> Form(NewForm<TZpForm>(nullptr));
    Form->SetBounds(0, 0, 400, 300);
    // Keeps the default Tag of 0 and so takes the scheme's base colour.
    auto *Plain = Child<TZpWinControl>(Form.get(), 0, 0, 50, 20);
    auto *Kept = Child<TZpWinControl>(Form.get(), 0, 20, 50, 20);
    Kept->SetTag(-1);
    Kept->SetColor(TColor(0x0000FF));
    auto *Module = Child<TZpWinControl>(Form.get(), 0, 40, 50, 20);
    Module->SetTag(4);
    auto *Edit = Child<PanelTest::TTestEdit>(Form.get(), 0, 60, 80, 20);
    Edit->SetTag(3);
    // Has a Tag that would select a colour, but its no-recolouring interface wins over the Tag.
    auto *Shape = Child<TShapeDouble>(Form.get(), 0, 80, 50, 20);
    Shape->SetTag(2);
    Shape->SetColor(TColor(0x00FF00));
    auto *Glass = Child<TLabelDouble>(Form.get(), 0, 100, 50, 20);
    Glass->SetTag(1);
    Glass->SetColor(TColor(0x00FF00));
    auto *Solid = Child<TLabelDouble>(Form.get(), 0, 120, 50, 20);
    Solid->Transparent = false;
    Solid->SetTag(1);
    auto *Frame = Child<TFrame>(Form.get(), 100, 0, 200, 200);
    Frame->SetTag(2);
    // Owned by the frame, not by the form. The form's pass colours the frame itself by Tag 2 but
    // does not go down into what the frame owns.
    auto *Inner = Child<TZpWinControl>(Frame, 0, 0, 50, 20);
    Inner->SetColor(TColor(0x0000FF));

    TZephroStyle Scheme;
    // Setting the scheme recolours at once; the expectations below need no further call.
    Form->SetZephroStyle(&Scheme);
    EXPECT_EQ(Plain->Color(), TColor(0xF0F0F0));
    EXPECT_EQ(Kept->Color(), TColor(0x0000FF)) << "Tag -1 keeps its colour";
    EXPECT_EQ(Module->Color(), TColor(0xE2ABB5));
    // (A data control's own Color is its editing area's state colour, which it keeps.)
    EXPECT_EQ(Edit->Colors()->Color(), TColor(0xC0DCC0)) << "a data control's colour set follows";
    EXPECT_EQ(Shape->Color(), TColor(0x00FF00));
    EXPECT_EQ(Glass->Color(), TColor(0x00FF00)) << "a transparent label is left alone";
    EXPECT_EQ(Solid->Color(), TColor(0xF0FBFF));
    EXPECT_EQ(Frame->Color(), TColor(0xC0C0C0));
    EXPECT_EQ(Inner->Color(), TColor(0x0000FF)) << "what a nested frame owns is its own business";
    // Scheme is declared after Form and is therefore destroyed first, so the form lets go of it
    // while it still exists.
    Form->SetZephroStyle(nullptr);
}

TEST_F(ZpFormTest, SchemeNotifiesItsLinksInOrder)
{
    std::vector<std::string> Calls;
    // Allocated by hand because the test deletes it at a chosen moment, while one link is still
    // registered.
    auto *Scheme = new TZephroStyle();
    Scheme->OnChange = [&](TObject *Sender) {
        EXPECT_EQ(Sender, Scheme);
        Calls.push_back("scheme");
    };
    auto First = std::make_unique<TZephroStyleChangeLink>();
    auto Second = std::make_unique<TZephroStyleChangeLink>();
    First->OnChange = [&](TObject *Sender) {
        EXPECT_EQ(Sender, Scheme);
        Calls.push_back("first");
    };
    Second->OnChange = [&](TObject *) { Calls.push_back("second"); };
    Scheme->RegisterChanges(First.get());
    Scheme->RegisterChanges(Second.get());
    // Writing back the same value must not count as a change, otherwise every link would recolour
    // for nothing.
    Scheme->SetColZephroModul(Scheme->ColZephroModul()); // unchanged: nothing
    EXPECT_TRUE(Calls.empty());
    Scheme->SetColZephroModul(TColor(0x010203));
    // Links are called in the order they registered, and the scheme's own OnChange comes last.
    EXPECT_EQ(Calls, std::vector<std::string>({"first", "second", "scheme"}));

    First.reset(); // a freed link takes itself off
    EXPECT_EQ(Scheme->ClientCount(), 1);
    delete Scheme; // a freed scheme lets its links go
    EXPECT_EQ(Second->Sender(), nullptr);
}

TEST_F(ZpFormTest, OnlySubscribedFormsFollowSchemeChanges)
{
    // Declared first, so the main form and its scheme outlive the forms that refer to them.
    MainFormScope Scope;
    std::unique_ptr<TZpForm> Served(NewForm<TZpForm>(nullptr));
    auto *ServedPanel = Child<TZpWinControl>(Served.get(), 0, 0, 50, 20);
    ServedPanel->SetTag(4);
    Served->Recolor();
    EXPECT_EQ(Served->ZephroStyle(), Scope.Main->Scheme) << "WM_APP+9 hands the main form's scheme over";
    EXPECT_EQ(ServedPanel->Color(), TColor(0xE2ABB5));

    std::unique_ptr<TZpForm> Subscribed(NewForm<TZpForm>(nullptr));
    auto *SubscribedPanel = Child<TZpWinControl>(Subscribed.get(), 0, 0, 50, 20);
    SubscribedPanel->SetTag(4);
    // Setting the scheme directly is what subscribes the form; compare the panel of the other
    // form, which stays at its old colour after the change below.
    Subscribed->SetZephroStyle(Scope.Main->Scheme);

    Scope.Main->Scheme->SetColZephroModul(TColor(0x445566));
    EXPECT_EQ(SubscribedPanel->Color(), TColor(0x445566));
    EXPECT_EQ(ServedPanel->Color(), TColor(0xE2ABB5)) << "a scheme taken from WM_APP+9 is not subscribed";

    // A scheme that goes away is forgotten by the subscribed form.
    auto *Own = new TZephroStyle();
    // Replaces the main form's scheme with one the test can delete while the form still refers to
    // it. The form must end with null, not with a dangling pointer.
    Subscribed->SetZephroStyle(Own);
    delete Own;
    EXPECT_EQ(Subscribed->ZephroStyle(), nullptr);
}

TEST_F(ZpFormTest, SchemeQueryAnswersOnlyWithAScheme)
{
    MainFormScope Scope;
    std::unique_ptr<TZpForm> Form(NewForm<TZpForm>(nullptr));
    // Construction has already fetched the main form's scheme. Clearing it makes the null checks
    // below meaningful, because a wrongly accepted answer would show as a non-null style.
    Form->SetZephroStyle(nullptr);
    // Anything but a scheme in WM_APP+9 is refused by its class.
    ZpSendObjectMessage(Form->Handle(), WM_ZP_STYLE_ANSWER, Form.get());
    EXPECT_EQ(Form->ZephroStyle(), nullptr);
    SendMessage(Form->Handle(), WM_ZP_STYLE_ANSWER, 0, 0);
    EXPECT_EQ(Form->ZephroStyle(), nullptr);

    // A translation request for something that is neither a form nor a frame is refused.
    const size_t Before = Scope.Main->Translated.size();
    // Creating the form has already added an entry to Translated, hence the comparison with an
    // earlier count. The scheme object must leave that count alone, while a real form raises it by
    // exactly one.
    TZephroStyle NotAForm;
    ZpSendObjectMessage(Scope.Main->Handle(), WM_ZP_TRANSLATE_OBJECT, &NotAForm);
    EXPECT_EQ(Scope.Main->Translated.size(), Before);
    ZpSendObjectMessage(Scope.Main->Handle(), WM_ZP_TRANSLATE_OBJECT, Form.get());
    EXPECT_EQ(Scope.Main->Translated.size(), Before + 1);
}

TEST_F(ZpFormTest, ConstructionAsksForTranslationAndScheme)
{
    MainFormScope Scope;
    std::unique_ptr<TZpForm> Form(NewForm<TZpForm>(nullptr));
    ASSERT_FALSE(Scope.Main->Translated.empty());
    EXPECT_EQ(Scope.Main->Translated.back(), Form.get());
    EXPECT_EQ(Form->ZephroStyle(), Scope.Main->Scheme);
    EXPECT_EQ(Form->TranslateType(), trBasic);
    EXPECT_EQ(Form->Position(), poOwnerFormCenter);
    EXPECT_EQ(Form->Color(), TColor(0xF0F0F0));
    // Built through the constructor with the extra 0 instead of NewForm, which leaves it without a
    // translation type and without a request object.
    std::unique_ptr<TZpForm> Bare(new TZpForm(nullptr, 0));
    EXPECT_EQ(Bare->TranslateType(), trNone);
    EXPECT_EQ(Bare->TrConst(), nullptr);
}

TEST_F(ZpFormTest, TrTranslatesThroughTheMainForm)
{
    // Created before the main form scope, so there is nobody to ask and the source text comes back
    // unchanged.
    std::unique_ptr<TZpForm> Orphan(NewForm<TZpForm>(nullptr));
    EXPECT_EQ(Orphan->Tr(QStringLiteral("Uložit")), QStringLiteral("Uložit")) << "no main form";

    MainFormScope Scope;
    Scope.Main->Table.insert(QStringLiteral("Uložit"), QStringLiteral("Save"));
    Scope.Main->Table.insert(QStringLiteral("Řádek %d z %s"), QStringLiteral("Row %d of %s"));
    std::unique_ptr<TZpForm> Form(NewForm<TZpForm>(nullptr));
    // Chosen once and kept: using a request empties its text but leaves the module for the next
    // translation.
    Form->SetTranslateModul(trmGlobal);
    EXPECT_EQ(Form->Tr(QStringLiteral("Uložit"), QStringLiteral("btn")), QStringLiteral("Save"));
    EXPECT_EQ(Scope.Main->Requests.back(), QStringLiteral("btn"));
    EXPECT_EQ(Scope.Main->Objects.back(), Form.get());
    EXPECT_TRUE(Form->TrConst()->Text.isEmpty()) << "the request is emptied after use";
    EXPECT_EQ(Form->TrConst()->Modul, trmGlobal);
    EXPECT_EQ(Form->Tr(QStringLiteral("Neznámé")), QStringLiteral("Neznámé")) << "no translation";

    std::unique_ptr<TZpForm> Bare(new TZpForm(nullptr, 0));
    EXPECT_EQ(Bare->Tr(QStringLiteral("Uložit")), QStringLiteral("Uložit")) << "a bare form has no request";

    struct
    {
        // The pattern is translated first to "Row %d of %s" and filled afterwards, so 3 and 10
        // give "Row 3 of 10". Surplus arguments are ignored, but a missing one, or "x" for %d,
        // makes the whole result empty instead of half filled.
        QStringList Args;
        QString Expected;
    } Cases[] = {
        {{QStringLiteral("3"), QStringLiteral("10")}, QStringLiteral("Row 3 of 10")},
        {{QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("extra")}, QStringLiteral("Row 3 of 10")},
        {{QStringLiteral("3")}, QString()},                       // a directive without its argument
        {{QStringLiteral("x"), QStringLiteral("10")}, QString()}, // %d with a non-number
        {{}, QString()},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(Form->Tr(QStringLiteral("Řádek %d z %s"), C.Args), C.Expected) << C.Args.join(u',').toStdString();
    // An empty argument list is fine when the pattern has no directive to fill; %% still becomes a
    // single percent sign.
    EXPECT_EQ(Form->Tr(QStringLiteral("100 %% hotovo"), QStringList{}), QStringLiteral("100 % hotovo"));
}

TEST_F(ZpFormTest, AfterShowFiresEveryShowAndFirstShowOnce)
{
    std::unique_ptr<TZpForm> Form(NewForm<TZpForm>(nullptr));
    int After = 0, First = 0;
    Form->OnAfterShow = [&](TObject *Sender) {
        EXPECT_EQ(Sender, Form.get());
        EXPECT_TRUE(Form->Visible()) << "after the window became visible";
        ++After;
    };
    Form->OnAfterFirstShow = [&](TObject *) { ++First; };
    Form->Show();
    EXPECT_EQ(After, 0) << "posted, not run inside Show";
    // Repeats until a round dispatches nothing, so messages posted by a handler are run too. This
    // has to happen before Hide, because the handler expects the form to be visible.
    while (DispatchPostedMessages() > 0) {}
    Form->Hide();
    Form->Show();
    while (DispatchPostedMessages() > 0) {}
    // Two shows give two after-show events, but the first-show event stays at one even though the
    // form was hidden and shown again.
    EXPECT_EQ(After, 2);
    EXPECT_EQ(First, 1);
    Form->Hide();
}

// Puts the override back in its destructor, so a failed ASSERT that leaves the test early cannot
// pass the invented monitor on to the next test.
struct FormMonitorOverride
{
    explicit FormMonitorOverride(const std::vector<TMonitorSpec> &M) { Screen->OverrideMonitors(M); }
    ~FormMonitorOverride() { Screen->OverrideMonitors({}); }
};

TEST_F(ZpFormTest, ModalDialogsKeepInsideTheWorkArea)
{
    // The work area is 700 high on a monitor of 768, so the expected height tells which of the two
    // limits the dialog.
    FormMonitorOverride Monitors({{TRect(0, 0, 1024, 768), TRect(0, 0, 1024, 700), 96}});
    MainFormScope Scope;
    int Starts = 0, Finishes = 0;
    Scope.Main->OnModalStartInfo = [&](TObject *) { ++Starts; };
    Scope.Main->OnModalFinishInfo = [&](TObject *) { ++Finishes; };
    Scope.Main->SetBounds(0, 0, 300, 200);
    Scope.Main->SetFocusedControl(nullptr); // the main form is the focused form

    struct
    {
        TPosition Position;
        TDefaultMonitor Monitor;
        int Width, Height;
        // Only the owner-centred dialog on the active form's monitor is limited: 1200 x 900
        // becomes 1024 x 700, while 400 x 300 already fits and is left alone. Changing either the
        // position or the monitor setting keeps the full 1200 x 900.
        int ExpectedWidth, ExpectedHeight;
    } Cases[] = {
        {poOwnerFormCenter, dmActiveForm, 1200, 900, 1024, 700},
        {poOwnerFormCenter, dmActiveForm, 400, 300, 400, 300},
        {poScreenCenter, dmActiveForm, 1200, 900, 1200, 900},
        {poOwnerFormCenter, dmPrimary, 1200, 900, 1200, 900},
    };
    for (const auto &C : Cases) {
        std::unique_ptr<TZpForm> Dialog(NewForm<TZpForm>(nullptr));
        Dialog->SetPosition(C.Position);
        Dialog->SetDefaultMonitor(C.Monitor);
        Dialog->SetBounds(10, 10, C.Width, C.Height);
        int Width = 0, Height = 0;
        // The size is read while the dialog is being shown, after any limiting. AbortModal then
        // ends the modal loop, which would otherwise wait for a user, and makes ShowModal return
        // mrCancel.
        Dialog->OnShow = [&](TObject *) {
            Width = Dialog->Width();
            Height = Dialog->Height();
            Dialog->AbortModal();
        };
        Scope.Main->SetFocusedControl(nullptr);
        EXPECT_EQ(Dialog->ShowModal(), mrCancel);
        EXPECT_EQ(Width, C.ExpectedWidth) << int(C.Position) << "/" << int(C.Monitor);
        EXPECT_EQ(Height, C.ExpectedHeight) << int(C.Position) << "/" << int(C.Monitor);
    }
    // The main form is told of the start and the end once for each of the four dialogs, also when
    // the dialog is aborted.
    EXPECT_EQ(Starts, 4);
    EXPECT_EQ(Finishes, 4);
}

// A scrolling container that records the wheel the form hands over and answers it.
class TWheelContainer : public TZpScrollingWinControl
{
public:
    explicit TWheelContainer(TComponent *AOwner) : TZpScrollingWinControl(AOwner) {}
    void HandleMouseWheelFromForm(TMessage &Message) override
    {
        Handed.push_back(Message);
        // A recognisable answer, so the test can tell that the form returns the container's result
        // and not one of its own.
        Message.Result = 7;
    }
    std::vector<TMessage> Handed;
};

TEST_F(ZpFormTest, UnusedWheelGoesToTheContainerUnderTheMouse)
{
    std::unique_ptr<TZpForm> Form(NewForm<TZpForm>(nullptr));
    Form->SetBounds(100, 100, 400, 300);
    Form->Show();
    auto *Left = Child<TWheelContainer>(Form.get(), 0, 0, 200, 300);
    auto *Right = Child<TWheelContainer>(Form.get(), 200, 0, 200, 300);
    // A plain control inside the right container. The wheel lands on this control, so the form has
    // to look upwards from it to find the container.
    auto *Inner = Child<TZpWinControl>(Right, 10, 10, 100, 100);
    // An empty rectangle at the corner: a container that cannot lie under any point and must not
    // disturb the search.
    auto *Off = Child<TWheelContainer>(Form.get(), 0, 0, 0, 0);
    (void)Off;

    const TPoint InInner = Inner->ClientToScreen(TPoint(5, 5));
    // WM_MOUSEWHEEL carries screen coordinates, Y in the high word and X in the low word. X 315
    // and Y 115 would give 0x0073013B. The masks keep a negative coordinate from spilling into the
    // other half.
    const LPARAM Pos = LPARAM((InInner.Y & 0xFFFF) << 16 | (InInner.X & 0xFFFF));
    // The wheel delta sits in the high word of WPARAM; 120 is one notch forward, and the zero low
    // word means no keys or buttons are held.
    const LRESULT R = Form->Perform(WM_MOUSEWHEEL, WPARAM(120) << 16, Pos);
    ASSERT_EQ(Right->Handed.size(), 1u) << "the container holding the control under the mouse";
    EXPECT_EQ(Right->Handed[0].LParam, Pos);
    EXPECT_EQ(R, 7) << "the answer is the container's";
    EXPECT_TRUE(Left->Handed.empty());

    // Over a disabled container the search skips it.
    Right->SetEnabled(false);
    // The same point now finds no container that may take the wheel, so the answer is 0 and the
    // count of handed messages stays at one.
    EXPECT_EQ(Form->Perform(WM_MOUSEWHEEL, WPARAM(120) << 16, Pos), 0);
    EXPECT_EQ(Right->Handed.size(), 1u);
    Form->Hide();
}

} // namespace
