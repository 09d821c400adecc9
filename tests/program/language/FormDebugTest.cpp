// The debug window: its tabs and buttons, the states it keeps (the log switch for the run, the
// last tab in the user's settings), the debug-log tab, saving the report (UTF-8 with a BOM, HTML
// or text, whole or not at all) and the icon picture; and its gallery <build>/debug.png at 96 and
// 144 DPI.
#include "../mainwindow/MainWindowTestSupport.h"

#include "program/startup/GalleryTestSupport.h"
#include "program/startup/LoginTestSupport.h"

#include "fixtures/IconTable.h"

#include "program/language/DebugReport.h"
#include "program/language/Diagnostics.h"
#include "program/language/frmDebug.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/uZephro.h"

#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/lists/ZpBoxs.h"
#include "package/lists/ZpDialogPartsFactory.h"
#include "package/richtext/ZpHtmlEditor.h"
#include "package/tabs/ZpCoolPages.h"
#include "package/tabs/ZpCoolTabs.h"
#include "platform/Dialogs.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>
#include <set>

#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpCore.h"

#include <gtest/gtest.h>

namespace {

// Answers the file dialogs with Path and every message box with OK, keeping their texts.
struct TFileDialogs
{
    QString Path;
    QStringList Messages;
    TFileDialogs()
    {
        SetDialogResponder([this](const QString &Kind, const QString &Text, QString &Value) {
            if (Kind == u"save") {
                Value = Path;
                return Path.isEmpty() ? int(mrCancel) : int(mrOk);
            }
            Messages << Text;
            return int(mrOk);
        });
    }
    ~TFileDialogs() { SetDialogResponder(nullptr); }
};

QByteArray ReadAll(const QString &Path)
{
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

} // namespace

TEST(FormDebug, TabsButtonsAndKeptStates)
{
    TLoginGuard Guard;
    TMainWindowScope Scope;
    TFileDialogs Dialogs;
    FormDebugTamsoLog = false;
    {
        TFormDebug F(nullptr, Scope.Window.get());
        EXPECT_EQ(F.Caption(), QStringLiteral("Debug informace"));
        const struct
        {
            const char *Caption, *ID;
            int Image;
        } Tabs[] = {{"Informace pro ladění", "TabDebug", 26}, {"Debug log", "TabDebugLog", 94},
                    {"Ikonky 16", "TabIkonky16", 77},          {"Ikonky 24", "TabIkonky24", 77},
                    {"Ikonky 64", "TabIkonky64", 77},          {"Unicode", "TabUnicodeTest", 92},
                    {"Statistika", "TabStat", 62}};
        ASSERT_EQ(F.CoolTabControl->Tabs()->Count(), 7);
        for (int i = 0; i < 7; ++i) {
            TZpCTab *T = F.CoolTabControl->Tabs()->Items(i);
            EXPECT_EQ(T->Caption(), QString::fromUtf8(Tabs[i].Caption));
            EXPECT_EQ(T->TabID().AsString(), QString::fromLatin1(Tabs[i].ID));
            EXPECT_EQ(T->ImageIndex(), Tabs[i].Image);
        }
        EXPECT_EQ(F.SelectedTab(), int(TFormDebug::TabDebug));
        EXPECT_TRUE(F.ReportHtml().startsWith(QStringLiteral("<HTML><BODY>")));
        EXPECT_TRUE(F.ReportHtml().endsWith(QStringLiteral("</BODY></HTML>")));
        EXPECT_EQ(F.ZpButtonZavri->ModalResult(), mrCancel);
        EXPECT_EQ(F.ZpButtonPoslat->Hint(), QStringLiteral("Poslat informace o ladění do DB"));

        // The log switch is remembered for the run; the debug-log tab shows the log, scrubbed.
        F.apCheckBoxTamsoLog->SetChecked(0, true);
        F.apCheckBoxTamsoLogClick();
        LoginPassword = QStringLiteral("Heslo-v-logu-7");
        Scope.Window->cmdAppDebugAddToLog(QStringLiteral("řádek logu s Heslo-v-logu-7"), nullptr);
        F.SelectTab(TFormDebug::TabDebugLog);
        EXPECT_TRUE(F.ZpLabelDebugLog->Caption().contains(QStringLiteral("řádek logu s ???")));
        F.CopyInfoToClipboard();
        F.SelectTab(TFormDebug::TabUnicodeTest);
    }
    EXPECT_TRUE(FormDebugTamsoLog);
    EXPECT_EQ(Scope.Window->ZephroIni->Read(QStringLiteral("DlgDebugTab"), std::int32_t(-1)),
              std::int32_t(TFormDebug::TabUnicodeTest));
    TFormDebug Again(nullptr, Scope.Window.get());
    EXPECT_TRUE(Again.apCheckBoxTamsoLog->Checked());
    EXPECT_EQ(Again.SelectedTab(), int(TFormDebug::TabUnicodeTest));
    EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join(u'|').toStdString();
    LoginPassword.clear();
}

// Each button and tab of the window, and each line of its report, shows a picture of the icon
// table (not the neutral dot of an index the table leaves out), and no two buttons look alike.
TEST(FormDebug, ButtonsAndTabsShowPicturesOfTheirOwn)
{
    TMainWindowScope Scope;
    TFormDebug F(nullptr, Scope.Window.get());
    const std::set<int> Named = zptest::IconTableIndexes();
    ASSERT_GT(Named.size(), 100u);
    const QImage Strip = zptest::IconStrip16();
    ASSERT_FALSE(Strip.isNull());
    std::map<QByteArray, QString> ButtonOfPicture;
    int Buttons = 0;
    for (int i = 0; i < F.ZpPanelButtons->ControlCount(); ++i) {
        auto *B = dynamic_cast<TZpButton *>(F.ZpPanelButtons->Controls(i));
        if (!B)
            continue;
        ++Buttons;
        SCOPED_TRACE(B->Caption().toStdString());
        EXPECT_TRUE(Named.count(B->ImageIndex())) << "no picture for " << B->ImageIndex();
        const auto [Seen, New] = ButtonOfPicture.emplace(zptest::IconCell16(Strip, B->ImageIndex()), B->Caption());
        EXPECT_TRUE(New) << "looks like " << Seen->second.toStdString();
    }
    EXPECT_EQ(Buttons, 5);
    for (int i = 0; i < F.CoolTabControl->Tabs()->Count(); ++i) {
        TZpCTab *T = F.CoolTabControl->Tabs()->Items(i);
        EXPECT_TRUE(Named.count(T->ImageIndex())) << T->Caption().toStdString() << ": no picture for " << T->ImageIndex();
    }
    const QString Report = F.ReportHtml();
    int Pictures = 0;
    for (const QRegularExpressionMatch &M :
         QRegularExpression(QStringLiteral("/ico(\\d+)_\\d+\\.png")).globalMatch(Report)) {
        ++Pictures;
        EXPECT_TRUE(Named.count(M.captured(1).toInt())) << "report line without a picture: " << M.captured(1).toInt();
    }
    EXPECT_GT(Pictures, 20);
}

// Ctrl+Shift+F12 opens the window at the size the user left it at (the design size the first
// time), never larger than the screen, so that its buttons stay reachable; the size is kept.
TEST(FormDebug, OpensAtTheKeptSizeWithinTheScreen)
{
    TLoginGuard Guard;
    TMainWindowScope Scope;
    InstallDiagnostics(*Scope.Window);
    Screen->OverrideMonitors({{Rect(0, 0, 1024, 600), Rect(0, 0, 1024, 600), 96}});
    struct TUnhook
    {
        ~TUnhook()
        {
            SetModalLoopHook(nullptr);
            Screen->OverrideMonitors({});
        }
    } Unhook;
    TIni &Ini = *Scope.Window->ZephroIni;
    struct
    {
        const char *Width, *Height; // stored; nullptr: none
        int ExpectedWidth, ExpectedHeight; // 0: the design size
    } const Cases[] = {{nullptr, nullptr, 0, 600}, {"500", "400", 500, 400}, {"0", "-5", 0, 600},
                       {"3000", "2000", 1024, 600}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Width ? C.Width : "none");
        if (C.Width) {
            Ini.Write(QStringLiteral("DlgDebugWidth"), QString::fromLatin1(C.Width));
            Ini.Write(QStringLiteral("DlgDebugHeight"), QString::fromLatin1(C.Height));
        } else {
            Ini.DeleteKey(QStringLiteral("DlgDebugWidth"));
            Ini.DeleteKey(QStringLiteral("DlgDebugHeight"));
        }
        int ShownWidth = 0, ShownHeight = 0, DesignWidth = 0;
        SetModalLoopHook([&](TCustomForm *F) {
            auto *D = dynamic_cast<TFormDebug *>(F);
            ASSERT_NE(D, nullptr);
            ShownWidth = D->Width();
            ShownHeight = D->Height();
            DesignWidth = 769 + D->Width() - D->ClientWidth();
            // The user makes it smaller before closing it.
            D->SetBounds(D->Left(), D->Top(), 640, 480);
            D->SetModalResult(mrCancel);
        });
        Scope.Window->CallFceCMDMain(nullptr, cs_cmdAppDebug, QString(), nullptr);
        EXPECT_EQ(ShownWidth, C.ExpectedWidth ? C.ExpectedWidth : DesignWidth);
        EXPECT_EQ(ShownHeight, C.ExpectedHeight);
        EXPECT_EQ(Ini.Read(QStringLiteral("DlgDebugWidth"), 0), 640);
        EXPECT_EQ(Ini.Read(QStringLiteral("DlgDebugHeight"), 0), 480);
    }
}

