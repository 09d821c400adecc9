// Module libraries in the main window against zephro-server: the built test libraries' archives
// are added with "module add" (version, hash, grant, restriction), fetched into a private "Lib",
// checked, loaded as private copies, hosted as tabs, sub-frames and dialogs, and closed again.
#include "MainModulesFixture.h"

namespace {

// Refusals, each with its one message box and no module record left.
TEST_F(MainModules, RefusalsTellTheTrueCause)
{
    struct TCase
    {
        QString Lib;
        int UniLoad;
        QString Box;
    } const Cases[] = {
        {QStringLiteral("exTestRestricted"), 1, QStringLiteral("maintenance")},
        {QStringLiteral("exTestNoGrant"), 1, QStringLiteral("Nemáte právo spustit tento modul!")},
        {QStringLiteral("exTestA"), -1, QStringLiteral("Spuštění modulu je zablokováno!")},
        {QStringLiteral("exTestMajor"), 1, QStringLiteral("2025.2.0")},
        {QStringLiteral("exTestNoVer"), 1, QStringLiteral("Modul nemá standardní rozhraní!")},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Lib.toStdString());
        Responder.Boxes.clear();
        TRecTMI *Rec = Menu(C.Lib, C.UniLoad);
        // The major version's library differs from what the menu says: it names the server's.
        if (C.Lib == QLatin1String("exTestMajor"))
            Rec->Ver = QStringLiteral("2025.2.0.0");
        EXPECT_FALSE(W().RecDecodeDLL(Rec, false, true, nullptr));
        ASSERT_EQ(Responder.Boxes.size(), 1u) << Boxes().toStdString();
        EXPECT_TRUE(Responder.Boxes[0].Text.contains(C.Box)) << Responder.Boxes[0].Text.toStdString();
        EXPECT_TRUE(W().ListModule.empty());
        EXPECT_EQ(W().FindDLL(C.Lib + QStringLiteral(".so")), nullptr);
    }
}

// A library folder that others may write to is no place to load from: the user hears why.
TEST_F(MainModules, ALibraryFolderOthersMayWriteIsRefused)
{
    const QByteArray Folder = QFile::encodeName(DiskDirLib);
    ASSERT_EQ(::chmod(Folder.constData(), 0777), 0);
    const zptest::TScopeExit Restore([&] { ::chmod(Folder.constData(), 0700); });
    Responder.Boxes.clear();
    TRecTMI *Rec = Menu(QStringLiteral("exTestA"), 1);
    EXPECT_FALSE(W().RecDecodeDLL(Rec, false, true, nullptr));
    ASSERT_EQ(Responder.Boxes.size(), 1u) << Boxes().toStdString();
    EXPECT_TRUE(Responder.Boxes[0].Text.contains(QStringLiteral("může zapisovat i někdo jiný"))) << Boxes().toStdString();
    EXPECT_EQ(W().FindDLL(QStringLiteral("exTestA.so")), nullptr);
    EXPECT_TRUE(W().ListModule.empty());
    // Private again, it serves.
    ::chmod(Folder.constData(), 0700);
    Responder.Boxes.clear();
    EXPECT_TRUE(W().RecDecodeDLL(Menu(QStringLiteral("exTestA"), 1), false, true, nullptr)) << Boxes().toStdString();
}

// Accepted libraries: fetched, checked, loaded once per library and hosted as tabs.
TEST_F(MainModules, OpensSharesAndUnloadsWithTheLastModule)
{
    TRecTMI *A = Menu(QStringLiteral("exTestA"));
    TRecLMB *First = W().LoadDLLFrame(A->WinFileName, A, true, true, nullptr);
    ASSERT_NE(First, nullptr) << Boxes().toStdString();
    EXPECT_TRUE(First->StartOk);
    EXPECT_EQ(A->DLLVer, QStringLiteral("2025.1.3.0"));
    EXPECT_TRUE(QFileInfo::exists(Delivered(QStringLiteral("exTestA"))));
    TRecLMB *Second = W().LoadDLLFrame(A->WinFileName, A, true, true, nullptr);
    ASSERT_NE(Second, nullptr) << Boxes().toStdString();
    EXPECT_EQ(W().DLLNameList.size(), 1u);
    EXPECT_EQ(W().CoolTabsDoc->Tabs()->Count(), 2);
    EXPECT_EQ(First->Frame->Name(), QStringLiteral("exTestA_1"));
    EXPECT_EQ(Second->Frame->Name(), QStringLiteral("exTestA_2"));
    // The copy that was loaded is the user's alone.
    const QStringList Copies = QDir(DiskDirLib).entryList({QStringLiteral("~*exTestA.so")}, QDir::Files);
    ASSERT_EQ(Copies.size(), 1);
    EXPECT_EQ(QFileInfo(QDir(DiskDirLib).filePath(Copies[0])).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // 2025.1.9 under 2025.1.3 is compatible; a library without "GetType" keeps the menu's kind.
    TRecTMI *Next = Menu(QStringLiteral("exTestNext"));
    Next->Ver = QStringLiteral("2025.1.9.0");
    EXPECT_NE(W().LoadDLLFrame(Next->WinFileName, Next, false, true, nullptr), nullptr) << Boxes().toStdString();
    TRecTMI *NoType = Menu(QStringLiteral("exTestNoType"));
    EXPECT_NE(W().LoadDLLFrame(NoType->WinFileName, NoType, false, true, nullptr), nullptr) << Boxes().toStdString();
    EXPECT_EQ(NoType->exType, extModul);
    EXPECT_EQ(Responder.Boxes.size(), 0u) << Boxes().toStdString();

    // Closing one of two keeps the library; the second unloads it.
    EXPECT_TRUE(W().cmdModClose(QStringLiteral("CloseModIndex:%1").arg(First->MID), nullptr));
    EXPECT_NE(W().FindDLL(QStringLiteral("exTestA.so")), nullptr);
    EXPECT_TRUE(W().cmdModClose(QStringLiteral("CloseModIndex:%1").arg(Second->MID), nullptr));
    EXPECT_EQ(W().FindDLL(QStringLiteral("exTestA.so")), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return QString::fromUtf8(Server->Log()).contains(QStringLiteral("module 0:exTestA.so")); }))
        << Server->Log().toStdString();
    EXPECT_TRUE(QString::fromUtf8(Server->Log()).contains(QStringLiteral("module 1:exTestA.so:2025.1.3.0")));
}

