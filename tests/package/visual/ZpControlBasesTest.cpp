// What the windowless and the windowed control bases share: the decorated hint with its identity
// prefix, the settings protocol, hover tracking, leaving the core's records, the style lookups.
#include "ZpWinControlTestSupport.h"

#include "package/visual/ZpStyle.h"
#include "package/visual/ZpStyleBasic.h"

#include <gtest/gtest.h>

#include "platform/PointerRest.h"
#include "platform/Threads.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QMoveEvent>

#include <functional>

using namespace BaseTest;

namespace {

// The twins side by side: each test runs for both.
template <class T>
class ZpControlTwins : public TFormTest
{
protected:
    void SetUp() override
    {
        // The base sets up the form, which has to be there to own and hold the control. A test
        // that deletes the control itself also clears this pointer.
        TFormTest::SetUp();
        Control = new T(Form.get());
        Control->SetParent(Form.get());
        Control->SetBounds(20, 20, 100, 40);
    }
    T *Control = nullptr;
};

using TwinTypes = ::testing::Types<TTestGraphicControl, TTestWinControl>;
// Each TYPED_TEST below is built once per twin. Inside it TypeParam is the control class, and the
// fixture's members need this-> because the base class depends on the type.
TYPED_TEST_SUITE(ZpControlTwins, TwinTypes);

// The 16 digits after a prefix at Pos.
std::uint64_t IdentAt(const QString &Hint, int Pos)
{
    bool Ok = false;
    // Skips the mark character at Pos and reads the next 16 characters as hexadecimal. A hint that
    // is too short or holds other characters gives 0, which the tests take as no identity.
    const std::uint64_t Id = Hint.mid(Pos + 1, 16).toULongLong(&Ok, 16);
    return Ok ? Id : 0;
}

// Walks one control through the states that decide about the prefix: the global flag, the shape of
// the hint, design time and loading. The order matters, as Id is read once and every later prefix
// is compared with it.
TYPED_TEST(ZpControlTwins, HintCarriesTheIdentityOnlyWhenThePackageHintWindowRuns)
{
    auto *C = this->Control;
    C->SetHint(QStringLiteral("Krátký|Dlouhý popis"));
    EXPECT_EQ(C->GetComponentHint(), QStringLiteral("Krátký|Dlouhý popis")) << "flag off: no prefix";
    EXPECT_EQ(C->Hint(), QStringLiteral("Krátký|Dlouhý popis"));

    SetZpHintInitialized(true);
    // The hint was set while the flag was off, so it is refreshed here to get the decorated form.
    C->RefreshHint();
    const QString H = C->GetComponentHint();
    // Both halves get a prefix: the short text has 6 characters, the bar 1 and the long text 12.
    ASSERT_EQ(H.size(), ZpHintPrefixLength + 6 + 1 + ZpHintPrefixLength + 12);
    EXPECT_EQ(H[0], QChar(1));
    const std::uint64_t Id = IdentAt(H, 0);
    ASSERT_NE(Id, 0u);
    // Comparing the digits with their own upper-case form shows that the identity is written
    // without lower-case hexadecimal letters.
    EXPECT_EQ(H.mid(1, 16), H.mid(1, 16).toUpper());
    EXPECT_EQ(H, ZpHintPrefix(Id) + QStringLiteral("Krátký|") + ZpHintPrefix(Id) + QStringLiteral("Dlouhý popis"));
    // The way back: the number read out of the hint text leads to the very control that made it.
    EXPECT_EQ(ZpHintSource(Id), static_cast<TObject *>(C));
    EXPECT_EQ(C->Hint(), QStringLiteral("Krátký|Dlouhý popis")) << "the raw hint stays";

    C->SetHint(QStringLiteral("Jen jeden"));
    EXPECT_EQ(C->GetComponentHint(), ZpHintPrefix(Id) + QStringLiteral("Jen jeden")) << "one part, one prefix";
    // Two equal halves are joined into one, so the result has one prefix and no bar.
    C->SetHint(QStringLiteral("Stejný|Stejný"));
    EXPECT_EQ(C->GetComponentHint(), ZpHintPrefix(Id) + QStringLiteral("Stejný"));
    C->SetHint(QString());
    EXPECT_EQ(C->GetComponentHint(), QString()) << "an empty hint gets no prefix";

    C->SetDesigning(true);
    C->SetHint(QStringLiteral("Návrh"));
    EXPECT_EQ(C->GetComponentHint(), QStringLiteral("Návrh")) << "design time";
    C->SetDesigning(false);

    C->BeginLoading();
    C->SetHint(QStringLiteral("Načítání"));
    EXPECT_EQ(C->GetComponentHint(), QStringLiteral("Načítání")) << "while loading";
    C->EndLoading();
    // The hint set during loading was kept raw. The end of loading adds the prefix with no further
    // call, and with the same identity as before.
    EXPECT_EQ(C->GetComponentHint(), ZpHintPrefix(Id) + QStringLiteral("Načítání")) << "Loaded decorates it";

    SetZpHintInitialized(false);
    // With the flag off again, a refresh takes the prefix away and the plain text comes back.
    C->RefreshHint();
    EXPECT_EQ(C->GetComponentHint(), QStringLiteral("Načítání"));
}

// An identity is looked up among living controls and not turned into a pointer, so a stale or
// invented number has to give null.
TYPED_TEST(ZpControlTwins, AGoneOrForgedIdentityNamesNothing)
{
    SetZpHintInitialized(true);
    auto *Other = new TypeParam(this->Form.get());
    Other->SetParent(this->Form.get());
    Other->SetHint(QStringLiteral("Pomíjivý"));
    this->Control->SetHint(QStringLiteral("Trvalý"));
    const std::uint64_t Gone = IdentAt(Other->GetComponentHint(), 0);
    const std::uint64_t Kept = IdentAt(this->Control->GetComponentHint(), 0);
    // If both controls shared one identity, the lookups after the delete would prove nothing.
    ASSERT_NE(Gone, Kept);
    EXPECT_EQ(ZpHintSource(Gone), static_cast<TObject *>(Other));
    delete Other;
    // The number was valid two lines earlier. Freeing the control must take out its own entry and
    // leave that of the other control.
    EXPECT_EQ(ZpHintSource(Gone), nullptr);
    EXPECT_EQ(ZpHintSource(Kept), static_cast<TObject *>(this->Control));
    // IdentAt returns 0 for text it can't read, so 0 must not name a control either.
    EXPECT_EQ(ZpHintSource(0), nullptr);
    EXPECT_EQ(ZpHintSource(0xFFFFFFFFFFFFFFFFull), nullptr);
    // The address of the control is no identity.
    EXPECT_EQ(ZpHintSource(std::uint64_t(reinterpret_cast<std::uintptr_t>(this->Control))), nullptr);
}

TYPED_TEST(ZpControlTwins, HintModeFollowsTheSetting)
{
    auto *C = this->Control;
    struct TCase
    {
        THintHTMLEnabledMode Mode;
        const char *Hint;
        bool Html;
    };
    const TCase Cases[] = {
        {hhemAuto, "Prostý text", false},
        {hhemAuto, "Text <b>tučně</b>", true},
        {hhemHtml, "Prostý text", true},
        {hhemText, "Text <b>tučně</b>", false},
    };
    // One control goes through all cases, so a mode must not leave anything behind for the next.
    // In the automatic mode the tags in the text decide; the other two modes override them in both
    // directions.
    for (const TCase &Case : Cases) {
        C->SetHTMLEnabledForHint(Case.Mode);
        C->SetHint(QString::fromUtf8(Case.Hint));
        EXPECT_EQ(C->ShowHintInHTMLMode(), Case.Html) << Case.Hint << " mode " << int(Case.Mode);
    }
}

TYPED_TEST(ZpControlTwins, SettingsProtocol)
{
    auto *C = this->Control;
    // The value present when loading ends becomes the default that the later comparisons use.
    C->BeginLoading();
    C->Settings = QStringLiteral("W=*100");
    C->EndLoading();
    EXPECT_EQ(C->Settings_Get(true), QStringLiteral("W=*100")) << "the designed state is the default";

    struct TCase
    {
        const char *Actual;
        const char *Stored;
        bool MustSave;
        const char *StoredAfter;
    };
    // A state equal to the default is stored as an empty string. In the second row the control is
    // back at W=*100 while W=*80 is stored, so a save is needed and the stored text is emptied. In
    // the last row stored and actual agree and nothing is to be saved.
    const TCase Cases[] = {
        {"W=*100", "", false, ""},
        {"W=*100", "W=*80", true, ""},
        {"W=*120", "", true, "W=*120"},
        {"W=*120", "W=*80", true, "W=*120"},
        {"W=*120", "W=*120", false, "W=*120"},
    };
    for (const TCase &Case : Cases) {
        C->Settings = QString::fromLatin1(Case.Actual);
        // Stored goes in as the old text and comes back as the text to keep, so it has to be a
        // fresh variable for each case.
        QString Stored = QString::fromLatin1(Case.Stored);
        EXPECT_EQ(C->Settings_MustSave(Stored), Case.MustSave) << Case.Actual << " / " << Case.Stored;
        EXPECT_EQ(Stored, QString::fromLatin1(Case.StoredAfter)) << Case.Actual << " / " << Case.Stored;
        EXPECT_EQ(C->Settings_IsDefault(), QString::fromLatin1(Case.Actual) == QStringLiteral("W=*100"));
        EXPECT_EQ(C->Settings_Get(false), QString::fromLatin1(Case.Actual));
    }

    // The list of applied strings is emptied first, so that the two calls below are the entries 0
    // and 1.
    C->Applied.clear();
    C->Settings_Set(QStringLiteral("W=*90"));
    C->Settings_Set(QString());
    ASSERT_EQ(C->Applied.size(), 2u);
    EXPECT_EQ(C->Applied[0], QStringLiteral("W=*90"));
    // The windowed base applies the default for an empty string, the windowless one the empty string.
    const bool Windowed = std::is_base_of_v<TZpWinControl, TypeParam>;
    EXPECT_EQ(C->Applied[1], Windowed ? QStringLiteral("W=*100") : QString());
}

// Drives the watch by calling Tick directly, so the test needs no waiting. The watch compares the
// real cursor position with the control's bounds, which is why the cursor is moved before each
// step.
TYPED_TEST(ZpControlTwins, HoverTimerEndsWhenTheMouseHasLeftTheBounds)
{
    auto *C = this->Control;
    int Enter = 0, Leave = 0;
    C->OnMouseEnter = [&](TObject *) { ++Enter; };
    C->OnMouseLeave = [&](TObject *) { ++Leave; };

    // A child's notice is not the control's own.
    C->Perform(CM_MOUSEENTER, 0, LPARAM(this->Form.get()));
    EXPECT_EQ(Enter, 0);
    EXPECT_EQ(C->HoverTimer(), nullptr);

    // The control is 100 by 40, so (5, 5) is inside it and (150, 5) further down is outside.
    QCursor::setPos(C->ClientToScreen(TPoint(5, 5)).ToQPoint());
    C->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_EQ(Enter, 1);
    ASSERT_NE(C->HoverTimer(), nullptr);
    EXPECT_EQ(C->HoverTimer()->Interval(), 50u);
    EXPECT_TRUE(C->HoverTimer()->Enabled());
    EXPECT_EQ(C->HoverTimer()->Owner(), static_cast<TComponent *>(C));

    C->Tick();
    EXPECT_NE(C->HoverTimer(), nullptr) << "the mouse is still inside";
    EXPECT_EQ(Leave, 0);

    QCursor::setPos(C->ClientToScreen(TPoint(150, 5)).ToQPoint());
    C->Tick();
    // The tick that finds the pointer outside both fires the event and removes the timer, so a
    // later enter can start a new watch.
    EXPECT_EQ(C->HoverTimer(), nullptr);
    EXPECT_EQ(Leave, 1);
    // The platform's notice comes as well: the event fires a second time.
    C->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Leave, 2);