TEST(FormDebug, SavesTheReportAndTheIconPicture)
{
    TLoginGuard Guard;
    TMainWindowScope Scope;
    const TZpDialogPartsRegistration DialogParts;
    ASSERT_TRUE(VisualTest::LoadBuiltCoreIcons(GetZpCore()->GetDPIInfoForDPI(0)));
    TFileDialogs Dialogs;
    QTemporaryDir Dir;
    TFormDebug F(nullptr, Scope.Window.get());
    const QByteArray Bom("\xEF\xBB\xBF");

    // ".html" in any case: the markup; otherwise the text made of it; UTF-8 with a BOM either way.
    const struct
    {
        const char *Name;
        bool Html;
    } Files[] = {{"zprava.html", true}, {"ZPRAVA.HTML.txt", true}, {"zprava.txt", false}};
    for (const auto &C : Files) {
        Dialogs.Path = Dir.filePath(QString::fromLatin1(C.Name));
        F.SaveInfoToFile();
        const QByteArray Data = ReadAll(Dialogs.Path);
        ASSERT_TRUE(Data.startsWith(Bom)) << C.Name;
        const QString Text = QString::fromUtf8(Data.mid(3));
        EXPECT_EQ(Text.startsWith(QStringLiteral("<HTML><BODY>")), C.Html) << C.Name;
        EXPECT_TRUE(Text.contains(QStringLiteral("Datum a čas"))) << C.Name;
    }
    // A file that cannot be written: the cause in a box, nothing left behind.
    Dialogs.Path = Dir.filePath(QStringLiteral("chybi/zprava.txt"));
    F.SaveInfoToFile();
    ASSERT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_TRUE(Dialogs.Messages[0].contains(QStringLiteral("se nepodařilo uložit")));
    EXPECT_FALSE(QFile::exists(Dialogs.Path));

    Dialogs.Path = Dir.filePath(QStringLiteral("ikony.bmp"));
    F.SaveImageListToFile();
    QImage Saved(Dialogs.Path, "BMP");
    ASSERT_FALSE(Saved.isNull());
    EXPECT_EQ(Saved.height(), 578);
    const int Icons = F.GetCoreZpImageList(ilt16)->Count();
    ASSERT_GT(Icons, 32);
    EXPECT_EQ(Saved.width(), (Icons + 31) / 32 * 50);
    EXPECT_TRUE(F.bmp.isNull()) << "the picture is let go after use";
}

// ---------------------------------------------------------------------------------------------
// Gallery

namespace {

QImage DebugShot(int Tab)
{
    auto *F = new TFormDebug(nullptr, nullptr);
    const QImage Img = FramedShot(F, [F, Tab] {
        F->SelectTab(Tab);
        Application->ProcessMessages();
    });
    FreeShownForm(F);
    return Img;
}

} // namespace

TEST(FormDebugGallery, WritesDebugPng)
{
    VisualTest::PinFontAndFreshCore();
    TLoginGuard Guard;
    TFileDialogs Dialogs;
    GetParamsZephro({QStringLiteral("/tv"), QStringLiteral("/p:tajne"), QStringLiteral("/n:vd")});
    WriteGalleryAt96And144(
        [](int DPI) {
            return GallerySection(DPI, [] {
                return std::vector<QImage>{DebugShot(TFormDebug::TabDebug), DebugShot(TFormDebug::TabIkonky16),
                                           DebugShot(TFormDebug::TabUnicodeTest)};
            });
        },
        QStringLiteral("debug.png"));
}