// What the program keeps of the texts a library handed it (its version, log lines, the hint
// line), all made of the library's literals, is the program's own: none of it points into the
// library's image once the library is unloaded.
TEST_F(MainModules, TextsOfALibraryOutliveItsUnload)
{
    TRecTMI *L = Menu(QStringLiteral("exTestLiteral"));
    TRecLMB *R = W().LoadDLLFrame(L->WinFileName, L, true, true, nullptr);
    ASSERT_NE(R, nullptr) << Boxes().toStdString();
    const QStringList Copies = QDir(DiskDirLib).entryList({QStringLiteral("~*exTestLiteral.so")}, QDir::Files);
    ASSERT_EQ(Copies.size(), 1);
    const QString Copy = QDir(DiskDirLib).filePath(Copies[0]);
    // The library is mapped from the image that was checked, not from the copy's name: its name
    // is the loader's.
    TFormMainZephro::TDLLEntry *Entry = W().FindDLL(QStringLiteral("exTestLiteral.so"));
    ASSERT_TRUE(Entry && Entry->Lib && Entry->Lib->Handle());
    link_map *Map = nullptr;
    ASSERT_EQ(dlinfo(Entry->Lib->Handle(), RTLD_DI_LINKMAP, &Map), 0);
    const QString Loaded = QFile::decodeName(Map->l_name);
    EXPECT_TRUE(Loaded.startsWith(QStringLiteral("/proc/self/fd/"))) << Loaded.toStdString();
    const TLibraryImage Image = LibraryImage(Loaded);
    ASSERT_LT(Image.From, Image.To) << Loaded.toStdString();
    W().cmdModSendMessage(QStringLiteral("%1 literal").arg(R->MID), nullptr);
    EXPECT_EQ(W().ZpHintPanel->Caption(), QStringLiteral("Nápověda modulu"));

    EXPECT_TRUE(W().cmdModClose(QStringLiteral("CloseModIndex:%1").arg(R->MID), nullptr));
    ASSERT_EQ(W().FindDLL(QStringLiteral("exTestLiteral.so")), nullptr);
    // Unloaded indeed: else nothing here would show a text left behind.
    void *Still = dlopen(QFile::encodeName(Loaded).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (Still)
        dlclose(Still);
    EXPECT_EQ(Still, nullptr);

    QStringList Kept = Scope.Debug();
    if (ListTamsoLog)
        Kept += ListTamsoLog->ToStringList();
    Kept << L->DLLVer << W().ZpHintPanel->Caption();
    for (const QString &Text : Kept)
        ASSERT_FALSE(Image.Holds(Text)) << "a text of the unloaded library";
    EXPECT_EQ(L->DLLVer, QStringLiteral("2025.1.3.0"));
    EXPECT_TRUE(Scope.Debug().contains(QStringLiteral("Řádek modulu v protokolu")));
    if (ListTamsoLog) {
        EXPECT_TRUE(ListTamsoLog->ToStringList().contains(QStringLiteral("Řádek modulu pro Tamso")));
    }
}

// A library whose "CreateFrame" raises an exception of a class of its own: the exception is
// gone before the library is unloaded, and the refusal is the usual one.
TEST_F(MainModules, ExceptionOfALibraryGoesBeforeTheLibrary)
{
    TRecTMI *T = Menu(QStringLiteral("exTestThrowOwn"));
    Responder.Boxes.clear();
    EXPECT_EQ(W().LoadDLLFrame(T->WinFileName, T, true, true, nullptr), nullptr);
    EXPECT_EQ(W().FindDLL(QStringLiteral("exTestThrowOwn.so")), nullptr);
    EXPECT_EQ(Responder.Boxes.size(), 1u) << Boxes().toStdString();
    EXPECT_TRUE(W().ListModule.empty());
}

// The delivered file is what the server holds: a changed byte or an old file is fetched again; a
// damaged server copy is refused, also with version checks off.
TEST_F(MainModules, FileHashAndAgeDecideTheDownload)
{
    TRecTMI *A = Menu(QStringLiteral("exTestA"));
    TRecLMB *R = W().LoadDLLFrame(A->WinFileName, A, true, true, nullptr);
    ASSERT_NE(R, nullptr) << Boxes().toStdString();
    ASSERT_TRUE(W().cmdModClose(QStringLiteral("CloseModIndex:%1").arg(R->MID), nullptr));
    const QString File = Delivered(QStringLiteral("exTestA"));
    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::ReadWrite));
    QByteArray Bytes = F.readAll();
    const QByteArray Original = Bytes;
    Bytes[Bytes.size() / 2] = char(Bytes[Bytes.size() / 2] ^ 0x5A);
    ASSERT_TRUE(F.seek(0) && F.write(Bytes) == Bytes.size());
    F.close();
    ASSERT_NE(W().LoadDLLFrame(A->WinFileName, A, true, true, nullptr), nullptr) << Boxes().toStdString();
    QFile Again(File);
    ASSERT_TRUE(Again.open(QIODevice::ReadOnly));
    EXPECT_EQ(Again.readAll(), Original);
    Again.close();

    // Older than the update date: fetched again; with "/n:m" refused.
    W().ListModule.clear();
    W().OpenedMod.clear();
    ActiveLMB = nullptr;
    W().CoolTabsDoc->Tabs()->Clear();
    ListLMB.clear();
    W().DLLNameList.clear();
    ASSERT_TRUE(QFile(File).open(QIODevice::ReadWrite));
    {
        QFile Old(File);
        ASSERT_TRUE(Old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(Old.setFileTime(QDateTime(QDate(2025, 1, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
    }
    PARAMNOMODULUPDATE = true;
    Responder.Boxes.clear();
    EXPECT_EQ(W().LoadDLLFrame(A->WinFileName, A, true, true, nullptr), nullptr);
    EXPECT_TRUE(Boxes().contains(QStringLiteral("Modul nebyl nalezen a automatická aktualizace je zakázána!")))
        << Boxes().toStdString();
    PARAMNOMODULUPDATE = false;
    Responder.Boxes.clear();
    EXPECT_NE(W().LoadDLLFrame(A->WinFileName, A, true, true, nullptr), nullptr) << Boxes().toStdString();
    EXPECT_GE(QFileInfo(File).lastModified(), QDateTime(QDate(2025, 2, 7), QTime(0, 0)));

    // The server's own copy is damaged: refused, with version checks off too.
    TRecTMI *B = Menu(QStringLiteral("exTestB"));
    ASSERT_EQ(ExecSql(Server->DatabasePath(),
                      QStringLiteral("UPDATE module_versions SET hash = 'AAAA' WHERE name = 'exTestB.so'")),
              QString());
    VERSING = true;
    Responder.Boxes.clear();
    EXPECT_EQ(W().LoadDLLFrame(B->WinFileName, B, true, true, nullptr), nullptr);
    EXPECT_TRUE(Boxes().contains(QStringLiteral("Spouštěný modul je buď poškozený nebo není aktuální."))) << Boxes().toStdString();
    EXPECT_EQ(W().FindDLL(QStringLiteral("exTestB.so")), nullptr);
}

// Instances: Ctrl with "MULTIOPEN" opens up to Uni_Load; a detail id brings its module forward; a
// further instance that fails leaves the first running.
TEST_F(MainModules, InstancesAndDetailIds)
{
    TRecTMI *A = Menu(QStringLiteral("exTestA"), 3, QStringLiteral("id:42"));
    TRecLMB *R42 = W().LoadDLLFrame(A->WinFileName, A, false, true, nullptr);
    ASSERT_NE(R42, nullptr) << Boxes().toStdString();
    EXPECT_EQ(R42->DetailID, QStringLiteral("42"));
    TRecTMI *Other = Menu(QStringLiteral("exTestB"));
    ASSERT_NE(W().LoadDLLFrame(Other->WinFileName, Other, false, true, nullptr), nullptr);
    for (bool NewMod : {false, true}) {
        SCOPED_TRACE(NewMod);
        const int Before = DebugCount(QStringLiteral("exTestA msg 13:id:42"));
        A->Text = NewMod ? QStringLiteral("OpenNewMod:1 id:42") : QStringLiteral("id:42");
        EXPECT_EQ(W().LoadDLLFrame(A->WinFileName, A, NewMod, true, nullptr), nullptr);
        EXPECT_EQ(W().ListModule.size(), 2u);
        EXPECT_EQ(DebugCount(QStringLiteral("exTestA msg 13:id:42")), Before + 1);
        EXPECT_EQ(W().ActiveModuleRec(), R42);
    }

    // A throwing second "CreateFrame": the first instance stays, with its library.
    TRecTMI *T = Menu(QStringLiteral("exTestThrow"));
    ASSERT_NE(W().LoadDLLFrame(T->WinFileName, T, true, true, nullptr), nullptr) << Boxes().toStdString();
    Responder.Boxes.clear();
    EXPECT_EQ(W().LoadDLLFrame(T->WinFileName, T, true, true, nullptr), nullptr);
    EXPECT_TRUE(Boxes().contains(QStringLiteral("Modul se nepovedlo zavést do paměti!"))) << Boxes().toStdString();
    EXPECT_NE(W().FindDLL(QStringLiteral("exTestThrow.so")), nullptr);
    EXPECT_EQ(W().ListModule.size(), 3u);
}

// "MULTIOPEN" with Uni_Load 3: Ctrl opens further instances up to three; without Ctrl, or with
// three open, the open one is shown.
TEST_F(MainModules, CtrlOpensUpToUniLoad)
{
    W().ZephroIni->Write(QStringLiteral("MULTIOPEN"), true);
    TRecTMI *A = Menu(QStringLiteral("exTestA"), 3);
    struct TStep
    {
        bool Ctrl;
        std::size_t Open;
    } const Steps[] = {{false, 1}, {false, 1}, {true, 2}, {true, 3}, {true, 3}, {false, 3}};
    for (const TStep &S : Steps) {
        std::optional<TKeyboardStateScope> Held;
        if (S.Ctrl)
            Held.emplace(Qt::ControlModifier);
        (void)W().LoadDLLFrame(A->WinFileName, A, false, true, nullptr);
        EXPECT_EQ(W().ListModule.size(), S.Open) << S.Ctrl;
    }
    EXPECT_EQ(W().DLLNameList.size(), 1u);
    EXPECT_EQ(Responder.Boxes.size(), 0u) << Boxes().toStdString();
}

// Hosting: names, tab places, settings with line breaks, sub-frames, and the order of notices.
TEST_F(MainModules, HostingNamesTabsSettingsAndNotices)
{
    struct TName
    {
        QStringList Existing;
        QString Expected;
    } const Names[] = {
        {{QStringLiteral("exFoo_1"), QStringLiteral("exFoo_3")}, QStringLiteral("exFoo_4")},
        {{QStringLiteral("exFoo_1"), QStringLiteral("exFoo_3"), QStringLiteral("exFooBar_7")}, QStringLiteral("exFoo_8")},
        {{}, QStringLiteral("exFoo_1")},
    };
    for (const TName &N : Names) {
        std::vector<std::unique_ptr<TZpFrame>> Frames;
        for (const QString &E : N.Existing) {
            Frames.push_back(std::make_unique<TZpFrame>(W().PanelDock, nullptr));
            Frames.back()->SetName(E);
        }
        EXPECT_EQ(W().GetDockNewName(QStringLiteral("exFoo")), N.Expected);
    }

    TRecTMI *A = Menu(QStringLiteral("exTestA"));
    std::vector<TRecLMB *> Open;
    for (int i = 0; i < 4; ++i)
        Open.push_back(W().LoadDLLFrame(A->WinFileName, A, true, true, nullptr));
    ASSERT_EQ(W().CoolTabsDoc->Tabs()->Count(), 4);
    W().ShowDockFrame(Open[1]);
    TRecLMB *Fifth = W().LoadDLLFrame(A->WinFileName, A, true, false, nullptr);
    ASSERT_NE(Fifth, nullptr);
    EXPECT_EQ(Fifth->Tabc->Index(), 2);

    Fifth->SaveStrSetting(QStringLiteral("Poznamka"), QStringLiteral("a\r\nb"));
    EXPECT_EQ(Fifth->Ini->Read(QStringLiteral("Poznamka"), QString()), QStringLiteral("a\x02\x01") + u'b');
    EXPECT_EQ(Fifth->LoadStrSetting(QStringLiteral("Poznamka")), QStringLiteral("a\r\nb"));

    // A sub-frame: in its opener's list, no tab, not the active module.
    TRecTMI *S = Menu(QStringLiteral("exTestSub"));
    TRecLMB *Sub = W().LoadDLLFrame(S->WinFileName, S, true, true, Fifth->Frame);
    ASSERT_NE(Sub, nullptr) << Boxes().toStdString();
    EXPECT_EQ(Sub->Tabc, nullptr);
    EXPECT_EQ(ActiveLMB, Fifth);
    ASSERT_EQ(Fifth->ListLMB.size(), 1u);
    EXPECT_EQ(Fifth->ListLMB[0].get(), Sub);
    EXPECT_TRUE(DebugHas(QStringLiteral("exTestA msg 325:LIB:exTestSub.so MID:%1").arg(Sub->MID)));

    // Shown after a reconnection: 200, 207, then 102.
    Open[0]->DBReconnect = true;
    const int Lines = int(ModuleLines().size());
    W().ShowDockFrame(Open[0]);
    QStringList Ids;
    for (const QString &L : ModuleLines().mid(Lines))
        for (const char *Id : {"msg 200:", "msg 207:", "msg 102:"})
            if (L.contains(QLatin1String(Id)))
                Ids << QString::fromLatin1(Id);
    EXPECT_EQ(Ids, QStringList({QStringLiteral("msg 200:"), QStringLiteral("msg 207:"), QStringLiteral("msg 102:")}));
    EXPECT_TRUE(PumpUntil([&] { return QString::fromUtf8(Server->Log()).contains(QStringLiteral("module 2:exTestA.so")); }))
        << Server->Log().toStdString();
}

// The module commands' edge cases.
TEST_F(MainModules, ModuleCommands)
{
    TRecTMI *A = Menu(QStringLiteral("exTestA"));
    Menu(QStringLiteral("exTestB"));
    Menu(QStringLiteral("exTestDialog"));
    TRecLMB *First = W().LoadDLLFrame(A->WinFileName, A, true, true, nullptr);
    ASSERT_NE(First, nullptr) << Boxes().toStdString();
    ASSERT_TRUE(W().cmdModLoad(QStringLiteral("exTestB"), nullptr));
    ASSERT_EQ(W().ListModule.size(), 2u);

    // The answers go to the asking module.
    W().cmdModOpenList(QString(), First);
    EXPECT_TRUE(DebugHas(QStringLiteral("exTestA msg 402: exTestA exTestB")));
    W().cmdModIsOpen(QStringLiteral("exTestB"), First);
    EXPECT_TRUE(DebugHas(QStringLiteral("exTestA msg 401:1")));
    W().cmdModIsOpen(QStringLiteral("exTestX"), First);
    EXPECT_TRUE(DebugHas(QStringLiteral("exTestA msg 401:0")));
    W().cmdModSendMessage(QStringLiteral("%1 ahoj").arg(First->MID), nullptr);
    EXPECT_TRUE(DebugHas(QStringLiteral("exTestA msg 1000:ahoj")));

    // An unknown library in the menu: the box, nothing opened.
    Responder.Boxes.clear();
    EXPECT_FALSE(W().cmdModLoad(QStringLiteral("exNeni"), nullptr));
    EXPECT_TRUE(Boxes().contains(QStringLiteral("Nemáte oprávnění na spuštění tohoto modulu!")));

    // A frame that refuses keeps its module; "CallCanClose:" reads one letter only.
    struct TClose
    {
        QString Params;
        bool Closes;
    } const Closes[] = {
        {QStringLiteral("CallCanClose:1 CloseModIndex:%1"), false},
        {QStringLiteral("CallCanClose:true CloseModIndex:%1"), true},
    };
    for (const TClose &C : Closes) {
        TRecLMB *R = W().LoadDLLFrame(A->WinFileName, A, true, true, nullptr);
        ASSERT_NE(R, nullptr);
        R->Frame->Params()->Add(QStringLiteral("nezavirat"));
        const int Mid = R->MID;
        EXPECT_EQ(W().cmdModClose(C.Params.arg(Mid), nullptr), C.Closes) << C.Params.toStdString();
        EXPECT_EQ(W().GetFrameRecByMID(Mid) == nullptr, C.Closes);
    }

    // A dialog module runs modally and goes with its library.
    QTimer::singleShot(0, [&] {
        if (!W().DlgActiveFrameRec.empty() && W().DlgActiveFrameRec.back()->Dialog)
            W().DlgActiveFrameRec.back()->Dialog->SetModalResult(mrOk);
    });
    W().cmdModDlgModal(QStringLiteral("exTestDialog x:1"), First);
    EXPECT_TRUE(W().DlgActiveFrameRec.empty());
    EXPECT_EQ(W().FindDLL(QStringLiteral("exTestDialog.so")), nullptr);
    EXPECT_TRUE(DebugHas(QStringLiteral("exTestDialog msg 200:")));

    // A module whose sub-frame refuses: neither closes, nothing is sent as closed.
    TRecTMI *S = Menu(QStringLiteral("exTestSub"));
    W().ShowDockFrame(First);
    TRecLMB *Sub = W().LoadDLLFrame(S->WinFileName, S, true, true, First->Frame);
    ASSERT_NE(Sub, nullptr) << Boxes().toStdString();
    Sub->Frame->Params()->Add(QStringLiteral("nezavirat"));
    EXPECT_FALSE(W().cmdModClose(QStringLiteral("CloseModIndex:%1").arg(First->MID), nullptr));
    EXPECT_NE(W().GetFrameRecByMID(First->MID), nullptr);
    EXPECT_NE(W().GetFrameRecByMID(Sub->MID), nullptr);
    EXPECT_FALSE(DebugHas(QStringLiteral("Zavření modulu: exTestSub.so")));
    // Open only as a sub-frame: switching to it opens it anew, here without a control to hold it.
    const std::size_t Before = W().ListModule.size();
    EXPECT_FALSE(W().cmdModGoto(QStringLiteral("exTestSub"), nullptr));
    EXPECT_EQ(W().ListModule.size(), Before);
    // "0" is a module number; "-1" a library name.
    struct TSend
    {
        QString Params;
        bool Delivered;
    } const Sends[] = {{QStringLiteral("0 nic"), false}, {QStringLiteral("-1 nic"), false},
                       {QStringLiteral("exTestB zprava"), true}};
    for (const TSend &Send : Sends) {
        const int Lines = DebugCount(QStringLiteral("msg 1000:"));
        W().cmdModSendMessageWithoutOpen(Send.Params, nullptr);
        EXPECT_EQ(DebugCount(QStringLiteral("msg 1000:")) > Lines, Send.Delivered) << Send.Params.toStdString();
    }
    // A library that opens as a tab: the tab stays, and the box tells it could not run as a dialog.
    Responder.Boxes.clear();
    const std::size_t Tabs = W().ListModule.size();
    Menu(QStringLiteral("exTestNoType"));
    W().cmdModDlgModal(QStringLiteral("exTestNoType x:2"), First);
    EXPECT_EQ(W().ListModule.size(), Tabs + 1);
    EXPECT_TRUE(Boxes().contains(QStringLiteral("Nemáte oprávnění na spuštění tohoto modulu!"))) << Boxes().toStdString();

    // WM_DLLFREE: a library in use or no entry: nothing.
    SendMessage(W().Handle(), WM_DLLFREE, 0, 0);
    SendMessage(W().Handle(), WM_DLLFREE, 99, 0);
    EXPECT_EQ(W().DLLNameList.size(), 4u);
}

// The new-version notice: a library whose server version moved on, and the program.
TEST_F(MainModules, NewVersionNotice)
{
    TRecTMI *A = Menu(QStringLiteral("exTestA"));
    ASSERT_NE(W().LoadDLLFrame(A->WinFileName, A, false, true, nullptr), nullptr) << Boxes().toStdString();
    W().GetZephroModVer(false);
    EXPECT_FALSE(W().ZpImBtnStatus->Visible());
    ASSERT_EQ(ExecSql(Server->DatabasePath(),
                      QStringLiteral("UPDATE module_versions SET version = '2025.1.4.0' WHERE name = 'exTestA.so'")),
              QString());
    W().GetZephroModVer(false);
    EXPECT_TRUE(W().ZpImBtnStatus->Visible()) << Scope.Errors().join(u'\n').toStdString();
    EXPECT_TRUE(W().ZpImBtnStatus->Caption().contains(QStringLiteral("Nová verze!")));
    EXPECT_TRUE(W().BalloonText.contains(QStringLiteral("modul: <b>exTestA</b>, nová verze: 2025.1.4.0<br>")))
        << W().BalloonText.toStdString();
    EXPECT_FALSE(W().BalloonText.contains(QStringLiteral("nová verze Zephra")));

    // In a terminal session a module is renewed, not announced: only when major or minor moved.
    TERM = true;
    struct TRenew
    {
        QString Version;
        bool Closed;
    } const Renews[] = {{QStringLiteral("2025.1.3.5"), false}, {QStringLiteral("2025.2.0.0"), true}};
    for (const TRenew &R : Renews) {
        SCOPED_TRACE(R.Version.toStdString());
        const int Mid = W().ListModule.empty() ? -1 : W().ListModule.front()->MID;
        ASSERT_EQ(ExecSql(Server->DatabasePath(),
                          QStringLiteral("UPDATE module_versions SET version = '%1' WHERE name = 'exTestA.so'").arg(R.Version)),
                  QString());
        W().GetZephroModVer(false);
        EXPECT_FALSE(W().ZpImBtnStatus->Visible());
        EXPECT_EQ(W().GetFrameRecByMID(Mid) == nullptr, R.Closed);
    }
    TERM = false;
}

// The demo modules against the demo data: the list's 250 persons, a person without a surname is
// refused with a message, a saved one is in the list.
TEST_F(MainModules, DemoModulesListAndSave)
{
    TRecTMI *Grid = Menu(QStringLiteral("exDemoGrid"));
    TRecLMB *List = W().LoadDLLFrame(Grid->WinFileName, Grid, false, true, nullptr);
    ASSERT_NE(List, nullptr) << Boxes().toStdString();
    ASSERT_NE(List->Frame->MainDataSet(), nullptr);
    EXPECT_EQ(List->Frame->MainDataSet()->RecordCount(), 250);

    TRecTMI *Form = Menu(QStringLiteral("exDemoForm"));
    TRecLMB *F = W().LoadDLLFrame(Form->WinFileName, Form, false, true, nullptr);
    ASSERT_NE(F, nullptr) << Boxes().toStdString();
    auto *Surname = dynamic_cast<TZpEdit *>(GetControlByName(F->Frame, QStringLiteral("EditPrijmeni")));
    auto *Name = dynamic_cast<TZpEdit *>(GetControlByName(F->Frame, QStringLiteral("EditJmeno")));
    auto *Born = dynamic_cast<TZpDateTimePicker *>(GetControlByName(F->Frame, QStringLiteral("DateNarozen")));
    // The field and the year have no names (a named combo would show its name as its label).
    TZpComboBox *Field = nullptr;
    TZpRadioGroup *Year = nullptr;
    for (int i = 0; i < F->Frame->ComponentCount(); ++i) {
        if (auto *C = dynamic_cast<TZpComboBox *>(F->Frame->Components(i)))
            Field = C;
        if (auto *R = dynamic_cast<TZpRadioGroup *>(F->Frame->Components(i)))
            Year = R;
    }
    auto *Active = dynamic_cast<TZpCheckBox *>(GetControlByName(F->Frame, QStringLiteral("CheckAktivni")));
    auto *Note = dynamic_cast<TZpMemo *>(GetControlByName(F->Frame, QStringLiteral("MemoPoznamka")));
    ASSERT_TRUE(Surname && Name && Born && Field && Year && Active && Note);
    // In a page lower than the fields need, the fields scroll and the note can be brought into view.
    {
        auto *Fields = dynamic_cast<TZpScrollBox *>(GetControlByName(F->Frame, QStringLiteral("ScrollFields")));
        ASSERT_NE(Fields, nullptr);
        const int Height = F->Frame->Height();
        const TAlign Align = F->Frame->Align();
        F->Frame->SetAlign(alNone);
        F->Frame->SetHeight(Note->Top() / 2);
        EXPECT_TRUE(Fields->VertScrollBar()->Visible());
        EXPECT_GT(Note->Top(), Fields->ClientHeight()) << "the note starts below the page";
        Fields->ScrollInView(Note);
        EXPECT_GT(Fields->VertScrollBar()->Position(), 0);
        EXPECT_GE(Note->Top(), 0);
        EXPECT_LT(Note->Top(), Fields->ClientHeight()) << "scrolled into view";
        Fields->VertScrollBar()->SetPosition(0);
        F->Frame->SetHeight(Height);
        F->Frame->SetAlign(Align);
    }
    const QString Db = Server->DatabasePath();
    auto Rows = [&](const char *Surname) {
        return QueryValue(Db, QStringLiteral("SELECT count(*) || ':' || group_concat(jmeno || '/' || "
                                             "coalesce(narozen, '-'), ',') FROM demo_osoby WHERE prijmeni = '%1'")
                                  .arg(QString::fromUtf8(Surname)))
            .value_or(QString());
    };
    // A birth date is a date: no time of day beside it.
    Born->SetDateTime(EncodeDate(2001, 4, 9) + EncodeTime(13, 45, 0, 0));
    EXPECT_TRUE(Born->DispText().contains(QStringLiteral("2001")) && !Born->DispText().contains(u':'))
        << Born->DispText().toStdString();

    Name->SetText(QStringLiteral("Alžběta"));
    F->Frame->DBSave();
    ASSERT_EQ(Responder.Boxes.size(), 1u);
    EXPECT_TRUE(Responder.Boxes[0].Text.contains(QStringLiteral("příjmení"))) << Boxes().toStdString();
    EXPECT_EQ(Responder.Boxes[0].Type, mtWarning);
    // Saved: the user is told so, and a second save updates the same row.
    Surname->SetText(QStringLiteral("Zkušební"));
    Field->SetTextValue(QStringLiteral("Fyzika"));
    Year->SetItemIndex(2);
    Active->SetChecked(0, false);
    Note->Lines()->SetText(QStringLiteral("přerušeno\r\nod zimy"));
    F->Frame->DBSave();
    ASSERT_EQ(Responder.Boxes.size(), 2u) << Boxes().toStdString();
    EXPECT_EQ(Responder.Boxes[1].Type, mtInformation);
    EXPECT_EQ(Responder.Boxes[1].Text, QStringLiteral("Osoba Zkušební je uložena."));
    EXPECT_EQ(Rows("Zkušební"), QStringLiteral("1:Alžběta/2001-04-09 00:00:00"));
    // Everything the form shows is saved: the study's state and the note too.
    auto Rest = [&](const char *Surname) {
        return QueryValue(Db, QStringLiteral("SELECT coalesce(obor, '') || '/' || rocnik || '/' || aktivni || '/' || "
                                             "replace(coalesce(poznamka, ''), char(13, 10), '|') FROM demo_osoby WHERE prijmeni = '%1'")
                                  .arg(QString::fromUtf8(Surname)))
            .value_or(QString());
    };
    EXPECT_EQ(Rest("Zkušební"), QStringLiteral("Fyzika/3/0/přerušeno|od zimy"));
    Name->SetText(QStringLiteral("Běla"));
    F->Frame->DBSave();
    ASSERT_EQ(Responder.Boxes.size(), 3u) << Boxes().toStdString();
    EXPECT_EQ(Responder.Boxes[2].Type, mtInformation);
    EXPECT_EQ(Rows("Zkušební"), QStringLiteral("1:Běla/2001-04-09 00:00:00"));
    List->Frame->DBRefresh();
    EXPECT_EQ(List->Frame->MainDataSet()->RecordCount(), 251);

    // A row deleted meanwhile is not reported as saved; the next save inserts it again.
    ASSERT_EQ(ExecSql(Db, QStringLiteral("DELETE FROM demo_osoby WHERE prijmeni = 'Zkušební'")), QString());
    F->Frame->DBSave();
    ASSERT_EQ(Responder.Boxes.size(), 4u) << Boxes().toStdString();
    EXPECT_EQ(Responder.Boxes[3].Type, mtError);
    EXPECT_TRUE(Responder.Boxes[3].Text.contains(QStringLiteral("smazal"))) << Boxes().toStdString();
    F->Frame->DBSave();
    EXPECT_EQ(Rows("Zkušební"), QStringLiteral("1:Běla/2001-04-09 00:00:00"));

    // "New" starts another person: every field as the form starts, an empty birth date is saved
    // as none.
    F->Frame->DBNew();
    EXPECT_TRUE(Surname->Text().isEmpty() && Name->Text().isEmpty());
    EXPECT_TRUE(VarIsNull(Born->Value()) || VarIsEmpty(Born->Value())) << Born->DispText().toStdString();
    EXPECT_TRUE(Field->Text().isEmpty()) << Field->Text().toStdString();
    EXPECT_EQ(Year->ItemIndex(), 0);
    EXPECT_TRUE(Active->Checked());
    EXPECT_TRUE(Note->Lines()->Text().isEmpty());
    Surname->SetText(QStringLiteral("Druhá"));
    // Without a first name the user is told what is missing (not the database's refusal).
    F->Frame->DBSave();
    EXPECT_EQ(Responder.Boxes.back().Type, mtWarning) << Boxes().toStdString();
    EXPECT_TRUE(Responder.Boxes.back().Text.contains(QStringLiteral("jméno"))) << Boxes().toStdString();
    Name->SetText(QStringLiteral("Dana"));
    Born->SetValue(Null());
    F->Frame->DBSave();
    EXPECT_EQ(Responder.Boxes.back().Type, mtInformation) << Boxes().toStdString();
    EXPECT_EQ(Rows("Druhá"), QStringLiteral("1:Dana/-"));
    EXPECT_EQ(Rest("Druhá"), QStringLiteral("/1/1/"));
    EXPECT_EQ(Rows("Zkušební"), QStringLiteral("1:Běla/2001-04-09 00:00:00"));
    List->Frame->DBRefresh();
    EXPECT_EQ(List->Frame->MainDataSet()->RecordCount(), 252);
}


// The demo list's grid: a surname filter and a title click re-run the query on the server with
// the grid's condition and order, and the toolbar's export writes the rows shown as CSV that
// Python's csv module reads back equal.
TEST_F(MainModules, DemoGridFiltersSortsAndExports)
{
    TRecTMI *Rec = Menu(QStringLiteral("exDemoGrid"));
    TRecLMB *List = W().LoadDLLFrame(Rec->WinFileName, Rec, false, true, nullptr);
    ASSERT_NE(List, nullptr) << Boxes().toStdString();
    auto *Grid = dynamic_cast<TSMDBGrid *>(GetControlByName(List->Frame, QStringLiteral("GridSeznam")));
    ASSERT_NE(Grid, nullptr);
    auto *DS = dynamic_cast<TRudeIOServerMethodDataSet *>(List->Frame->MainDataSet());
    ASSERT_EQ(Grid->ServerMethod(), DS);
    EXPECT_EQ(DS->RecordCount(), 250);
    auto Sent = [DS](const char *Name) { return DS->ParamByName(QString::fromLatin1(Name))->AsString(); };
    // The ids the server gives, in the order it gives them.
    auto Ids = [DS] {
        QStringList L;
        for (DS->First(); !DS->Eof(); DS->Next())
            L << DS->FieldByName(QStringLiteral("ID"))->AsString();
        return L;
    };
    auto SqliteIds = [this](const QString &Sql) {
        QStringList L;
        const QString Joined = QueryValue(Server->DatabasePath(), QStringLiteral("SELECT group_concat(id, ',') FROM (") +
                                                                      Sql + QStringLiteral(")"))
                                   .value_or(QString());
        return Joined.isEmpty() ? L : Joined.split(QLatin1Char(','));
    };

    TColumnFilter *F = Grid->Columns()->GetColumn(0)->Filter();
    F->SetFilterType(cft_contain);
    F->SetFilterText(QStringLiteral("nov"));
    Grid->Filter_Apply();
    EXPECT_EQ(Sent("QUERY_WHERE"),
              QStringLiteral(" AND (convert(lower(prijmeni), 'US7ASCII') LIKE convert('%nov%', 'US7ASCII') ESCAPE '\\')"));
    EXPECT_EQ(Ids(), SqliteIds(QStringLiteral("SELECT id FROM demo_osoby WHERE prijmeni = 'Novák' ORDER BY id")));

    Grid->TitleCellClick(1, TShiftState());
    EXPECT_EQ(Sent("QUERY_ORDER"), QStringLiteral(" , jmeno ASC"));
    const QStringList Sorted = Ids();
    EXPECT_GT(Sorted.size(), 10);
    // In Czech order (Ř after R, Š after S, Ž after Z), each name's rows by id.
    QStringList Names;
    for (DS->First(); !DS->Eof(); DS->Next()) {
        const QString N = DS->FieldByName(QStringLiteral("JMENO"))->AsString();
        if (Names.isEmpty() || Names.last() != N)
            Names << N;
    }
    EXPECT_EQ(Names.join(u' '), QStringLiteral("Anna Eva Jan Jiří Lucie Ondřej Petr Řehoř Šárka Tomáš Žofie"));
    EXPECT_EQ(Sorted.size(), SqliteIds(QStringLiteral("SELECT id FROM demo_osoby WHERE prijmeni = 'Novák'")).size());

    // The toolbar's export into a CSV file.
    TZpDlgExport *Export = nullptr;
    for (int i = 0; i < List->Frame->ComponentCount() && !Export; ++i)
        Export = dynamic_cast<TZpDlgExport *>(List->Frame->Components(i));
    ASSERT_NE(Export, nullptr);
    // Each export as the user makes it, read back by Python's csv module; a column hidden in the
    // grid is left out of it, the others keep the grid's order.
    const struct
    {
        const char *File;
        const char *Hidden; // field of the column hidden before the export, or none
        QStringList Header;
    } Runs[] = {
        {"seznam.csv", nullptr,
         {QStringLiteral("Příjmení"), QStringLiteral("Jméno"), QStringLiteral("Narozen"), QStringLiteral("Obor"),
          QStringLiteral("Ročník")}},
        {"seznam-bez-oboru.csv", "OBOR",
         {QStringLiteral("Příjmení"), QStringLiteral("Jméno"), QStringLiteral("Narozen"), QStringLiteral("Ročník")}},
    };
    for (const auto &Run : Runs) {
        SCOPED_TRACE(Run.File);
        for (int c = 0; c < Grid->Columns()->Count(); ++c) {
            TCoolColumn *C = Grid->Columns()->GetColumn(c);
            C->SetVisible(!Run.Hidden || C->FieldName().compare(QLatin1String(Run.Hidden), Qt::CaseInsensitive) != 0);
        }
        const QString File = Work.filePath(QString::fromLatin1(Run.File));
        Export->SetFileName(File);
        // The user stands on the third row: the export leaves them there.
        DS->First();
        DS->Next();
        DS->Next();
        const QString Stood = DS->FieldByName(QStringLiteral("ID"))->AsString();
        {
            ExportTest::TModalActs Acts;
            Acts.OnExport([](TDialogExport &D) {
                ExportTest::SelectTab(D, 0);
                ExportTest::PressOK(D);
            });
            ASSERT_TRUE(W().ZpImBtnDBExport->Enabled());
            W().ZpImBtnDBExport->Press();
        }
        ASSERT_TRUE(QFile::exists(File)) << Boxes().toStdString();
        EXPECT_EQ(DS->FieldByName(QStringLiteral("ID"))->AsString(), Stood);
        QProcess Py;
        Py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='cp1250') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f, delimiter=';'))))"),
                  File});
        ASSERT_TRUE(Py.waitForFinished(60000) && Py.exitCode() == 0) << Py.readAllStandardError().toStdString();
        const QJsonArray Read = QJsonDocument::fromJson(Py.readAllStandardOutput()).array();
        ASSERT_EQ(Read.size(), Sorted.size() + 1);
        QStringList Header;
        for (const QJsonValue &V : Read[0].toArray())
            Header << V.toString();
        EXPECT_EQ(Header, Run.Header);
        int Row = 1;
        for (DS->First(); !DS->Eof(); DS->Next(), ++Row) {
            QStringList Want, Got;
            for (int c = 0; c < Grid->Columns()->Count(); ++c)
                if (Grid->Columns()->GetColumn(c)->Visible())
                    Want << DS->FindField(Grid->Columns()->GetColumn(c)->FieldName())->DisplayText();
            for (const QJsonValue &V : Read[Row].toArray())
                Got << V.toString();
            EXPECT_EQ(Got, Want) << "row " << Row;
        }
    }
}