    // No events while loading.
    C->BeginLoading();
    // Neither notice is counted while loading, and EndLoading doesn't make up for them: both
    // counters keep their values.
    C->Perform(CM_MOUSEENTER, 0, 0);
    C->Perform(CM_MOUSELEAVE, 0, 0);
    C->EndLoading();
    EXPECT_EQ(Enter, 1);
    EXPECT_EQ(Leave, 2);
}

// While the pointer rests inside, the watch does not ask the display server 20 times a second:
// it sleeps until the program hears of something that can take the pointer out, and the leave is
// still noticed one tick after that.
TYPED_TEST(ZpControlTwins, HoverTimerSleepsWhileThePointerRestsAndWakesAtWhatCanMoveIt)
{
    TManualClock Clock;
    struct TRestore
    {
        // Puts the previous clock back even when an ASSERT leaves the test early. It is declared
        // after the manual clock and so is destroyed first, while that clock still exists.
        TClock *Old;
        ~TRestore() { SetClock(Old); }
    } Restore{SetClock(&Clock)};
    auto *C = this->Control;
    TTestZpForm *Form = this->Form.get();
    int Leave = 0;
    C->OnMouseLeave = [&](TObject *) { ++Leave; };
    const QPoint Inside = C->ClientToScreen(TPoint(5, 5)).ToQPoint();
    const QPoint Outside = C->ClientToScreen(TPoint(150, 5)).ToQPoint();
    // Events still waiting from showing the form could wake the watch at the wrong moment, so the
    // queue is emptied first.
    QCoreApplication::processEvents();

    struct TCase
    {
        const char *What;
        std::function<void()> Send;
    };
    // Each case sends one kind of event directly, without the queue, to show that it is enough by
    // itself to wake the watch.
    const TCase Cases[] = {
        {"the pointer moved over a window",
            [&] {
                QMouseEvent E(QEvent::MouseMove, QPointF(1, 1), QPointF(Outside), Qt::NoButton, Qt::NoButton,
                    Qt::NoModifier);
                QCoreApplication::sendEvent(Form, &E);
            }},
        {"the pointer left a window",
            [&] {
                QEvent E(QEvent::Leave);
                QCoreApplication::sendEvent(Form, &E);
            }},
        {"a window went inactive",
            [&] {
                QEvent E(QEvent::WindowDeactivate);
                QCoreApplication::sendEvent(Form, &E);
            }},
        {"a control moved",
            [&] {
                // The event alone is sent; the control keeps its place. The watch must wake at the
                // notice and find out by its own tick where the pointer is.
                QMoveEvent E(QPoint(20, 30), QPoint(20, 20));
                QCoreApplication::sendEvent(C, &E);
            }},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.What);
        Leave = 0;
        QCursor::setPos(Inside);
        // The report of the pointer moving inside is delivered now, before the watch starts. Left
        // in the queue, it could wake the watch later.
        QCoreApplication::processEvents();
        C->Perform(CM_MOUSEENTER, 0, 0);
        ASSERT_NE(C->HoverTimer(), nullptr);
        EXPECT_TRUE(C->HoverTimer()->Enabled());
        // One interval of 50 ms brings the first tick. It finds the pointer at rest inside,
        // disables the timer but keeps it, and adds one sleeper.
        Clock.Advance(50);
        ASSERT_NE(C->HoverTimer(), nullptr) << "the first tick finds the pointer inside";
        EXPECT_FALSE(C->HoverTimer()->Enabled()) << "and the watch sleeps";
        EXPECT_EQ(PointerRestSleepers(), 1);
        // This is the length of 200 intervals. A watch that still ticked would have had ample
        // chance to show itself.
        Clock.Advance(10000);
        EXPECT_EQ(PointerRestSleepers(), 1) << "no tick while nothing happened";

        // The pointer is put outside without the program hearing of it yet (the offscreen
        // platform's report waits in the queue); then the event of the case arrives.
        QCursor::setPos(Outside);
        Clock.Advance(10000);
        // The pointer is already outside, yet no leave is reported, because nothing has told the
        // sleeping watch to look.
        EXPECT_EQ(Leave, 0);
        ASSERT_NE(C->HoverTimer(), nullptr);
        Case.Send();
        EXPECT_TRUE(C->HoverTimer()->Enabled());
        EXPECT_EQ(PointerRestSleepers(), 0);
        // The wake starts a full interval anew: after 49 ms nothing has happened, and the 50th
        // brings the tick that sees the pointer outside.
        Clock.Advance(49);
        EXPECT_EQ(Leave, 0) << "the tick comes a whole interval after the wake";
        Clock.Advance(1);
        EXPECT_EQ(C->HoverTimer(), nullptr);
        EXPECT_EQ(Leave, 1);
        // Delivers the queued report of the move outside, so that it doesn't reach the watch of
        // the next case.
        QCoreApplication::processEvents();
    }

    // The platform's leave notice while the watch sleeps: the timer goes and nothing waits.
    QCursor::setPos(Inside);
    QCoreApplication::processEvents();
    C->Perform(CM_MOUSEENTER, 0, 0);
    Clock.Advance(50);
    ASSERT_EQ(PointerRestSleepers(), 1);
    C->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(C->HoverTimer(), nullptr);
    // Removing the timer must also take the control off the list of sleepers, or a later event
    // would try to wake a timer that is gone.
    EXPECT_EQ(PointerRestSleepers(), 0);

    // A control freed while its watch sleeps leaves nothing to wake.
    C->Perform(CM_MOUSEENTER, 0, 0);
    Clock.Advance(50);
    ASSERT_EQ(PointerRestSleepers(), 1);
    delete C;
    this->Control = nullptr;
    EXPECT_EQ(PointerRestSleepers(), 0);
    QMouseEvent E(QEvent::MouseMove, QPointF(1, 1), QPointF(Outside), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // With the control freed, a pointer move runs through the waking once more. An entry left
    // behind would be used here after its control's end.
    QCoreApplication::sendEvent(Form, &E);
}

