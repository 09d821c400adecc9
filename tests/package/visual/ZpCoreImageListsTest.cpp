#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"

#include "ZpStripGenerator.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

namespace {

constexpr int cCols = 8;

// Every size gets its own number of rows, so a list filled from the wrong strip shows in its count.
int CellsFor(int Size) { return cCols * (2 + Size % 5); }

// The host: numbered strips for the sizes it has; no dates, so every strip is fetched.
struct StripHost
{
    std::map<int, QByteArray> Strips;
    std::vector<int> DataAsked;

    explicit StripHost(std::initializer_list<int> Sizes)
    {
        for (int Size : Sizes)
            Strips[Size] = MakePlaceholderStripPNG(Size, CellsFor(Size), cCols);
    }
    TProcGetNewData DataProc()
    {
        return [this](int SizeFrom, QByteArray &Data) {
            DataAsked.push_back(SizeFrom);
            const auto It = Strips.find(SizeFrom);
            if (It == Strips.end())
                return false;
            Data = It->second;
            return true;
        };
    }
};

// Records the free notices of the lists it watches, in order.
class FreeWatcher : public TComponent
{
public:
    void Notification(TComponent *AComponent, TOperation Operation) override
    {
        if (Operation == opRemove)
            Freed.push_back(AComponent);
        TComponent::Notification(AComponent, Operation);
    }
    std::vector<TComponent *> Freed;
};

// A registered form stand-in that looks at its entry's lists when the DPI change is broadcast.
class ListWatchingForm : public TObject, public TZpCoreClient
{
public:
    TZpDPIInfo *ZpCoreGetDPIInfo() override { return Entry; }
    void ZpCoreDPIChanged() override { CountAtBroadcast.push_back(Entry->GetCoreZpImageList(ilt16, false)->Count()); }
    TZpDPIInfo *Entry = nullptr;
    std::vector<int> CountAtBroadcast;
};

class CoreImageLists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
        FreeZpCore();
        core = GetZpCore();
        ASSERT_TRUE(Dir.isValid());
    }
    void TearDown() override
    {
        FreeZpCore();
        TZpDPIInfo::OverrideSystemFontAndDPI(0, QString(), 0);
    }
    QString Path() const { return Dir.path() + "/"; }
    QStringList Files() const { return QDir(Dir.path()).entryList(QDir::Files, QDir::Name); }

    // The entry's three lists: sizes, colour depth, count, and image N painted as cell N.
    static void ExpectLists(TZpDPIInfo *Entry, bool Loaded)
    {
        for (TCoreImageListType ilt : {ilt16, ilt24, ilt64}) {
            const int Size = Entry->GetDPIpxForImageListType(ilt);
            SCOPED_TRACE(testing::Message() << "DPI " << Entry->DPIBase() << " list " << Size);
            const TZpImageList *List = Entry->GetCoreZpImageList(ilt, false);
            ASSERT_NE(List, nullptr);
            EXPECT_EQ(List->Width(), Size);
            EXPECT_EQ(List->Height(), Size);
            EXPECT_EQ(List->ColorDepth(), cd32Bit);
            ASSERT_EQ(List->Count(), Loaded ? CellsFor(Size) : 0);
            for (int N = 0; N < List->Count(); ++N) {
                const QImage Img = List->Image(N);
                ASSERT_EQ(Img.size(), QSize(Size, Size)) << N;
                // Inside the cell above the number, and the transparent frame at the corner.
                EXPECT_EQ(Img.pixel(Size / 2, Size / 4), PlaceholderColor(N)) << N;
                EXPECT_EQ(qAlpha(Img.pixel(0, 0)), 0) << N;
            }
        }
    }

    QTemporaryDir Dir;
    TZpCore *core = nullptr;
};

} // namespace

TEST_F(CoreImageLists, EmptyAndSizedUntilTheLoaderIsSetUp)
{
    TZpDPIInfo *E144 = core->GetDPIInfoForDPI(144);
    EXPECT_EQ(E144->GetCoreZpImageList(ilt64, false)->Width(), 96);
    for (TZpDPIInfo *Entry : {core->DPIInfo(0), core->DPIInfo(1), E144})
        ExpectLists(Entry, false);
}