// The demo list keeps what the user made of its grid: a column moved, another widened and a sort
// are there again when the list is closed and opened anew, and the list comes in that order.
TEST_F(MainModules, DemoGridKeepsItsColumnsWhenOpenedAgain)
{
    TRecTMI *Rec = Menu(QStringLiteral("exDemoGrid"));
    auto Open = [&]() -> std::pair<TRecLMB *, TSMDBGrid *> {
        TRecLMB *List = W().LoadDLLFrame(Rec->WinFileName, Rec, false, true, nullptr);
        if (!List)
            return {nullptr, nullptr};
        return {List, dynamic_cast<TSMDBGrid *>(GetControlByName(List->Frame, QStringLiteral("GridSeznam")))};
    };
    auto Layout = [](TSMDBGrid *G) {
        QStringList L;
        for (int c = 0; c < G->Columns()->Count(); ++c)
            L << QStringLiteral("%1:%2").arg(G->Columns()->GetColumn(c)->FieldName()).arg(G->Columns()->GetColumn(c)->Width());
        return L.join(u' ');
    };
    auto [List, Grid] = Open();
    ASSERT_TRUE(List && Grid) << Boxes().toStdString();
    const QString Designed = Layout(Grid);
    TCoolColumns *Cols = Grid->Columns();
    Cols->GetColumnByFieldName(QStringLiteral("obor"))->SetIndex(1);
    TCoolColumn *Surname = Cols->GetColumnByFieldName(QStringLiteral("prijmeni"));
    Surname->SetWidth(Surname->Width() + 60);
    Grid->TitleCellClick(Cols->GetColumnByFieldName(QStringLiteral("jmeno"))->Index(), TShiftState());
    const QString Changed = Layout(Grid);
    ASSERT_NE(Changed, Designed);
    ASSERT_TRUE(W().cmdModClose(QStringLiteral("CloseModIndex:%1").arg(List->MID), nullptr));

    std::tie(List, Grid) = Open();
    ASSERT_TRUE(List && Grid) << Boxes().toStdString();
    EXPECT_EQ(Layout(Grid), Changed);
    EXPECT_EQ(Grid->Columns()->GetColumnByFieldName(QStringLiteral("jmeno"))->SortType(), csrtAsc);
    auto *DS = dynamic_cast<TRudeIOServerMethodDataSet *>(List->Frame->MainDataSet());
    ASSERT_NE(DS, nullptr);
    EXPECT_EQ(DS->ParamByName(QStringLiteral("QUERY_ORDER"))->AsString(), QStringLiteral(" , jmeno ASC"));
    EXPECT_EQ(DS->RecordCount(), 250);
}

