// The module-frame base: toolbar buttons from the main dataset, the reach of the host's operations
// over sub-frames, the close query, replaced sub-frames, host commands and their numbered answers,
// and the settings routines through the host's callbacks.
#include "FrameTestSupport.h"
#include "PanelTestSupport.h"

#include "../dataset/MemoryDSTestUtil.h"
#include "package/dataset/MemoryDS.h"
#include "platform/Exceptions.h"

#include <QPointer>

#include <gtest/gtest.h>

using namespace FrameTest;

namespace {

// Drives module frames through their public calls and compares what comes out: a button set, a
// dataset state, a log of operations or the commands a fake host received. The tests follow two
// paths: down from a frame to its active and secondary sub-frames, and up from a frame or
// sub-frame to the host wired to the outermost one. Order matters in many expectations, so shared
// logs are cleared once the setup has written to them. Button sets are compared as words with one
// bit per button, and datasets are detached at the end of the tests that attach them.
class ZpFrameTest : public ::testing::Test
{
protected:
    void SetUp() override { BaseTest::FreshCore(); }
};

// Builds a dataset whose ID equals the 1-based row position, so RecNo can be checked against the
// same numbers. Rows(0) gives an empty dataset that still counts as open, unlike one that is
// closed. The cursor is not placed here; tests that depend on it move it themselves.
std::unique_ptr<TMemoryDS> Rows(int Count)
{
    auto DS = MakeMemDS({{"ID", ftInteger}});
    for (int i = 1; i <= Count; ++i)
        AddRow(DS.get(), {Variant(i)});
    return DS;
}

// Thirteen buttons, bits 0 to 12, with bit i standing for TExStateButton(i); esbImport alone, for
// instance, gives 0x1000.
constexpr std::uint16_t All = 0x1FFF;

// Each case runs from both start sets because one run cannot tell a button the dataset sets from
// one it leaves alone. In every row the two results differ by exactly 0x0600: bits 9 and 10 keep
// their starting state even though they are marked data-driven. Bits 4 to 7 are First, Last, Prev
// and Next, so on the first of three rows 0x19A3 has Last and Next but neither First nor Prev.
TEST_F(ZpFrameTest, ButtonsFollowTheMainDataset)
{
    // With every button data-driven, from none enabled and from all enabled: what is added and
    // what is taken away, New and Delete allowed (the frame is enabled and writable).
    struct
    {
        const char *Name;
        int Rows;   // -1: dataset closed
        int RecNo;  // 1-based position to move to
        // Expected words after starting with no button and with all buttons enabled. Close and
        // Save (bits 2 and 3) are clear in both, even from all, as no row is being edited.
        std::uint16_t FromNone, FromAll;
    } Cases[] = {
        {"inactive", -1, 0, 0x0001, 0x0601},
        {"no rows", 0, 0, 0x1003, 0x1603},
        {"one row", 1, 1, 0x1903, 0x1F03},
        {"first", 3, 1, 0x19A3, 0x1FA3},
        {"last", 3, 3, 0x1953, 0x1F53},
        {"between", 3, 2, 0x19F3, 0x1FF3},
    };
    for (const auto &C : Cases) {
        for (const bool FromAll : {false, true}) {
            // A closed case passes -1, which is raised to 0 here so that an empty dataset is built
            // and then closed.
            auto DS = Rows(std::max(C.Rows, 0));
            if (C.Rows < 0)
                DS->Close();
            else if (C.Rows > 0) {
                DS->First();
                // MoveBy is relative, so from the first row RecNo 3 needs a step of 2.
                DS->MoveBy(C.RecNo - 1);
            }
            TZpFrame Frame(nullptr);
            // The start set and the data-driven set are in place before the dataset is attached,
            // so the buttons worked out for it build on a known state.
            Frame.SetStateButton(StateButtonSet(FromAll ? All : 0));
            Frame.SetMainDataDrivenButtons(StateButtonSet(All));
            Frame.SetMainDataSet(DS.get());
            EXPECT_EQ(StateButtonWord(Frame.StateButton()), FromAll ? C.FromAll : C.FromNone)
                << C.Name << (FromAll ? " from all" : " from none");
            // Lets go of the dataset while both locals are still alive.
            Frame.SetMainDataSet(nullptr);
        }
    }
}

// Follows one two-row dataset through insert, cancel, the two ways of blocking changes, and
// delete. The steps build on each other: the final count of 1 holds only because closing the
// insert dropped the new row.
TEST_F(ZpFrameTest, DeleteNewCloseAndSaveRules)
{
    auto DS = Rows(2);
    TZpFrame Frame(nullptr);
    Frame.SetMainDataDrivenButtons(StateButtonSet(All));
    Frame.SetMainDataSet(DS.get());
    auto Has = [&](TExStateButton B) { return Frame.StateButton().Contains(B); };
    EXPECT_TRUE(Has(esbDelete));
    EXPECT_TRUE(Has(esbNew));
    EXPECT_FALSE(Has(esbSave));

    Frame.DBNew(); // data-driven: appends
    EXPECT_EQ(DS->State(), dsInsert);
    EXPECT_TRUE(Has(esbSave));
    EXPECT_TRUE(Has(esbClose));
    // During an insert, close abandons the new row instead of closing the dataset: the state
    // returns to browse and Save goes off again.
    Frame.DBClose();
    EXPECT_EQ(DS->State(), dsBrowse);
    EXPECT_FALSE(Has(esbSave));

    Frame.SetReadOnly(true);
    // The buttons are recomputed explicitly after each switch, so the test does not rely on the
    // setters doing it.
    Frame.UpdateButtonsByDataSource();
    EXPECT_FALSE(Has(esbDelete)) << "read-only";
    EXPECT_FALSE(Has(esbNew));
    Frame.SetReadOnly(false);
    Frame.SetEnabled(false);
    Frame.UpdateButtonsByDataSource();
    EXPECT_FALSE(Has(esbDelete)) << "disabled";
    EXPECT_FALSE(Has(esbNew));
    Frame.SetEnabled(true);

    // Delete has to be allowed again before it is used, so the buttons are refreshed once the
    // frame is enabled and writable.
    Frame.UpdateButtonsByDataSource();
    Frame.DBDelete();
    EXPECT_EQ(DS->RecordCount(), 1);
    Frame.SetMainDataSet(nullptr);
}

// Enabled and hidden buttons are two separate sets reported through the same host counter. The
// five calls give three announcements: two for the enabled sets and one for the hidden set,
// repeats being silent.
TEST_F(ZpFrameTest, ToolbarSetsAreAnnouncedOncePerChange)
{
    TZpFrame Frame(nullptr);
    TTestHost Host;
    Host.Wire(&Frame);
    Frame.SetStateButton({esbRefresh});
    EXPECT_EQ(Host.ButtonUpdates, 1) << "the first set is announced even when it equals the initial one";
    Frame.SetStateButton({esbRefresh});
    EXPECT_EQ(Host.ButtonUpdates, 1);
    Frame.SetStateButton({esbRefresh, esbPrint});
    EXPECT_EQ(Host.ButtonUpdates, 2);
    Frame.SetStateButtonNotVisible({esbImport});
    Frame.SetStateButtonNotVisible({esbImport});
    EXPECT_EQ(Host.ButtonUpdates, 3);
    EXPECT_EQ(StateButtonWord(Frame.StateButtonNotVisible()), 0x1000);
}

TEST_F(ZpFrameTest, DefaultDataDrivenButtonsNavigateOnly)
{
    auto DS = Rows(3);
    DS->First();
    TZpFrame Frame(nullptr);
    Frame.SetMainDataSet(DS.get());
    // Bits 4 to 7, the four navigation buttons; everything else is left to the frame's own code.
    EXPECT_EQ(StateButtonWord(Frame.MainDataDrivenButtons()), 0x00F0);
    Frame.DBLast();
    EXPECT_EQ(DS->RecNo(), 3);
    // Stepping past the last row keeps RecNo at 3 but raises Eof, and Last and Next are off in the
    // set read below.
    Frame.DBNext();
    EXPECT_EQ(DS->RecNo(), 3) << "stays at the end";
    EXPECT_TRUE(DS->Eof());
    const TSetOfExStateButton B = Frame.StateButton();
    EXPECT_TRUE(B.Contains(esbFirst));
    EXPECT_TRUE(B.Contains(esbPrev));
    EXPECT_FALSE(B.Contains(esbLast));
    EXPECT_FALSE(B.Contains(esbNext));
    EXPECT_TRUE(B.Contains(esbRefresh)) << "Refresh is not data-driven and keeps its state";
    Frame.DBNew();
    EXPECT_EQ(DS->RecordCount(), 3) << "New is not data-driven by default";
    EXPECT_EQ(DS->State(), dsBrowse);
    Frame.DBFirst();
    EXPECT_EQ(DS->RecNo(), 1);

    // Nothing data-driven: the dataset no longer touches the buttons.
    Frame.SetMainDataDrivenButtons({});
    Frame.SetStateButton({esbPrint});
    DS->MoveBy(1);
    // Comparing the whole set shows that the move switched on no navigation button, although the
    // dataset is still attached.
    EXPECT_EQ(Frame.StateButton(), TSetOfExStateButton{esbPrint});
    Frame.SetMainDataSet(nullptr);
}

// A main frame with two secondary sub-frames and, on request, an active one, all writing to one
// log as "name:operation". Log and Host are declared before Main because Main takes the log's
// address and is wired to the host; this order also keeps them alive until Main is gone.
struct Tree
{
    explicit Tree(bool WithActive)
    {
        Host.Wire(&Main);
        Second = new TLogFrame(nullptr, "S1", &Log);
        // The value is the entry's key and differs from its index: Second has value 1 at index 0,
        // Inactive has value 0 at index 1. Mixing up the two lookups therefore shows in the tests.
        Second->SetValue(Variant(1));
        Inactive = new TLogFrame(nullptr, "S0", &Log);
        Inactive->SetValue(Variant(0));
        if (WithActive) {
            Active = new TLogFrame(nullptr, "A", &Log);
            Main.SetActiveSubFrame(Active);
        }
        Main.AddSecondarySubFrame(Second, true);
        Main.AddSecondarySubFrame(Inactive, false);
        // Drops what attaching the sub-frames logged, such as their loading of settings, so tests
        // see their own calls alone.
        Log.clear();
    }
    QStringList Log;
    TTestHost Host;
    TLogFrame Main{nullptr, "M", &Log};
    TLogFrame *Active = nullptr;
    TLogFrame *Second;
    TLogFrame *Inactive;
};

// The reach depends on the operation. Refresh goes to the frame, the active sub-frame and active
// secondary ones; New and Print stop at the active sub-frame; messages and settings saves also
// reach inactive secondary ones.
TEST_F(ZpFrameTest, OperationsReachSubFramesAsTheirRowSays)
{
    Tree T(true);
    T.Main.DBRefresh();
    EXPECT_EQ(T.Log, QStringList({"M:Refresh", "A:Refresh", "S1:Refresh"})) << "active secondary ones only";
    T.Log.clear();
    T.Main.DBNew();
    EXPECT_EQ(T.Log, QStringList({"M:New", "A:New"})) << "no secondary sub-frame";
    T.Log.clear();
    T.Main.DBPrint();
    EXPECT_EQ(T.Log, QStringList({"M:Print", "A:Print"}));
    T.Log.clear();
    T.Main.SendMessage(5, "x");
    EXPECT_EQ(T.Log, QStringList({"M:Msg5x", "A:Msg5x", "S0:Msg5x", "S1:Msg5x"})) << "inactive ones too, last first";
    T.Log.clear();
    T.Main.SettingsSave();
    EXPECT_EQ(T.Log, QStringList({"M:Save", "A:Save", "S0:Save", "S1:Save"}));
}

// The close query walks the secondary sub-frames from last to first, then the active one, then the
// frame itself, and ends with a settings save over the whole tree. Sub-frames that took part in
// the query therefore save twice.
TEST_F(ZpFrameTest, CanCloseAsksAndSaves)
{
    {
        Tree T(false);
        bool CanClose = true;
        T.Main.CanClose(CanClose);
        EXPECT_EQ(T.Log, QStringList({"M:CanClose", "M:Save", "S0:Save", "S1:Save"}))
            << "without an active sub-frame no secondary one is asked";
    }
    {
        Tree T(true);
        bool CanClose = true;
        T.Main.CanClose(CanClose);
        EXPECT_EQ(T.Log, QStringList({"S0:Save", "S1:CanClose", "S1:Save", "A:CanClose", "A:Save", "M:CanClose",
                             "M:Save", "A:Save", "S0:Save", "S1:Save"}))
            << "inactive ones only save; the active sub-frame is asked before the frame";
    }
    {
        Tree T(true);
        // The refusal comes from the active sub-frame, which is asked before the main frame, so
        // the query stops short of Main but the final save still runs.
        T.Active->Refuse = true;
        bool CanClose = true;
        T.Main.CanClose(CanClose);
        EXPECT_FALSE(CanClose);
        EXPECT_FALSE(T.Log.contains("M:CanClose")) << "a refused close does not ask the frame itself";
        EXPECT_TRUE(T.Log.contains("M:Save")) << "settings are saved also when refused";
    }
}

// Setting a new active sub-frame closes the old one first: it is asked, saves its settings and is
// deleted, so code holding the old pointer must not use it afterwards.
TEST_F(ZpFrameTest, ReplacedSubFrameSavesAndIsFreed)
{
    QStringList Log;
    TTestHost Host;
    TLogFrame Main(nullptr, "M", &Log);
    Host.Wire(&Main);
    // QPointer turns null when its object is deleted, which lets the test see the deletion without
    // touching freed memory.
    QPointer<TLogFrame> First = new TLogFrame(nullptr, "A", &Log);
    Main.SetActiveSubFrame(First);
    EXPECT_TRUE(Log.contains("A:Load")) << "after-create loads the settings";
    EXPECT_FALSE(Log.contains("A:Refresh")) << "a sub-frame with a settings handler is not refreshed";
    Log.clear();
    // The last argument leaves out the settings handler, which makes the new sub-frame refresh on
    // creation instead of loading.
    auto *Second = new TLogFrame(nullptr, "B", &Log, false);
    Main.SetActiveSubFrame(Second);
    EXPECT_TRUE(First.isNull()) << "freed";
    EXPECT_EQ(Log.mid(0, 2), QStringList({"A:CanClose", "A:Save"}));
    EXPECT_TRUE(Log.contains("B:Refresh")) << "without a settings handler the new one is refreshed";
    EXPECT_EQ(Main.ActiveSubFrame(), Second);

    // A sub-frame's commands and settings reach the host through the outer frame.
    Second->SaveIntSetting("n", 42);
    EXPECT_EQ(Host.Settings.value("n"), "42");
    Second->FceCMD(cs_cmdModClose, "p");
    ASSERT_EQ(Host.Commands.size(), 1u);
    EXPECT_EQ(Host.Commands[0].Fce, cs_cmdModClose);
    // The link to the outer frame comes from being its active sub-frame, not from a visual parent;
    // MainZpFrame follows parents and so stops here at once.
    EXPECT_EQ(Second->MainZpFrame(), Second) << "not parented: its own main frame";

    // A sub-frame freed elsewhere is only forgotten.
    delete Second;
    EXPECT_EQ(Main.ActiveSubFrame(), nullptr);
}

// Entries are found by value, and an unknown value gives -1, null or no effect rather than an
// error. Deleting an entry asks it to close, saves its settings and frees the sub-frame.
TEST_F(ZpFrameTest, SecondaryEntriesByValue)
{
    Tree T(true);
    EXPECT_EQ(T.Main.GetSecondarySubFrameIndex(Variant(0)), 1);
    EXPECT_EQ(T.Main.GetSecondarySubFrameIndex(Variant(9)), -1);
    EXPECT_EQ(T.Main.GetSecondarySubFrame(Variant(1)), T.Second);
    EXPECT_EQ(T.Main.GetSecondarySubFrameByIndex(5), nullptr);
    T.Main.SetSecondarySubFrameActivity(Variant(0), true);
    EXPECT_EQ(T.Main.SecondarySubFrameMark(1), "1*");
    T.Main.SetSecondarySubFrameActivity(Variant(9), false); // no such entry: nothing
    QPointer<TLogFrame> Gone = T.Inactive;
    T.Main.DeleteSecondarySubFrame(Variant(0));
    EXPECT_TRUE(Gone.isNull());
    EXPECT_EQ(T.Log, QStringList({"S0:CanClose", "S0:Save"}));
    EXPECT_EQ(T.Main.SecondarySubFrameCount(), 1);

    // A settings-load handler that re-marks an entry keeps it from being loaded again.
    T.Log.clear();
    // The handler runs before the sub-frames are loaded and logs nothing itself. With index 0
    // marked again inside it, S1 is passed over and A:Load is the sole entry.
    T.Main.OnSettingsLoad = [&](TObject *) { T.Main.SetSecondarySubFrameActivityByIndex(0, true); };
    T.Main.SettingsLoad();
    EXPECT_EQ(T.Log, QStringList({"A:Load"}));
}

// The label is trimmed and joined to the default description with a colon; a blank one sends the
// default alone, and with no default nothing is sent. The count of one command also shows that
// SetDescription sends none of its own.
TEST_F(ZpFrameTest, SetLabelSendsTheDescription)
{
    struct
    {
        QString Default, Label;
        bool Sent;
        QString Expected;
    } Cases[] = {
        {"Def", "  x ", true, "Def: x"},
        {"Def", "", true, "Def"},
        {"Def", "   ", true, "Def"},
        {"", "x", false, ""},
    };
    for (const auto &C : Cases) {
        TZpFrame Frame(nullptr);
        TTestHost Host;
        Host.Wire(&Frame);
        Frame.SetDescription(C.Default); // before after-create it is also the default
        Frame.SetLabel(C.Label);
        // Stops the test on a wrong count, before Commands[0] is read.
        ASSERT_EQ(Host.Commands.size(), C.Sent ? 1u : 0u) << C.Label.toStdString();
        if (C.Sent) {
            EXPECT_EQ(Host.Commands[0].Fce, cs_cmdModSetDescription);
            EXPECT_EQ(Host.Commands[0].Params, C.Expected);
        }
    }
    TZpFrame Frame(nullptr);
    Frame.AfterCreate();
    Frame.SetDescription("Later");
    EXPECT_TRUE(Frame.DefaultDescription().isEmpty()) << "after after-create the default stays";
}

// A dialog that records the numbered answers it gets first.
class TDialog : public TZpForm
{
public:
    TDialog(QStringList *Log) : TZpForm(nullptr), FLog(Log) {}
    void CallOnFceCmdMessageForZpForm(int Id, const QString &Text) override
    {
        FLog->push_back(QStringLiteral("dialog:%1:%2").arg(Id).arg(Text));
    }
    QStringList *FLog;
};

// While a command runs on behalf of a dialog, numbered answers go to the dialog and then to the
// frame's own handler. The host here answers from inside the command, which is why the dialog can
// still be reached; once the call returns, messages go to the frame alone.
TEST_F(ZpFrameTest, DialogCommandGetsTheHostsAnswersFirst)
{
    QStringList Log;
    TTestHost Host;
    TLogFrame Frame(nullptr, "M", &Log);
    Host.Wire(&Frame);
    Host.OnCommand = [&](TCSCMD Fce, const QString &) {
        Frame.SendMessage(Fce == cs_cmdGetExportList ? 314 : 315, "answer");
    };
    std::unique_ptr<TDialog> Dialog(NewForm<TDialog>(&Log));
    Frame.CallFceCmdForZpForm(Dialog.get(), cs_cmdGetExportList, "req");
    Frame.CallFceCmdForZpForm(Dialog.get(), cs_cmdGetExportTemplate, "id");
    EXPECT_EQ(Log, QStringList({"dialog:314:answer", "M:Msg314answer", "dialog:315:answer", "M:Msg315answer"}));
    Log.clear();
    Frame.SendMessage(1, "later");
    EXPECT_EQ(Log, QStringList({"M:Msg1later"})) << "outside the command the dialog is not told";
}

// The object arrives as a plain TObject pointer, so the receiver checks its class with
// dynamic_cast. Received holds &List after the first message, and the second overwrites it with
// null; Calls shows that the handler did run for both.
TEST_F(ZpFrameTest, MessageDataCarriesCheckedObjects)
{
    TZpFrame Frame(nullptr);
    TStringList *Received = nullptr;
    int Calls = 0;
    Frame.OnMessageData = [&](TObject *, int, TObject *Data) {
        ++Calls;
        Received = dynamic_cast<TStringList *>(Data);
    };
    TStringList List;
    Frame.SendMessageData(1, &List);
    EXPECT_EQ(Received, &List);
    TZephroStyle Other;
    Frame.SendMessageData(2, &Other);
    EXPECT_EQ(Received, nullptr) << "another class is refused by the receiver";
    EXPECT_EQ(Calls, 2);
}

// Values are kept as text in the host's store. Text that cannot be converted, or a missing key,
// gives the caller's default: "abc" loads as true, 7 and 2.5 here, each being the default passed
// in.
TEST_F(ZpFrameTest, TypedSettingsRoundTrip)
{
    TZpFrame Frame(nullptr);
    EXPECT_EQ(Frame.LoadStrSetting("x"), "") << "no host: empty";
    Frame.SaveStrSetting("x", "lost"); // no host: nothing happens
    TTestHost Host;
    Host.Wire(&Frame);
    Frame.SaveBoolSetting("b", true);
    Frame.SaveIntSetting("i", -17);
    Frame.SaveFloatSetting("f", 1.5);
    EXPECT_EQ(Host.Settings.value("b"), "1");
    EXPECT_TRUE(Frame.LoadBoolSetting("b", false));
    EXPECT_EQ(Frame.LoadIntSetting("i", 0), -17);
    EXPECT_DOUBLE_EQ(Frame.LoadFloatSetting("f", 0), 1.5);
    Host.Settings["bad"] = "abc";
    EXPECT_TRUE(Frame.LoadBoolSetting("bad", true));
    EXPECT_EQ(Frame.LoadIntSetting("bad", 7), 7);
    EXPECT_DOUBLE_EQ(Frame.LoadFloatSetting("bad", 2.5), 2.5);
    EXPECT_EQ(Frame.LoadIntSetting("missing", 3), 3);
    // Any whole number but zero counts as true, so "2" and "-1" do; "" and "yes" are not numbers
    // and return the default.
    struct
    {
        QString Text;
        bool Default, Expected;
    } Bools[] = {{"0", true, false}, {"2", false, true}, {"-1", false, true}, {"", true, true}, {"yes", false, false}};
    for (const auto &B : Bools)
        EXPECT_EQ(ZpStrToBool(B.Text, B.Default), B.Expected) << B.Text.toStdString();
}

// A control that refuses one settings string.
class TPickyControl : public BaseTest::TSettingsDouble<TZpWinControl>
{
public:
    using TSettingsDouble::TSettingsDouble;
    void iSetSettings(const QString &Value) override
    {
        // Throws before the base class stores anything, so a refused string leaves the previous
        // settings in place until the caller applies the defaults.
        if (Value == "bad")
            throw Exception(QStringLiteral("refused"));
        TSettingsDouble::iSetSettings(Value);
    }
};

// LoadComponent has to absorb the control's exception and fall back to the recorded defaults. The
// control's settings are changed before the first and last loads, so the expected value cannot be
// a leftover.
TEST_F(ZpFrameTest, RejectedSettingsApplyTheDefault)
{
    TZpFrame Frame(nullptr);
    TTestHost Host;
    Host.Wire(&Frame);
    TPickyControl C;
    C.Settings = "def";
    // Records "def" as the default; the later change to "mine" does not alter it.
    C.Settings_UpdateDefault();
    C.Settings = "mine";
    Frame.SaveComponent("c", &C);
    EXPECT_EQ(Host.Settings.value("c"), "mine");
    C.Settings = "other";
    Frame.LoadComponent("c", &C);
    EXPECT_EQ(C.Settings, "mine");
    Host.Settings["c"] = "bad";
    Frame.LoadComponent("c", &C);
    EXPECT_EQ(C.Settings, "def") << "a rejected string gives way to the defaults";
    Host.Settings.remove("c");
    C.Settings = "x";
    Frame.LoadComponent("c", &C);
    EXPECT_EQ(C.Settings, "def") << "nothing stored: the defaults";
}

// The choice goes from the stored ID to the default ID to the first visible tab, skipping hidden
// or unknown ones. With c stored but hidden and b as default the result is index 1; with a and b
// both hidden it is c at index 2.
TEST_F(ZpFrameTest, LoadCoolTabIdxFallsBackToVisibleTabs)
{
    struct
    {
        const char *Name;
        std::vector<TTabsDouble::TTab> Tabs;
        QString Stored, Default;
        int Expected;
    } Cases[] = {
        {"stored", {{"a", true}, {"b", true}, {"c", true}}, "c", "b", 2},
        {"stored hidden: default", {{"a", true}, {"b", true}, {"c", false}}, "c", "b", 1},
        {"both hidden: first visible", {{"a", false}, {"b", false}, {"c", true}}, "a", "b", 2},
        {"unknown: default", {{"a", true}, {"b", true}}, "zz", "b", 1},
        {"no default: tab 0", {{"a", true}, {"b", true}}, "", "zz", 0},
    };
    for (const auto &C : Cases) {
        TZpFrame Frame(nullptr);
        TTestHost Host;
        Host.Wire(&Frame);
        Host.Settings["t"] = C.Stored;
        TTabsDouble Tabs;
        Tabs.Tabs = C.Tabs;
        std::vector<std::pair<int, int>> Events;
        Tabs.CanChange = [&](TObject *, int Old, int New) {
            Events.push_back({Old, New});
            // Refusing the change has no effect while loading: the tab is still selected and After
            // still fires.
            return false;
        };
        Tabs.After = [&](TObject *, int Old, int New) { Events.push_back({Old, New}); };
        Frame.LoadCoolTabIdx("t", &Tabs, C.Default);
        EXPECT_EQ(Tabs.Selected, C.Expected) << C.Name;
        ASSERT_EQ(Events.size(), 2u) << C.Name;
        // The old index is reported as -1, as if nothing had been selected before, so handlers
        // treat the loaded tab as a fresh choice.
        EXPECT_EQ(Events[1], std::make_pair(-1, C.Expected)) << C.Name;
        EXPECT_EQ(Host.Commands.size(), 3u) << C.Name << ": a repaint before each event and one after";
        Frame.SaveCoolTabIdx("u", &Tabs);
        // The tab's ID is stored, not its index, so the setting still finds its tab if the order
        // changes.
        EXPECT_EQ(Host.Settings.value("u"), C.Tabs[size_t(C.Expected)].ID);
    }

    // An empty strip: nothing selected, nothing fired.
    TZpFrame Frame(nullptr);
    TTestHost Host;
    Host.Wire(&Frame);
    TTabsDouble Empty;
    int Fired = 0;
    Empty.After = [&](TObject *, int, int) { ++Fired; };
    Frame.LoadCoolTabIdx("t", &Empty, "a");
    EXPECT_EQ(Empty.Selected, -1);
    EXPECT_EQ(Fired, 0);
    EXPECT_TRUE(Host.Commands.empty());
}

// Nests Outer in a form and Inner in Outer, then checks that each lookup climbs the parents: the
// nearest frame, the outermost frame, and the form. Colours and translations come from the main
// form supplied by Scope, which is declared first so that it outlives the form.
TEST_F(ZpFrameTest, FrameInAFormTakesTheSchemeAndFindsItsForm)
{
    FormTest::MainFormScope Scope;
    std::unique_ptr<TZpForm> Form(NewForm<TZpForm>(nullptr));
    auto *Outer = NewFrame<TZpFrame>(Form.get(), Form.get());
    auto *Panel = PanelTest::Child<TZpWinControl>(Outer, 0, 0, 40, 20);
    Panel->SetTag(4);
    Outer->Recolor();
    EXPECT_EQ(Outer->ZephroStyle(), Scope.Main->Scheme);
    EXPECT_EQ(Panel->Color(), TColor(0xE2ABB5));
    auto *Inner = NewFrame<TZpFrame>(Outer, Outer);
    EXPECT_EQ(Inner->ParentZpFrame(), Outer);
    EXPECT_EQ(Inner->MainZpFrame(), Outer);
    EXPECT_EQ(Inner->ParentZpForm(), Form.get());
    EXPECT_EQ(GetParentZpFormOf(Panel), Form.get()) << "the control bases find the form through the frame";
    Scope.Main->Table.insert("Ano", "Yes");
    EXPECT_EQ(Inner->Tr("Ano"), "Yes");
    // The main form is also told which frame asked for the text.
    EXPECT_EQ(Scope.Main->Objects.back(), Inner);
    Inner->AfterCreate();
    EXPECT_EQ(Scope.Main->Translated.back(), Inner) << "after-create asks for translation";
}

// A shortcut is offered to the frame, its active sub-frame and then active secondary ones until
// one takes it. Both M and A decline, S1 accepts, and S0 would accept too but is inactive.
TEST_F(ZpFrameTest, ShortcutsAndConfigurationGoDownTheActiveChain)
{
    Tree T(true);
    std::vector<QString> Asked;
    auto Taker = [&](const QString &Name, bool Take) {
        // Name and Take are copied because they are parameters of Taker and are gone when the
        // handler runs; Asked is shared by reference so the handlers record into one list.
        return [&Asked, Name, Take](TObject *, TShortCut, std::uint16_t, TShiftState, bool &Used) {
            Asked.push_back(Name);
            Used = Take;
        };
    };
    T.Main.OnExShortCut = Taker("M", false);
    T.Active->OnExShortCut = Taker("A", false);
    T.Second->OnExShortCut = Taker("S1", true);
    T.Inactive->OnExShortCut = Taker("S0", true);
    bool Used = false;
    T.Main.DoShortCut(0x4046, 0x46, {}, Used);
    EXPECT_TRUE(Used);
    EXPECT_EQ(Asked, std::vector<QString>({"M", "A", "S1"})) << "inactive secondary ones are not asked";

    // Configuration: the frame's own handler, else its active sub-frame's.
    T.Active->OnConfigTreeGet = [](TObject *, QString &Tree) { Tree += "A-tree"; };
    // The handler appends, so leftover text would show up as "staleA-tree" if the frame did not
    // clear the string first.
    QString Tree = "stale";
    T.Main.ConfigTreeGet(Tree);
    EXPECT_EQ(Tree, "A-tree") << "emptied first";
    // Starts from a non-null pointer so that the null result proves the call reset it.
    TZpFrame *Made = T.Second;
    T.Main.ConfigFrameCreate("x", Made);
    EXPECT_EQ(Made, nullptr) << "nobody made one";
}

TEST_F(ZpFrameTest, CardReadsWhileAnotherApplicationIsActiveAreDropped)
{
    // The expectation of no reads holds only while this program is not the active application, so
    // the test is skipped otherwise.
    if (GuiApplication()->Active())
        GTEST_SKIP() << "the test program holds the active window here";
    Tree T(true);
    int Reads = 0;
    T.Main.OnCardRead = [&](TObject *, const QString &) { ++Reads; };
    // Main and its active sub-frame each get a handler, so a read passed down the chain would be
    // counted as well.
    T.Active->OnBarCodeRead = [&](TObject *, const QString &) { ++Reads; };
    T.Main.CardRead("chip");
    T.Main.BarCodeRead("123");
    EXPECT_EQ(Reads, 0);
}

// The scan constructor sets the parent and asks for translation by itself, without a call to
// AfterCreate. The rest checks that disabling a frame and making a form read-only can both be
// undone.
TEST_F(ZpFrameTest, LanguageScanConstructorTranslatesAndDisabledFrameHoldsChildren)
{
    FormTest::MainFormScope Scope;
    std::unique_ptr<TZpForm> Form(NewForm<TZpForm>(nullptr));
    auto *Frame = TZpFrame::CreateForLngScan<TZpFrame>(Form.get(), Form.get());
    EXPECT_EQ(Frame->Parent(), Form.get());
    EXPECT_EQ(Scope.Main->Translated.back(), Frame);

    // Disabling the frame disables its children; enabling gives back only what was enabled.
    auto *On = PanelTest::Child<TZpWinControl>(Frame, 0, 0, 10, 10);
    auto *Off = PanelTest::Child<TZpWinControl>(Frame, 0, 20, 10, 10);
    // Disabled on its own account before the frame is, so enabling the frame must remember this
    // and leave it off.
    Off->SetEnabled(false);
    Frame->SetEnabled(false);
    EXPECT_FALSE(On->Enabled());
    Frame->SetEnabled(true);
    EXPECT_TRUE(On->Enabled());
    EXPECT_FALSE(Off->Enabled());

    // Read-only: the form's writable data controls follow and come back.
    auto *Edit = PanelTest::Child<PanelTest::TTestEdit>(Form.get(), 0, 40, 80, 20);
    Form->SetReadOnly(true);
    EXPECT_TRUE(Edit->ReadOnly());
    Form->SetReadOnly(false);
    EXPECT_FALSE(Edit->ReadOnly());
}

} // namespace
