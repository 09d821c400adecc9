// The host command dispatcher: its log line, the commands that only log, the close-module
// special case, text commands, and where replies go.
#include "MainWindowTestSupport.h"

#include "package/tabs/ZpTaskBar.h"
#include "package/visual/ZpPanel.h"
#include "program/startup/dm.h"

#include <gtest/gtest.h>

namespace {

// The log line's text after the command name.
QString LoggedParams(const QString &Line, const QString &Name)
{
    const QString Marker = QStringLiteral("FCEcmd: ") + Name + QStringLiteral("</b> ");
    const int At = Line.indexOf(Marker);
    return At < 0 ? QStringLiteral("<no line>") : Line.mid(At + Marker.size());
}

TEST(MainDispatch, LogLineShortensParametersAndShowsLineBreaks)
{
    struct TCase
    {
        QString Params;
        QString Logged;
    } Cases[] = {
        {QString(30, u'a'), QString(30, u'a')},
        {QString(31, u'b'), QString(30, u'b') + QStringLiteral("...")},
        {QStringLiteral("x\r\ny"), QStringLiteral("x/cr//lf/y")},
        // An outside text never becomes markup in the panel.
        {QStringLiteral("<a href=x>y</a>"), QStringLiteral("&lt;a href=x&gt;y&lt;/a&gt;")},
    };
    for (const TCase &C : Cases) {
        TMainWindowScope S;
        S.Window->CallFceCMDMain(nullptr, cs_cmdAppHintView, C.Params, nullptr);
        ASSERT_EQ(S.Debug().size(), 1);
        EXPECT_TRUE(S.Debug()[0].startsWith(QStringLiteral("#ZephroMSG ")));
        EXPECT_EQ(LoggedParams(S.Debug()[0], QStringLiteral("cmdAppHintView")), C.Logged) << C.Params.toStdString();
    }
}

TEST(MainDispatch, CommandsWithoutHandlerOnlyLog)
{
    for (TCSCMD Code : {TCSCMD(41), TCSCMD(46), TCSCMD(82), TCSCMD(85), TCSCMD(86), TCSCMD(118), TCSCMD(119),
                        TCSCMD(120), TCSCMD(150)}) {
        TMainWindowScope S;
        // What the window posts itself while it is laid out is not the command's.
        S.Pump();
        S.Window->Seen.clear();
        S.Window->CallFceCMDMain(nullptr, Code, QStringLiteral("p"), nullptr);
        S.Pump();
        EXPECT_EQ(S.Debug().size(), 1) << int(Code);
        EXPECT_TRUE(S.Debug()[0].contains(QStringLiteral("FCEcmd: ") + Code2FCECMD(Code))) << int(Code);
        EXPECT_TRUE(S.Window->Seen.empty()) << int(Code);
        EXPECT_TRUE(S.Errors().isEmpty());
    }
}

TEST(MainDispatch, ModuleCloseIsPostedUnlessItNamesAKey)
{
    struct TCase
    {
        QString Params;
        bool Posted;
        WPARAM WParam;
    } Cases[] = {
        {QStringLiteral("3"), true, 3},
        {QStringLiteral("x"), true, 1},
        {QStringLiteral("CloseModIndex:7"), false, 0},
    };
    for (const TCase &C : Cases) {
        TMainWindowScope S;
        TRecLMB Rec;
        // The record's settings store announces its query module; that is not the call's.
        S.Window->Seen.clear();
        S.Window->CallFceCMDMain(&Rec, cs_cmdModClose, C.Params, nullptr);
        // Nothing runs before the caller has returned.
        EXPECT_TRUE(S.Window->Seen.empty());
        S.Pump();
        std::vector<TMessage> Closes;
        for (const TMessage &M : S.Window->Seen)
            if (M.Msg == WM_cmdModClose)
                Closes.push_back(M);
        ASSERT_EQ(Closes.size(), C.Posted ? 1u : 0u) << C.Params.toStdString();
        if (C.Posted) {
            EXPECT_EQ(Closes[0].WParam, C.WParam);
            EXPECT_EQ(Closes[0].LParam, LPARAM(&Rec));
        }
    }
}

TEST(MainDispatch, TextCommandsConvertTheName)
{
    struct TCase
    {
        QString Text;
        QString Logged;
    } Cases[] = {
        {QStringLiteral("cmdappclose"), QStringLiteral("FCEcmd: cmdAppClose</b> ")},
        {QStringLiteral("cmdNoSuchThing 1 2"), QStringLiteral("FCEcmd: cmdNone</b> 1 2")},
        {QStringLiteral("\"cmdAppHintView\" a b"), QStringLiteral("FCEcmd: cmdAppHintView</b> a b")},
    };
    for (const TCase &C : Cases) {
        TMainWindowScope S;
        S.Window->CallFceCMDText(C.Text);
        ASSERT_EQ(S.Debug().size(), 1);
        EXPECT_TRUE(S.Debug()[0].endsWith(C.Logged)) << S.Debug()[0].toStdString();
    }
}

TEST(MainDispatch, DeferredCommandsRunInOrderAfterThePost)
{
    TMainWindowScope S;
    FceCMDPost(QStringLiteral("cmdAppHintView first"));
    FceCMDPost(QStringLiteral("CMDAPPHINTVIEW second"));
    EXPECT_TRUE(S.Debug().isEmpty());
    S.Pump();
    ASSERT_EQ(S.Debug().size(), 2);
    EXPECT_TRUE(S.Debug()[0].endsWith(QStringLiteral("cmdAppHintView</b> first")));
    EXPECT_TRUE(S.Debug()[1].endsWith(QStringLiteral("cmdAppHintView</b> second")));
}

// Three open modules: two tabs (the second selected) and a dialog module.
struct TModules
{
    explicit TModules(TFormMainZephro &W) : Window(W)
    {
        for (TRecLMB *Rec : {&A, &B, &Dlg}) {
            Rec->Frame = new TZpFrame(W.PanelDock, nullptr);
            Rec->Frame->SetFormMain(&W);
            Rec->Frame->OnFceCMD = [Rec](TCSCMD Fce, const QString &Params, TObject *Obj) { Rec->CallFceCMD(Fce, Params, Obj); };
            Rec->Frame->OnMessage = [this, Rec](TObject *, int Id, const QString &Text) {
                Got.push_back({Rec, Id, Text});
            };
        }
        W.ListModule = {&A, &B};
        W.CoolTabsDoc->Tabs()->Add(QStringLiteral("A"))->SetDataObject(&A);
        W.CoolTabsDoc->Tabs()->Add(QStringLiteral("B"))->SetDataObject(&B);
        W.CoolTabsDoc->SetSelTabIndexWithNoEvent(1);
    }
    ~TModules() { Window.ListModule.clear(); Window.DlgActiveFrameRec.clear(); }