// A module's queries are registered on the main wire while it is open and leave it when it is
// closed: the wire's list (read by the debug window and moved over on a reconnect) never holds a
// query that is gone, however often the clerk opens and closes the modules.
TEST_F(MainModules, ClosedModulesLeaveNoQueriesOnTheMainWire)
{
    ASSERT_NE(dmZephro, nullptr);
    TRudeIONativeClientWire *Wire = dmZephro->ClientWire();
    ASSERT_NE(Wire, nullptr);
    const int Before = Wire->DataSetCount();
    for (const char *Module : {"exDemoGrid", "exDemoForm"}) {
        for (int Round = 0; Round < 2; ++Round) {
            TRecTMI *Rec = Menu(QString::fromLatin1(Module));
            ASSERT_NE(Rec, nullptr) << Module;
            TRecLMB *Open = W().LoadDLLFrame(Rec->WinFileName, Rec, false, true, nullptr);
            ASSERT_NE(Open, nullptr) << Module << " " << Boxes().toStdString();
            std::set<TComponent *> Owned;
            for (int i = 0; i < Open->Frame->ComponentCount(); ++i)
                Owned.insert(Open->Frame->Components(i));
            int OfModule = 0;
            for (int i = 0; i < Wire->DataSetCount(); ++i)
                OfModule += Owned.count(Wire->DataSets(i)) ? 1 : 0;
            if (QLatin1String(Module) == QLatin1String("exDemoGrid")) {
                EXPECT_EQ(OfModule, 2) << "the list and the grouped copy";
            }
            ASSERT_TRUE(W().cmdModClose(QStringLiteral("CloseModIndex:%1").arg(Open->MID), nullptr)) << Module;
            EXPECT_EQ(Wire->DataSetCount(), Before) << Module << " round " << Round;
        }
    }
}