TEST_F(CoreImageLists, SetupLoadsEveryEntryAndLaterOnes)
{
    StripHost Host{16, 24, 36, 64, 96, 32, 48, 128};
    TZpDPIInfo *E96 = core->GetDPIInfoForDPI(96);
    TZpDPIInfo *E144 = core->GetDPIInfoForDPI(144);
    core->SetupImageListLoader(Path(), "i", QString(), nullptr, Host.DataProc());
    ExpectLists(E96, true);
    ExpectLists(E144, true);
    ExpectLists(core->DPIInfo(0), true);
    for (int Size : {16, 24, 64, 36, 96})
        EXPECT_TRUE(Files().contains("i" + QString::number(Size))) << Size;

    // An entry made afterwards loads at creation.
    Host.DataAsked.clear();
    TZpDPIInfo *E192 = core->GetDPIInfoForDPI(192);
    EXPECT_EQ(Host.DataAsked, (std::vector<int>{32, 48, 128}));
    ExpectLists(E192, true);
}

// Entries whose lists have one size (the screen's and the design DPI's entry at 96 DPI, the
// 24-pixel lists at 96 and 144 DPI) get that size loaded once; each entry keeps lists of its own.
TEST_F(CoreImageLists, SetupLoadsEachSizeOnce)
{
    StripHost Host{16, 24, 36, 64, 96};
    TZpDPIInfo *E144 = core->GetDPIInfoForDPI(144);
    ASSERT_EQ(core->DPIInfo(0)->DPIBase(), 96);
    core->SetupImageListLoader(Path(), "i", QString(), nullptr, Host.DataProc());
    // The 144 DPI entry's own sizes wait until they are first asked for.
    EXPECT_EQ(Host.DataAsked, (std::vector<int>{16, 24, 64}));
    for (TZpDPIInfo *Entry : {core->DPIInfo(0), core->DPIInfo(1), E144})
        ExpectLists(Entry, true);
    EXPECT_EQ(Host.DataAsked, (std::vector<int>{16, 24, 64, 36, 96}));
    EXPECT_NE(core->DPIInfo(0)->GetCoreZpImageList(ilt24, false), core->DPIInfo(1)->GetCoreZpImageList(ilt24, false));
    // Clearing a list leaves the one it was taken from whole.
    TZpImageList *Taken = E144->GetCoreZpImageList(ilt16, false);
    Taken->Clear();
    EXPECT_EQ(core->DPIInfo(0)->GetCoreZpImageList(ilt24, false)->Count(), CellsFor(24));
}

TEST_F(CoreImageLists, FormsHearOfTheChangeAfterTheReload)
{
    StripHost Host{16, 24, 64};
    ListWatchingForm Form;
    Form.Entry = core->GetDPIInfoForDPI(96);
    core->RegisterNewZpForm(&Form);
    core->SetupImageListLoader(Path(), "i", QString(), nullptr, Host.DataProc());
    core->RemoveFromStructures(&Form);
    EXPECT_EQ(Form.CountAtBroadcast, std::vector<int>{CellsFor(16)});
}