TYPED_TEST(ZpControlTwins, ChangeFiresUnlessLoadingAndCanChangeAsksTheEvent)
{
    auto *C = this->Control;
    int Changes = 0;
    C->OnChange = [&](TObject *) { ++Changes; };
    C->DoChange();
    EXPECT_EQ(Changes, 1);
    C->BeginLoading();
    // A change during loading is dropped and not put off: the count is still 1 after EndLoading.
    C->DoChange();
    C->EndLoading();
    EXPECT_EQ(Changes, 1);

    EXPECT_TRUE(C->CanChange());
    // Without a handler the answer is yes. The handler gets the answer by reference and can turn
    // it to no.
    C->OnCanChange = [](TObject *, bool &CanChange) { CanChange = false; };
    EXPECT_FALSE(C->CanChange());
}

// The core holds plain pointers to the focused, hovered and blinking objects. A control therefore
// has to withdraw from them when it is freed, and a change of style clears the focus and mouse
// records too.
TYPED_TEST(ZpControlTwins, StyleChangeLeavesTheCoreRecordsAndFreeingToo)
{
    auto *C = this->Control;
    TZpCore *Core = GetZpCore();
    Core->SetObjFocused(C);
    Core->SetObjWithMouseIn(C);
    C->SetStyle(QStringLiteral("flat"));
    EXPECT_EQ(Core->ObjFocused(), nullptr);
    EXPECT_EQ(Core->ObjWithMouseIn(), nullptr);
    // Setting the same name again covers the path where the style doesn't change.
    C->SetStyle(QStringLiteral("flat"));

    Core->SetObjFocused(C);
    Core->ObjBlinking().push_back(C);
    delete C;
    this->Control = nullptr;
    EXPECT_EQ(Core->ObjFocused(), nullptr);
    EXPECT_TRUE(Core->ObjBlinking().empty());
}