// The demo list's second page: the whole list in a memory grid grouped by field of study, one
// group per field, in Czech order, holding as many persons as the demo table has for it, and a group
// footer counting them.
TEST_F(MainModules, DemoGridGroupsByObor)
{
    TRecTMI *Rec = Menu(QStringLiteral("exDemoGrid"));
    TRecLMB *List = W().LoadDLLFrame(Rec->WinFileName, Rec, false, true, nullptr);
    ASSERT_NE(List, nullptr) << Boxes().toStdString();
    auto *Grid = dynamic_cast<TMemoryDBGrid *>(GetControlByName(List->Frame, QStringLiteral("GridObory")));
    ASSERT_NE(Grid, nullptr);
    ASSERT_TRUE(Grid->Active()) << Boxes().toStdString();
    ASSERT_EQ(Grid->GroupItems().size(), 1u);
    TMemoryDS *Copy = Grid->InternalDataSet();
    const int Count = Grid->Columns()->GetColumnByFieldName(QStringLiteral("prijmeni"))->Index();
    QStringList Groups, Footers;
    for (Copy->First(); !Copy->Eof(); Copy->Next()) {
        const TSysData &SD = *Copy->GetSysData();
        if (SD.RowType == sdrtTitle)
            Groups << QStringLiteral("%1:%2").arg(Copy->FieldByName(QStringLiteral("obor"))->AsString()).arg(SD.Poc - 2);
        else if (SD.RowType == sdrtFooter)
            Footers << Grid->GetGroupFooterText(Count);
    }
    const QString Want = QueryValue(Server->DatabasePath(),
        QStringLiteral("SELECT group_concat(o || ':' || n, ',') FROM (SELECT obor AS o, count(*) AS n FROM demo_osoby "
                       "GROUP BY obor ORDER BY obor)"))
                             .value_or(QString());
    // The same groups; in Czech order, where "Ch" follows "H".
    QStringList Sorted = Groups;
    Sorted.sort();
    EXPECT_EQ(Sorted.join(QLatin1Char(',')), Want);
    QStringList Order;
    for (const QString &G : Groups)
        Order << G.section(QLatin1Char(':'), 0, 0);
    EXPECT_EQ(Order, (QStringList{QStringLiteral("Fyzika"), QStringLiteral("Historie"), QStringLiteral("Chemie"),
                                  QStringLiteral("Informatika"), QStringLiteral("Matematika")}));
    QStringList Counts;
    for (const QString &G : Groups)
        Counts << G.section(QLatin1Char(':'), 1);
    EXPECT_EQ(Footers, Counts);
    EXPECT_EQ(Copy->RecordCount(), 250 + 2 * int(Groups.size()));
}