TEST_F(CoreImageLists, WithoutALoaderTheListsStayEmpty)
{
    StripHost Host{16, 24, 36, 64, 96};
    TZpDPIInfo *E144 = core->GetDPIInfoForDPI(144);
    core->SetupImageListLoader(Path(), "i", QString(), nullptr, Host.DataProc());
    ExpectLists(E144, true);

    struct Case { const char *what; bool withPath; bool withData; };
    const Case cases[] = {
        {"loading switched off", false, true},
        {"nothing cached and no callbacks", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir Empty;
        Host.DataAsked.clear();
        core->SetupImageListLoader(c.withPath ? Empty.path() + "/" : QString(), "i", QString(), nullptr,
            c.withData ? Host.DataProc() : nullptr);
        EXPECT_TRUE(Host.DataAsked.empty());
        EXPECT_TRUE(QDir(Empty.path()).entryList(QDir::Files).isEmpty());
        for (TZpDPIInfo *Entry : {core->DPIInfo(0), core->DPIInfo(1), E144})
            ExpectLists(Entry, false);
    }
}

TEST_F(CoreImageLists, FreeingTheCoreFreesTheLists)
{
    StripHost Host{16, 24, 64};
    core->SetupImageListLoader(Path(), "i", QString(), nullptr, Host.DataProc());
    TZpDPIInfo *Entry = core->DPIInfo(1);
    FreeWatcher Watcher;
    std::vector<TComponent *> Lists;
    for (TCoreImageListType ilt : {ilt16, ilt24, ilt64}) {
        Lists.push_back(Entry->GetCoreZpImageList(ilt, false));
        Lists.back()->FreeNotification(&Watcher);
    }
    ASSERT_EQ(Entry->GetCoreZpImageList(ilt16, false)->Count(), CellsFor(16));
    FreeZpCore();
    EXPECT_EQ(Watcher.Freed, (std::vector<TComponent *>{Lists[2], Lists[1], Lists[0]}));
}

TEST_F(CoreImageLists, FillingClearsTheList)
{
    StripHost Host{16, 24, 64};
    core->SetupImageListLoader(Path(), "i", QString(), nullptr, Host.DataProc());
    TZpDPIInfo *Entry = core->DPIInfo(1);
    ASSERT_GT(Entry->GetCoreZpImageList(ilt24, false)->Count(), 0);
    EXPECT_EQ(Entry->GetCoreZpImageList(ilt24, true)->Count(), 0);
    EXPECT_EQ(Entry->GetCoreZpImageList(ilt24, false)->Width(), 24);
}

// On a screen of 144 DPI the design DPI's entry (96) has two sizes of its own, 16 and 64 pixels,
// that a window there may never draw: the set-up leaves them to their first use, which loads them
// once, whichever thread asks first; the lists are whole then, as if loaded at the set-up.
TEST_F(CoreImageLists, TheDesignEntrysOwnSizesLoadWhenFirstAskedFor)
{
    TZpDPIInfo::OverrideSystemFontAndDPI(144, QStringLiteral("DejaVu Sans"), 9.0);
    FreeZpCore();
    core = GetZpCore();
    ASSERT_EQ(core->DPIInfo(0)->DPIBase(), 144);
    TZpDPIInfo *E96 = core->DPIInfo(1);
    ASSERT_EQ(E96->DPIBase(), 96);
    StripHost Host{16, 24, 36, 64, 96};
    ListWatchingForm Form;
    Form.Entry = E96;
    core->RegisterNewZpForm(&Form);
    core->SetupImageListLoader(Path(), "i", QString(), nullptr, Host.DataProc());
    core->RemoveFromStructures(&Form);
    // The screen's entry is loaded; the design entry's 24-pixel list is taken from it. A form of
    // the design entry that looks at its 16-pixel list when told of the reload gets it whole.
    EXPECT_EQ(Host.DataAsked, (std::vector<int>{24, 36, 96, 16}));
    EXPECT_EQ(Form.CountAtBroadcast, std::vector<int>{CellsFor(16)});
    ExpectLists(core->DPIInfo(0), true);
    EXPECT_EQ(E96->GetCoreZpImageList(ilt24, false)->Count(), CellsFor(24));
    EXPECT_EQ(Host.DataAsked, (std::vector<int>{24, 36, 96, 16}));

    // Reloaded: the 64-pixel list was never asked for; two threads ask for it at once.
    Host.DataAsked.clear();
    core->SetupImageListLoader(Path(), "i", QString(), nullptr, Host.DataProc());
    EXPECT_EQ(Host.DataAsked, (std::vector<int>{24, 36, 96}));
    int Counts[2] = {-1, -1};
    {
        std::jthread Other([&] { Counts[1] = E96->GetCoreZpImageList(ilt64, false)->Count(); });
        Counts[0] = E96->GetCoreZpImageList(ilt64, false)->Count();
    }
    EXPECT_EQ(Counts[0], CellsFor(64));
    EXPECT_EQ(Counts[1], CellsFor(64));
    EXPECT_EQ(Host.DataAsked, (std::vector<int>{24, 36, 96, 64}));
    ExpectLists(E96, true);
    EXPECT_EQ(Host.DataAsked, (std::vector<int>{24, 36, 96, 64, 16}));

    // A list loaded on purpose is not loaded again at its first use.
    Host.DataAsked.clear();
    core->SetupImageListLoader(Path(), "i", QString(), nullptr, Host.DataProc());
    Host.DataAsked.clear();
    EXPECT_TRUE(E96->LoadImageList(ilt16, 16));
    EXPECT_EQ(E96->GetCoreZpImageList(ilt16, false)->Count(), CellsFor(16));
    EXPECT_EQ(Host.DataAsked, std::vector<int>{16});
}