TYPED_TEST(ZpControlTwins, DPIEntryIsThatOfThePackageForm)
{
    auto *C = this->Control;
    EXPECT_EQ(C->GetDPIInfo(), GetZpCore()->GetDPIInfoForDPI(96));
    EXPECT_EQ(C->GetDPIpix(10), 10);
    auto Form144 = ShownForm(200, 100, 144);
    // Just the parent changes here, the owner stays the first form. The DPI entry has to follow
    // the parent, so 10 becomes 10 * 144 / 96 = 15.
    C->SetParent(Form144.get());
    EXPECT_EQ(C->GetDPIInfo(), GetZpCore()->GetDPIInfoForDPI(144));
    EXPECT_EQ(C->GetDPIpix(10), 15);
    // Outside any package form: the 96-DPI entry.
    C->SetParent(nullptr);
    EXPECT_EQ(C->GetDPIInfo(), GetZpCore()->GetDPIInfo(nullptr));
    C->SetParent(this->Form.get());
}

// ---------------------------------------------------------------------------------------------

class TZpCoolTabs : public TTestWinControl
{
public:
    using TTestWinControl::TTestWinControl;
};

// An own item class, because the lookup passes the item's class type along with the style name.
class TZpCTab : public TZpCollectionItem
{
public:
    using TZpCollectionItem::TZpCollectionItem;
};