// The list opens on its first page with that page's tab marked as the selected one; choosing the
// other tab shows the other page.
TEST_F(MainModules, DemoListOpensWithTheTabOfItsPageSelected)
{
    TRecTMI *Rec = Menu(QStringLiteral("exDemoGrid"));
    TRecLMB *List = W().LoadDLLFrame(Rec->WinFileName, Rec, false, true, nullptr);
    ASSERT_NE(List, nullptr) << Boxes().toStdString();
    auto *Tabs = dynamic_cast<TZpCoolTabControl *>(GetControlByName(List->Frame, QStringLiteral("TabsSeznam")));
    auto *Pages = dynamic_cast<TZpCoolPages *>(GetControlByName(List->Frame, QStringLiteral("PagesSeznam")));
    ASSERT_NE(Tabs, nullptr);
    ASSERT_NE(Pages, nullptr);
    EXPECT_EQ(Pages->ActivePage()->Name(), QStringLiteral("PageSeznam"));
    EXPECT_EQ(Tabs->SelectedTabIndex(), 0);
    Tabs->SetSelectedTabIndex(1);
    EXPECT_EQ(Pages->ActivePage()->Name(), QStringLiteral("PageObory"));
}

// Links and switching: an open module is shown with its parameters, an unknown one reported; a
// sub-frame needs an active module.
TEST_F(MainModules, LinksSwitchingAndSubFrames)
{
    TRecTMI *S = Menu(QStringLiteral("exTestSub"));
    EXPECT_EQ(W().LoadDLLFrame(S->WinFileName, S, true, true, W().PanelDock), nullptr);
    EXPECT_TRUE(W().ListModule.empty());

    TRecTMI *A = Menu(QStringLiteral("exTestA"));
    ASSERT_NE(W().LoadDLLFrame(A->WinFileName, A, false, true, nullptr), nullptr) << Boxes().toStdString();
    TRecTMI *B = Menu(QStringLiteral("exTestB"));
    ASSERT_NE(W().LoadDLLFrame(B->WinFileName, B, false, true, nullptr), nullptr) << Boxes().toStdString();
    const QString Link = QStringLiteral("exTestA \"student 7\" x:1");
    SendMessage(W().Handle(), WM_OPENZEPHROLINK, 0, LPARAM(Link.utf16()));
    TRecLMB *Shown = W().ActiveModuleRec();
    ASSERT_NE(Shown, nullptr);
    EXPECT_EQ(Shown->Lib, QStringLiteral("exTestA.so"));
    EXPECT_EQ(Shown->Frame->Params()->ToStringList(), QStringList({QStringLiteral("student 7"), QStringLiteral("x:1")}));
    EXPECT_TRUE(DebugHas(QStringLiteral("exTestA msg 13:\"student 7\" x:1")));

    Responder.Boxes.clear();
    const QString Unknown = QStringLiteral("exNeni 1");
    SendMessage(W().Handle(), WM_OPENZEPHROLINK, 0, LPARAM(Unknown.utf16()));
    EXPECT_EQ(W().ListModule.size(), 2u);
    ASSERT_EQ(Responder.Boxes.size(), 2u) << Boxes().toStdString();
    EXPECT_TRUE(Responder.Boxes[0].Text.contains(QStringLiteral("Nemáte oprávnění na spuštění tohoto modulu!")));
}