    struct TGot
    {
        TRecLMB *Rec;
        int Id;
        QString Text;
    };
    TFormMainZephro &Window;
    TRecLMB A, B, Dlg;
    std::vector<TGot> Got;
};

TEST(MainDispatch, RepliesGoToSenderElseInnermostDialogElseSelectedTab)
{
    TMainWindowScope S;
    TModules M(*S.Window);
    // A frame's own request acts on its own record, not on the selected tab's.
    M.A.Frame->FceCMD(cs_cmdAppPrint, QStringLiteral("report"));
    // Without a sender: the innermost modal dialog's module...
    S.Window->DlgActiveFrameRec = {&M.B, &M.Dlg};
    S.Window->CallFceCMDMain(nullptr, cs_cmdDBRefresh, QString(), nullptr);
    // ...else the selected tab's...
    S.Window->DlgActiveFrameRec.clear();
    S.Window->cmdCustom(mtDate, QStringLiteral("15.12.2026"), nullptr);
    // ...and with no tab selected, nobody (the deselected module is told it was deactivated).
    S.Window->CoolTabsDoc->SetSelTabIndexWithNoEvent(-1);
    const std::size_t Before = M.Got.size();
    S.Window->CallFceCMDMain(nullptr, cs_cmdDBSave, QString(), nullptr);
    EXPECT_EQ(M.Got.size(), Before);
    ASSERT_GE(M.Got.size(), 3u);
    EXPECT_EQ(M.Got[0].Rec, &M.A);
    EXPECT_EQ(M.Got[0].Id, mtDBPrint);
    EXPECT_EQ(M.Got[0].Text, QStringLiteral("report"));
    EXPECT_EQ(M.Got[1].Rec, &M.Dlg);
    EXPECT_EQ(M.Got[1].Id, mtDBRefresh);
    EXPECT_EQ(M.Got[2].Rec, &M.B);
    EXPECT_EQ(M.Got[2].Id, mtDate);
}

TEST(MainDispatch, StreamCommandsRefuseOtherObjects)
{
    TMainWindowScope S;
    TObject NotAStream;
    EXPECT_THROW(S.Window->CallFceCMDMain(nullptr, cs_cmdDocSaveData, QString(), &NotAStream), EInvalidCast);
    EXPECT_THROW(S.Window->CallFceCMDMain(nullptr, cs_cmdSignPDF, QString(), nullptr), EInvalidCast);
}

} // namespace