// An item has no style of its own: the lookup goes from the item to its collection, to the
// collection's owner, and takes the settings there. The second half breaks this chain at each link
// in turn.
TEST(ZpStyleLookups, ControlsAndItemsOfTheirCollections)
{
    FreshCore();
    auto Form = ShownForm(200, 100, 144);
    auto *Strip = new TZpCoolTabs(Form.get());
    Strip->SetParent(Form.get());
    TOwnedCollection Tabs(Strip, [](TCollection *C) { return new TZpCTab(C); });
    auto *Tab = static_cast<TZpCTab *>(Tabs.Add());
    TZpTheme *Theme = GetZpCore()->GetActiveTheme();

    EXPECT_EQ(GetStyleComponent(Strip), Theme->GetStyleComponent(QString(), Strip->ClassType()));
    Strip->SetStyle(QStringLiteral("Windows"));
    // The style name comes from the strip that owns the collection, but the class type is that of
    // the item.
    EXPECT_EQ(GetStyleComponent(Tab), Theme->GetStyleComponent(QStringLiteral("Windows"), Tab->ClassType()));
    EXPECT_EQ(GetStyle(Strip), nullptr) << "vsOldStyle has no style";
    Strip->SetVisualStyle(vsFlat);
    EXPECT_EQ(GetStyle(Strip), Theme->GetStyle(vsFlat));
    EXPECT_EQ(GetStyle(Tab), Theme->GetStyle(vsFlat));
    EXPECT_EQ(GetZpCore()->GetDPIInfo(Tab), GetZpCore()->GetDPIInfoForDPI(144)) << "an item follows its owner";

    // The cast picks the overload. A null control or item gives an empty result and doesn't throw.
    EXPECT_FALSE(GetStyleComponent(static_cast<TZpWinControl *>(nullptr)));
    EXPECT_EQ(GetStyle(static_cast<TCollectionItem *>(nullptr)), nullptr);
    TZpCTab Loose;
    EXPECT_FALSE(GetStyleComponent(&Loose)) << "no collection";
    TCollection Unowned([](TCollection *C) { return new TZpCTab(C); });
    EXPECT_FALSE(GetStyleComponent(Unowned.Add())) << "no owner";
    // A plain component as owner is different from a missing one: there is an owner, but not a
    // control with a style, so both lookups throw.
    TComponent Stranger;
    TOwnedCollection Foreign(&Stranger, [](TCollection *C) { return new TZpCTab(C); });
    EXPECT_THROW(GetStyleComponent(Foreign.Add()), EInvalidCast);
    EXPECT_THROW(GetStyle(Foreign.Items(0)), EInvalidCast);

    // A freed item leaves the core's records.
    GetZpCore()->SetObjWithMouseIn(Tab);
    delete Tab;
    EXPECT_EQ(GetZpCore()->ObjWithMouseIn(), nullptr);
    // The form goes before the core, since controls take themselves out of the core's records when
    // they are freed.
    Form.reset();
    FreeZpCore();
}

} // namespace