// The module tabs choose the module shown: a new module's tab sends the one shown so far back
// (208, hidden), a click on another tab brings that module forward with its caption; a tab's close
// icon closes its module, and the selection then goes back to the module it was opened from.
TEST_F(MainModules, TabsChooseTheShownModule)
{
    TRecTMI *A = Menu(QStringLiteral("exTestA"));
    TRecTMI *B = Menu(QStringLiteral("exTestB"));
    TRecLMB *RA = W().LoadDLLFrame(A->WinFileName, A, false, true, nullptr);
    ASSERT_NE(RA, nullptr) << Boxes().toStdString();
    TRecLMB *RB = W().LoadDLLFrame(B->WinFileName, B, false, true, nullptr);
    ASSERT_NE(RB, nullptr) << Boxes().toStdString();
    auto Shown = [&](TRecLMB *R) {
        EXPECT_EQ(W().ActiveModuleRec(), R);
        EXPECT_EQ(ActiveLMB, R);
        for (TRecLMB *M : W().ListModule)
            EXPECT_EQ(M->Frame->Visible(), M == R) << M->Lib.toStdString();
        EXPECT_TRUE(W().Caption().contains(QStringLiteral(", ") + R->Caption + QStringLiteral(" (ver.:")))
            << W().Caption().toStdString();
        EXPECT_TRUE(W().PanelDockFrameName->Caption().endsWith(R->Description))
            << W().PanelDockFrameName->Caption().toStdString();
    };
    Shown(RB);
    EXPECT_EQ(DebugCount(QStringLiteral("exTestA msg 208:")), 1);

    W().CoolTabsDoc->SetSelectedTabIndex(RA->Tabc->Index());
    Shown(RA);
    EXPECT_EQ(DebugCount(QStringLiteral("exTestB msg 208:")), 1);
    EXPECT_EQ(DebugCount(QStringLiteral("exTestA msg 208:")), 1);

    // Opened from A: C. The next one is opened from C; then C's close icon.
    TRecLMB *RC = W().LoadDLLFrame(A->WinFileName, A, true, true, nullptr);
    ASSERT_NE(RC, nullptr) << Boxes().toStdString();
    EXPECT_EQ(RC->StartFromMID, RA->MID);
    TRecLMB *RD = W().LoadDLLFrame(B->WinFileName, B, true, true, nullptr);
    ASSERT_NE(RD, nullptr) << Boxes().toStdString();
    Shown(RD);
    W().CoolTabsDoc->SetSelectedTabIndex(RC->Tabc->Index());
    Shown(RC);
    const int Mid = RC->MID;
    ASSERT_TRUE(W().CoolTabsDoc->OnRightIconClick);
    W().CoolTabsDoc->OnRightIconClick(W().CoolTabsDoc, W().CoolTabsDoc->SelectedTabIndex(), RC->Tabc->Index());
    EXPECT_EQ(W().GetFrameRecByMID(Mid), nullptr);
    EXPECT_EQ(W().CoolTabsDoc->Tabs()->Count(), 3);
    Shown(RA);

    // The caption bar's buttons: next and previous module, and closing the module shown.
    W().ZpImBtnModNext->OnPress(W().ZpImBtnModNext);
    Shown(RB);
    W().ZpImBtnModPrev->OnPress(W().ZpImBtnModPrev);
    Shown(RA);
    W().ZpImBtnModPrev->OnPress(W().ZpImBtnModPrev);
    Shown(RA);
    W().cmdModNum(QStringLiteral("3"), nullptr);
    Shown(RD);
    const int MidD = RD->MID;
    W().ZpImBtnDockFrameClose->OnPress(W().ZpImBtnDockFrameClose);
    EXPECT_EQ(W().GetFrameRecByMID(MidD), nullptr);
    EXPECT_EQ(W().CoolTabsDoc->Tabs()->Count(), 2);
}

// A program newer on the server refuses every opening unless updates or versions are not checked.
class MainModulesNewProgram : public MainModules
{
protected:
    MainModulesNewProgram() { ClientVersion = QStringLiteral("2025.1.4"); }
};

TEST_F(MainModulesNewProgram, RefusedUnlessSwitchedOff)
{
    struct TCase
    {
        QString Letters;
        bool Opens;
    } const Cases[] = {{QString(), false}, {QStringLiteral("a"), true}, {QStringLiteral("v"), true}};
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Letters.toStdString());
        ParamsUpdate = C.Letters;
        Responder.Boxes.clear();
        TRecTMI *A = Menu(QStringLiteral("exTestA"));
        EXPECT_EQ(W().LoadDLLFrame(A->WinFileName, A, true, true, nullptr) != nullptr, C.Opens) << Boxes().toStdString();
        if (!C.Opens) {
            ASSERT_EQ(Responder.Boxes.size(), 1u);
            EXPECT_TRUE(Responder.Boxes[0].Text.contains(QStringLiteral("2025.1.4"))) << Boxes().toStdString();
        }
    }
}

} // namespace

namespace {

// The download window follows a large archive as it arrives: time moves only when more of the
// archive has come (or, before it comes, at a real pace), so each report shows a new share.
TEST_F(MainModules, DownloadShowsTheArchiveComingIn)
{
    // A versioned library with 20 MB that do not compress.
    const QString Stage = Work.filePath(QStringLiteral("stage"));
    ASSERT_TRUE(QDir().mkpath(Stage));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZP_MODULES_DIR "/exTestB.so"), Stage + QStringLiteral("/exTestB.so")));
    {
        QFile Data(Stage + QStringLiteral("/exTestB.dat"));
        ASSERT_TRUE(Data.open(QIODevice::WriteOnly));
        QByteArray Block(1 << 20, Qt::Uninitialized);
        quint32 X = 2463534242u;
        for (int M = 0; M < 20; ++M) {
            for (char &C : Block) {
                X ^= X << 13;
                X ^= X >> 17;
                X ^= X << 5;
                C = char(X);
            }
            ASSERT_EQ(Data.write(Block), Block.size());
        }
    }
    QProcess Zip;
    Zip.setWorkingDirectory(Stage);
    Zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-X"), QStringLiteral("-0"),
                                      QStringLiteral("big.zip"), QStringLiteral("exTestB.so"), QStringLiteral("exTestB.dat")});
    ASSERT_TRUE(Zip.waitForFinished(120000) && Zip.exitCode() == 0) << Zip.readAllStandardError().toStdString();
    ASSERT_TRUE(Server->AddModule(QStringLiteral("exTestB.so"), Stage + QStringLiteral("/big.zip"), Server->Options().Login))
        << Server->Error().toStdString();

    // The archive comes through the relay, paced (about 3 s for 20 MB).
    Relay->PaceMs = 2;
    TRudeIONativeClientWire *Wire = Dm.ClientWire();

    TManualClock Clock;
    TClockGuard ClockGuard(Clock);
    std::atomic<bool> Stop{false};
    // Each wait of the request ends (one report) only once 1 % more of the archive has come; before
    // the archive starts, time passes at the real pace. A wait is moved on once.
    std::jthread Advancer([&] {
        qint64 Last = -1;
        std::uint64_t Moved = 0;
        auto LastMove = std::chrono::steady_clock::now();
        while (!Stop.load()) {
            if (Clock.Waiters() > 0 && Clock.WaitsBegun() > Moved) {
                qint64 Received = 0, Length = 0;
                Wire->ReceiveProgress(Received, Length);
                const auto Now = std::chrono::steady_clock::now();
                const bool Came = Length > 0 && Received >= Last + Length / 100;
                const bool Idle = Length == 0 && Now - LastMove > std::chrono::milliseconds(100);
                if (Came || Idle) {
                    Moved = Clock.WaitsBegun();
                    Clock.Advance(100);
                    LastMove = Now;
                    if (Came)
                        Last = Received;
                }
            }
            // The window's pauses (after a failure) pass at once.
            if (Clock.Sleepers() > 0)
                Clock.Advance(100);
            std::this_thread::yield();
        }
    });
    struct TStop
    {
        std::atomic<bool> &Flag;
        std::jthread &Thread;
        ~TStop()
        {
            Flag = true;
            Thread.join();
        }
    } StopAdvancer{Stop, Advancer};

    TFormDownLoader F(nullptr);
    F.Show();
    std::vector<int> Shares;
    F.OnProgressShown = [&] {
        const int Max = F.ProgressBar->MaxValue();
        if (Max > 0)
            Shares.push_back(int(qint64(F.ProgressBar->Position()) * 100 / Max));
    };
    ASSERT_TRUE(F.DownLoad(DiskDirLib, QStringLiteral("exTestB.so"))) << Boxes().toStdString();
    EXPECT_EQ(F.Label1->Text(), QStringLiteral("Vše proběhlo v pořádku."));
    std::vector<int> Rising;
    for (int S : Shares)
        if (S > 0 && S < 100 && (Rising.empty() || S > Rising.back()))
            Rising.push_back(S);
    EXPECT_GE(Rising.size(), 5u) << ::testing::PrintToString(Shares);
    EXPECT_EQ(QFileInfo(QDir(DiskDirLib).filePath(QStringLiteral("exTestB.dat"))).size(), qint64(20) << 20);
}

} // namespace
