// The active module's properties and data commands: the getters and setters and their replies,
// the module's settings, the program's fixed images, the server clock, signing and file printing
// through their seams; against zephro-server the logo, the rights, the server's date and the
// module's server version; against the package's server end the document commands.
#include "MainWindowTestSupport.h"
#include "MainWireLogin.h"

#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/RealServerFixture.h"
#include "fixtures/SqliteTestDb.h"
#include "program/startup/LoginTestSupport.h"
#include "program/startup/SessionServerFixture.h"

#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/controls/ZpImBtn.h"
#include "package/dataset/ZpDataStorage.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/tabs/ZpTaskBar.h"
#include "program/startup/DmZephro.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uZephro.h"

#include "platform/CodePage.h"
#include "platform/DateUtils.h"
#include "platform/Graphics.h"
#include "platform/Streams.h"
#include "platform/Threads.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// A module with a frame and a tab that lists the messages it gets: "<id> <text>", and for data
// messages "data <id> <what came>".
struct TReplyModule
{
    // Each instance hands out its own address: the callbacks capture this, and the tab and
    // ListModule keep &Rec. It must therefore stay where it was built and not be copied, and the
    // fixtures clear ListModule after the test body has ended.
    TReplyModule(TFormMainZephro &W, const QString &Lib, const QString &Caption)
    {
        Rec.Lib = Lib;
        Rec.Name = Lib;
        Rec.Caption = Caption;
        Rec.Description = QStringLiteral("Popis ") + Caption;
        Rec.ImageIndex = 42;
        Rec.Frame = new TZpFrame(W.PanelDock, nullptr);
        Rec.Frame->SetFormMain(&W);
        // The version that cs_cmdModVer answers with, as "205 7.1.0"; cs_cmdModDBVer asks the
        // server instead.
        Rec.Frame->SetVer(QStringLiteral("7.1.0"));
        // An empty text still leaves the space after the id, which is why some tests expect "214 "
        // or "400 neznámý ".
        Rec.Frame->OnMessage = [this](TObject *, int Id, const QString &Text) {
            Got << QString::number(Id) + u' ' + Text;
        };
        // The payload is told apart by its type, and a null object is noted as "none". Bytes
        // changes only for a stream or a storage, so after "none" it still holds the payload
        // before it.
        Rec.Frame->OnMessageData = [this](TObject *, int Id, TObject *Data) {
            QString What = QStringLiteral("none");
            if (auto *S = dynamic_cast<TMemoryStream *>(Data)) {
                // Memory() gives the whole content whatever the stream's position is.
                Bytes = QByteArray(static_cast<const char *>(S->Memory()), int(S->Size()));
                What = QStringLiteral("stream");
            } else if (auto *D = dynamic_cast<TDataStorage *>(Data)) {
                TStream *In = D->Data();
                // Sized first, because ReadBuffer writes straight into the array.
                Bytes.resize(qsizetype(In->Size()));
                In->ReadBuffer(Bytes.data(), In->Size());
                What = QStringLiteral("storage");
            } else if (Data) {
                What = QStringLiteral("object");
            }
            Got << QStringLiteral("data %1 %2").arg(Id).arg(What);
        };
        Rec.Tabc = W.CoolTabsDoc->Tabs()->Add(Caption);
        // This link leads from the selected tab back to its module when a command comes without a
        // sender.
        Rec.Tabc->SetDataObject(&Rec);
        W.ListModule.push_back(&Rec);
    }
    TRecLMB Rec;
    QStringList Got;
    QByteArray Bytes;
};

// Tests that need no server: the window stands alone and commands go straight into its dispatcher.
class MainProperties : public ::testing::Test
{
protected:
    // The modules are locals of the test body and are already gone here, so the lists hold stale
    // pointers. They are emptied before S destroys the window.
    void TearDown() override
    {
        W().ListModule.clear();
        W().DlgActiveFrameRec.clear();
    }
    TFormMainZephro &W() { return *S.Window; }
    // A null Sender means that no module asks, and the window has to find the active one itself.
    void Run(TRecLMB *Sender, TCSCMD Command, const QString &Params = QString(), TObject *Obj = nullptr)
    {
        W().CallFceCMDMain(Sender, Command, Params, Obj);
    }

    // Declared before S, so it is built first and destroyed last and is in place for the window's
    // whole life.
    TMsgBoxResponder Boxes;
    TMainWindowScope S;
};

// A asks while B's tab is selected, so a reply taken from the wrong module shows up at once.
TEST_F(MainProperties, GettersReplyToTheModuleTheyResolveTo)
{
    TReplyModule A(W(), QStringLiteral("exRozvrh.so"), QStringLiteral("Rozvrh 2025.2026"));
    TReplyModule B(W(), QStringLiteral("exOsoby.so"), QStringLiteral("Osoby"));
    // The ini texts differ from the plain ones, so a getter that reads the wrong field fails.
    A.Rec.CaptionIni = QStringLiteral("Rozvrh (ini)");
    A.Rec.DescriptionIni = QStringLiteral("Popis (ini)");
    A.Rec.DetailID = QStringLiteral("id:12");
    // Tabs count from 0 and A's was added first, so 1 selects B's.
    W().CoolTabsDoc->SetSelTabIndexWithNoEvent(1);
    const struct
    {
        TCSCMD Command;
        QString Reply;
    } Cases[] = {
        // The dot of a school year stays.
        {cs_cmdModGetCaption, QStringLiteral("201 Rozvrh 2025.2026")},
        {cs_cmdModGetCaptionIni, QStringLiteral("220 Rozvrh (ini)")},
        {cs_cmdModGetDescription, QStringLiteral("202 Popis Rozvrh 2025.2026")},
        // The same id as the plain description.
        {cs_cmdModGetDescriptionIni, QStringLiteral("202 Popis (ini)")},
        {cs_cmdModGetDetailID, QStringLiteral("219 id:12")},
        {cs_cmdModLibName, QStringLiteral("203 exRozvrh")},
        // The application's active module: the selected tab's, whoever asks.
        {cs_cmdModActiveLibName, QStringLiteral("216 exOsoby")},
        {cs_cmdModVer, QStringLiteral("205 7.1.0")},
        {cs_cmdModGetIconIndex, QStringLiteral("213 42")},
        {cs_cmdModGetID, QStringLiteral("206 ") + QString::number(A.Rec.MID)},
        {cs_cmdAppGetZephroDBVer, QStringLiteral("309 ") + ZephroVer},
        {cs_cmdOSVER, QStringLiteral("307 WinNT")},
    };
    for (const auto &C : Cases) {
        // Cleared for each command, so the comparison also proves that exactly one reply came.
        A.Got.clear();
        Run(&A.Rec, C.Command);
        EXPECT_EQ(A.Got, QStringList{C.Reply}) << Code2FCECMD(C.Command).toStdString();
    }
    // Even cs_cmdModActiveLibName, which names B, answers the module that asked.
    EXPECT_TRUE(B.Got.isEmpty());

    // Without a sender: the innermost modal dialog's module before the selected tab's.
    W().DlgActiveFrameRec.push_back(&A.Rec);
    Run(nullptr, cs_cmdModLibName);
    // Only the last entry counts, since A still holds the reply to the table's last command.
    EXPECT_EQ(A.Got.last(), QStringLiteral("203 exRozvrh"));
    W().DlgActiveFrameRec.clear();
    Run(nullptr, cs_cmdModLibName);
    // B has heard nothing until now, so the whole list can be compared.
    EXPECT_EQ(B.Got, QStringList{QStringLiteral("203 exOsoby")});
}

TEST_F(MainProperties, WithoutAModuleNothingIsAnswered)
{
    EXPECT_EQ(W().GetActiveFrameRec(nullptr), nullptr);
    EXPECT_EQ(W().GetActiveFrameLibName(nullptr), QString());
    EXPECT_EQ(W().GetActiveFrameVer(nullptr), QString());
    // Getters, setters, settings and data commands all have to cope with finding no module record.
    for (TCSCMD C : {cs_cmdModGetCaption, cs_cmdModGetDetailID, cs_cmdModGetID, cs_cmdModSetCaption,
                     cs_cmdModIniRead, cs_cmdAppGetData, cs_cmdModSettingsLoad})
        EXPECT_NO_THROW(Run(nullptr, C, QStringLiteral("x"))) << Code2FCECMD(C).toStdString();
    // A module without a frame gets no id.
    TRecLMB NoFrame;
    // The record has a tab and stands in the list, so only the frame that would take the reply is
    // absent.
    W().CoolTabsDoc->Tabs()->Add(QStringLiteral("x"))->SetDataObject(&NoFrame);
    W().ListModule.push_back(&NoFrame);
    EXPECT_NO_THROW(Run(&NoFrame, cs_cmdModGetID));
}

TEST_F(MainProperties, SettersKeepRecordTabAndFrameTogether)
{
    TReplyModule A(W(), QStringLiteral("exA.so"), QStringLiteral("Staré"));
    Run(&A.Rec, cs_cmdModSetCaption, QStringLiteral("Nové"));
    EXPECT_EQ(A.Rec.Caption, QStringLiteral("Nové"));
    EXPECT_EQ(A.Rec.Tabc->Caption(), QStringLiteral("Nové"));
    EXPECT_EQ(A.Rec.Frame->Caption(), QStringLiteral("Nové"));
    // The hint is built from the description, a line break and the caption, so a new caption has
    // to rebuild it.
    EXPECT_EQ(A.Rec.Tabc->Hint(), QStringLiteral("Popis Staré\r\nNové"));
    // The description is set to the very text of the caption, so the two-line hint shrinks to one
    // line.
    Run(&A.Rec, cs_cmdModSetDescription, QStringLiteral("Nové"));
    EXPECT_EQ(A.Rec.Frame->Description(), QStringLiteral("Nové"));
    EXPECT_EQ(A.Rec.Tabc->Hint(), QStringLiteral("Nové")) << "no caption line when the two are the same";
    Run(&A.Rec, cs_cmdModSetCaptionIni, QStringLiteral("ci"));
    Run(&A.Rec, cs_cmdModSetDescriptionIni, QStringLiteral("di"));
    Run(&A.Rec, cs_cmdModSetDetailID, QStringLiteral("id:7"));
    EXPECT_EQ(A.Rec.CaptionIni, QStringLiteral("ci"));
    EXPECT_EQ(A.Rec.DescriptionIni, QStringLiteral("di"));
    EXPECT_EQ(A.Rec.DetailID, QStringLiteral("id:7"));
    EXPECT_EQ(A.Rec.Caption, QStringLiteral("Nové")) << "the ini texts are stored apart";
}

TEST_F(MainProperties, ModuleSettingsReadAndWriteOneKey)
{
    TReplyModule A(W(), QStringLiteral("exA.so"), QStringLiteral("A"));
    // TReplyModule leaves the store empty, so a test that needs settings makes one and names its
    // module.
    A.Rec.Ini = std::make_unique<TIni>();
    A.Rec.Ini->SetModul(QStringLiteral("exA"));
    // The first space ends the key: "sloupce" is the key, and "šířka 120", the line break and the
    // second line are the value.
    Run(&A.Rec, cs_cmdModIniWrite, QStringLiteral("sloupce šířka 120\r\ndruhý řádek"));
    // The stored value comes back whole and the 5 after the key does not show up, because the key
    // exists.
    Run(&A.Rec, cs_cmdModIniRead, QStringLiteral("sloupce 5"));
    EXPECT_EQ(A.Got, QStringList{QStringLiteral("400 sloupce šířka 120\r\ndruhý řádek")});
    A.Got.clear();
    Run(&A.Rec, cs_cmdModIniRead, QStringLiteral("neznámý"));
    // An unknown key is still answered, with the key and an empty value, so the module isn't left
    // waiting.
    EXPECT_EQ(A.Got, QStringList{QStringLiteral("400 neznámý ")});
    // A record without a store answers nothing.
    A.Rec.Ini.reset();
    A.Got.clear();
    Run(&A.Rec, cs_cmdModIniRead, QStringLiteral("sloupce"));
    EXPECT_TRUE(A.Got.isEmpty());
}

TEST_F(MainProperties, FixedImagesAndTheSnapshot)
{
    TReplyModule A(W(), QStringLiteral("exA.so"), QStringLiteral("A"));
    Run(&A.Rec, cs_cmdAppGetData, QStringLiteral("IMAGESNAPSHOT"));
    // The reply comes even when there is no picture, with a null object in its place.
    EXPECT_EQ(A.Got, QStringList{QStringLiteral("data 319 none")}) << "no snapshot yet";
    A.Got.clear();
    // One name is in mixed case and the other all in lower case: the names are matched without
    // regard to case.
    for (const char *Name : {"ImageLogoDabrel", "imagerektorat"}) {
        Run(&A.Rec, cs_cmdAppGetData, QString::fromLatin1(Name));
        QImage Picture;
        // Naming the format makes Qt accept the bytes only as PNG.
        EXPECT_TRUE(Picture.loadFromData(A.Bytes, "PNG")) << Name;
        EXPECT_FALSE(Picture.isNull());
    }
    // The list was cleared before the loop, so it holds one reply for each image, in the order
    // asked.
    EXPECT_EQ(A.Got, QStringList({QStringLiteral("data 301 storage"), QStringLiteral("data 302 storage")}));
    // Without a frame nothing is sent and nothing breaks.
    TRecLMB NoFrame;
    EXPECT_NO_THROW(Run(&NoFrame, cs_cmdAppGetData, QStringLiteral("ImageSnapShot")));
}

TEST_F(MainProperties, NowSysCountsOnFromTheServerTime)
{
    TManualClock Clock(5000);
    // Declared after Clock, so the guard is undone while the clock it refers to still exists.
    TClockGuard Guard(Clock);
    TReplyModule A(W(), QStringLiteral("exA.so"), QStringLiteral("A"));
    // The base is 27 February 23:00. One day leads to the 28th, one hour more to midnight of 1
    // March, as 2026 is no leap year, and 2 minutes 3 seconds to 00:02:03; the last 999 ms are cut
    // off, not rounded up.
    W().StartDateTime = EncodeDate(2026, 2, 27) + EncodeTime(23, 0, 0, 0);
    // Base time and tick are set as a pair, since NowSys adds the ticks passed since StartTick to
    // StartDateTime.
    W().StartTick = GetTickCount();
    Clock.Advance(86400000u + 3600000u + 2 * 60000u + 3000u + 999u);
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), W().NowSys()),
              QStringLiteral("2026-03-01 00:02:03.000"))
        << "a day and the time of day on, milliseconds dropped";
    // The replies are expected in the Czech forms: the day first, and the hour without a leading
    // zero.
    SetCZFormat();
    Run(&A.Rec, cs_cmdAppGetDate);
    Run(&A.Rec, cs_cmdAppGetTime);
    EXPECT_EQ(A.Got, QStringList({QStringLiteral("304 01.03.2026"), QStringLiteral("306 0:02:03")}));
}

TEST_F(MainProperties, RightsWhileTheWireIsLostAreAllOff)
{
    TReplyModule A(W(), QStringLiteral("exA.so"), QStringLiteral("A"));
    // Everything is switched on and the user id set first, so the off state below can only come
    // from NactiPrava.
    W().bPravoAdm = W().bPravoTiskar = W().bPravoTiskoveSestavy = W().bPravoCreateRequest = W().bPravoPrekladyA =
        W().bPravoInformaceOModulu = true;
    W().xxxuid = 5;
    ClientIsDisconnect = true;
    W().NactiPrava();
    // The flag is global and would outlive this test, so it is put back before the checks.
    ClientIsDisconnect = false;
    EXPECT_FALSE(W().bPravoAdm || W().bPravoTiskar || W().bPravoTiskoveSestavy || W().bPravoCreateRequest ||
                 W().bPravoPrekladyA || W().bPravoInformaceOModulu);
    // The id that stands for no known user.
    EXPECT_EQ(W().xxxuid, -999);
    EXPECT_FALSE(W().ZpImBtnDebug->Visible());
    EXPECT_FALSE(W().ZpImBtnTranslator->Visible());
    // The module is told about the change with an empty text.
    EXPECT_EQ(A.Got, QStringList{QStringLiteral("214 ")});
}

// A signer and a print processor as the printing subsystem will install them.
struct TFakeSigner : IZpPdfSigner
{
    QString LastParams;
    void cmdSignPDF(const QString &Params, TStream *In, TStream *Out, QString &SignInfo) override
    {
        LastParams = Params;
        QByteArray Pdf(int(In->Size()), '\0');
        // The caller has just written the stream and left its position at the end, so reading has
        // to start over from 0.
        In->SetPosition(0);
        In->ReadBuffer(Pdf.data(), Pdf.size());
        const QByteArray Signed = Pdf + "%signed";
        Out->WriteBuffer(Signed.constData(), Signed.size());
        // Comes back to the module as the text of message 601.
        SignInfo = QStringLiteral("Podepsal: Jan Novák");
    }
};

struct TFakePrint : IPrintProcessor
{
    // The arguments go into a vector owned by the test, because the window owns the processor and
    // the test has no hold on it.
    explicit TFakePrint(std::vector<TPrintProcessorArgs> &Seen, const TPrintProcessorArgs &Args) : FSeen(Seen)
    {
        FSeen.push_back(Args);
    }
    void Print() override { Printed = true; }
    // The error exists only after Print, so finding it in the log proves that the job was really
    // run.
    QString FAppError() const override { return Printed ? QStringLiteral("Tiskárna neodpovídá") : QString(); }
    std::vector<TPrintProcessorArgs> &FSeen;
    bool Printed = false;
};

TEST_F(MainProperties, SigningAndFilePrintingGoThroughTheirSeams)
{
    TReplyModule A(W(), QStringLiteral("exA.so"), QStringLiteral("A"));
    TMemoryStream Pdf;
    Pdf.WriteBuffer("%PDF-1.7", 8);
    // Nothing to sign with (a window without the signing the program installs): the module hears
    // why and gets no document.
    W().PdfSigner.reset();
    Run(&A.Rec, cs_cmdSignPDF, QStringLiteral("pin:1"), &Pdf);
    // A single entry: the reason came as text and no "data 600" followed it.
    ASSERT_EQ(A.Got.size(), 1);
    EXPECT_TRUE(A.Got[0].startsWith(QStringLiteral("601 Podepisování PDF")));
    EXPECT_TRUE(S.Errors().join(u'\n').contains(QStringLiteral("Podepisování PDF")));

    A.Got.clear();
    // The raw pointer is kept for reading LastParams; the window owns the signer from the reset
    // on, so it is valid only while that signer stays installed.
    auto *Signer = new TFakeSigner;
    W().PdfSigner.reset(Signer);
    Run(&A.Rec, cs_cmdSignPDF, QStringLiteral("pin:1"), &Pdf);
    // The signature's description comes first and the signed document after it.
    EXPECT_EQ(A.Got, QStringList({QStringLiteral("601 Podepsal: Jan Novák"), QStringLiteral("data 600 stream")}));
    EXPECT_EQ(A.Bytes, QByteArray("%PDF-1.7%signed"));
    EXPECT_EQ(Signer->LastParams, QStringLiteral("pin:1"));

    // Nothing to print with (a window without the print processor the program installs): the
    // user who asked for the print is told so, not only the log.
    W().CreatePrintProcessor = nullptr;
    // The refused signing was reported to the module and the log without a box, so the next box
    // must come from printing.
    ASSERT_TRUE(Boxes.Boxes.empty());
    Run(&A.Rec, cs_cmdAppPrintFile, QStringLiteral("soubor:/tmp/a.pdf"), &Pdf);
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Text, QStringLiteral("Tisk souborů není v této instalaci k dispozici."));
    EXPECT_EQ(Boxes.Boxes[0].Type, mtError);
    EXPECT_TRUE(S.Errors().join(u'\n').contains(QStringLiteral("Tisk souborů")));

    std::vector<TPrintProcessorArgs> Seen;
    W().CreatePrintProcessor = [&Seen](const TPrintProcessorArgs &Args) {
        return std::make_unique<TFakePrint>(Seen, Args);
    };
    // The parameters are trimmed before use, so blanks alone count as an empty job.
    Run(&A.Rec, cs_cmdAppPrintFile, QStringLiteral("   "));
    EXPECT_TRUE(Seen.empty()) << "an empty job makes no processor";
    Run(&A.Rec, cs_cmdAppPrintFile, QStringLiteral("  soubor:/tmp/a.pdf kopie:2 "), &Pdf);
    ASSERT_EQ(Seen.size(), 1u);
    // The outer blanks are gone, while the one between the two parameters stays.
    EXPECT_EQ(Seen[0].Params, QStringLiteral("soubor:/tmp/a.pdf kopie:2"));
    EXPECT_EQ(Seen[0].LibName, QStringLiteral("exA"));
    EXPECT_EQ(Seen[0].Rec, &A.Rec);
    // The very object passed with the command is handed on, not a copy.
    EXPECT_EQ(Seen[0].ObjParam, &Pdf);
    EXPECT_TRUE(S.Errors().join(u'\n').contains(QStringLiteral("Tiskárna neodpovídá")));
    EXPECT_EQ(Boxes.Boxes.size(), 1u) << "a processor reports its own errors";
}

// ---------------------------------------------------------------------------------------------
// Against zephro-server, logged in as the demo user

class MainPropertiesServer : public TSessionServerFixture
{
protected:
    // The base SetUp starts the server, so the demo data has to be chosen before it runs.
    MainPropertiesServer() { Demo = true; }
    void SetUp() override
    {
        TSessionServerFixture::SetUp();
        // An ASSERT in the base SetUp leaves only that function, so a failed start has to be
        // checked here before Server is used.
        if (HasFatalFailure())
            return;
        Deployment.PortDevelopment = Server->Port();
        // A global pointer to a member of this fixture, so TearDown sets it back to null.
        gSelectedDatabase.Deployment = &Deployment;
        GetParamsZephro({QStringLiteral("/tv")});
        Dm.RecreateClientWire();
        // The flag is global: one left true by an earlier test would end the wait below before
        // this login is done.
        ClientIsLogged = false;
        TRudeIONativeClientWire *Wire = Dm.ClientWire();
        Wire->SetUserName("demo");
        const QByteArray Password = qgetenv("ZEPHRO_DEMO_PASSWORD");
        Wire->SetPassword(Password.isEmpty() ? QByteArray("demo") : Password);
        Wire->SetAddress(Server->Address());
        Wire->SetPort(Server->Port());
        Wire->SetActive(true);
        // The login finishes only while events are pumped, and on failure the server's own log is
        // shown.
        ASSERT_TRUE(PumpUntil([] { return ClientIsLogged; })) << Server->Log().toStdString();
        ASSERT_TRUE(Dm.Verified);
        TamsoDBConnect = true;
    }
    void TearDown() override
    {
        W().ListModule.clear();
        gSelectedDatabase.Deployment = nullptr;
    }
    TFormMainZephro &W() { return *S.Window; }

    TLoginGuard Guard;
    TMsgBoxResponder Boxes;
    TdmZephro Dm{nullptr};
    // Members are destroyed in reverse order, so the window goes before the data module.
    TMainWindowScope S;
};

// The demo user's rights, then a user without a rights row.
void CheckRights(TFormMainZephro &W, const QString &DatabasePath)
{
    W.NactiPrava();
    EXPECT_TRUE(W.bPravoAdm && W.bPravoTiskar && W.bPravoTiskoveSestavy && W.bPravoCreateRequest &&
                W.bPravoPrekladyA && W.bPravoInformaceOModulu);
    EXPECT_GT(W.xxxuid, 0);
    EXPECT_EQ(W.xxxvuid, W.xxxuid);
    EXPECT_TRUE(W.ZpImBtnDebug->Visible());
    EXPECT_TRUE(W.ZpImBtnDebugWindow->Visible());
    EXPECT_TRUE(W.ZpImBtnInfo->Visible());
    // ExecSql returns the error text, so an empty string means success. The rows are deleted in
    // the server's database, and only the next NactiPrava picks up the change.
    ASSERT_EQ(ExecSql(DatabasePath, QStringLiteral("DELETE FROM user_rights")), QString());
    W.NactiPrava();
    EXPECT_FALSE(W.bPravoAdm || W.bPravoInformaceOModulu);
    EXPECT_FALSE(W.ZpImBtnDebug->Visible());
}

TEST_F(MainPropertiesServer, LogoRightsAndClock)
{
    TReplyModule A(W(), QStringLiteral("exA.so"), QStringLiteral("A"));
    W().CallFceCMDMain(&A.Rec, cs_cmdAppGetData, QStringLiteral("logoorko format:image/png barva:BW"), nullptr);
    // The logo arrives as a stream, unlike the program's fixed images, which come as a storage.
    ASSERT_EQ(A.Got, QStringList{QStringLiteral("data 324 stream")});
    QImage Bw;
    ASSERT_TRUE(Bw.loadFromData(A.Bytes, "PNG"));
    EXPECT_TRUE(Bw.allGray()) << "black and white";
    // In colour, and with every value given.
    A.Got.clear();
    // The quotes hold the logotyp value together, as it contains blanks and commas itself.
    W().CallFceCMDMain(&A.Rec, cs_cmdAppGetData,
                       QStringLiteral("LogoOrko orgunitid:1 \"logotyp:2015, zakladni, \" jazyk:en format:image/png "
                                      "barva:RGB"),
                       nullptr);
    ASSERT_EQ(A.Got, QStringList{QStringLiteral("data 324 stream")});
    QImage Rgb;
    ASSERT_TRUE(Rgb.loadFromData(A.Bytes, "PNG"));
    EXPECT_FALSE(Rgb.allGray());
    // The default format is one the demo server does not keep: the frame is told there is none.
    A.Got.clear();
    W().CallFceCMDMain(&A.Rec, cs_cmdAppGetData, QStringLiteral("LogoOrko"), nullptr);
    EXPECT_EQ(A.Got, QStringList{QStringLiteral("data 324 none")});

    // Run after the logo requests, because it leaves the demo user without any rights.
    CheckRights(W(), Server->DatabasePath());

    // A wrapped tick count reads the server's time again.
    ASSERT_TRUE(W().ResetStartTick());
    const TDateTime Server1 = W().StartDateTime;
    // TDateTime counts in days, so 1.0 / 24 is one hour of tolerance.
    EXPECT_LT(std::abs(Server1 - Now()), 1.0 / 24) << "the server's local time";
    // As if the counter stood just below its wrap when the time was read.
    W().StartDateTime = EncodeDate(2000, 1, 1);
    // The highest 32-bit value: the current tick is lower, which NowSys has to take as a wrapped
    // counter.
    W().StartTick = 0xFFFFFFFFu;
    const TDateTime After = W().NowSys();
    // One second of slack, as NowSys drops the milliseconds.
    EXPECT_GE(After, Server1 - 1.0 / 86400);
    EXPECT_LT(After - Server1, 1.0 / 24) << "the fresh server time, not a time counted from the old base";
    EXPECT_NE(W().StartTick, 0xFFFFFFFFu);
}

TEST_F(MainPropertiesServer, ModuleServerVersionAndShellParameters)
{
    // The version row alone is not all that is set up: the demo user also gets a grant for the
    // module. Both are in place before the command asks.
    ASSERT_EQ(ExecSql(Server->DatabasePath(),
                      QStringLiteral("INSERT INTO module_versions (name, version, hash, note) VALUES ('exVer.so', "
                                     "'3.2.1', 'h', 'jen pro testy'); INSERT INTO module_grants (name, user_id) "
                                     "SELECT 'exVer.so', id FROM users WHERE login = 'demo'")),
              QString());
    TReplyModule A(W(), QStringLiteral("exVer.so"), QStringLiteral("Verze"));
    W().CallFceCMDMain(&A.Rec, cs_cmdModDBVer, QString(), nullptr);
    // The version comes from the server's table, not the 7.1.0 the frame carries.
    EXPECT_EQ(A.Got, QStringList{QStringLiteral("204 3.2.1")});

    // The shell's parameters name the remote-desktop servers.
    TdmZpFrame *dm = new TdmZpFrame();
    ASSERT_TRUE(FastQueryOpen(dm, QStringLiteral("Zephro_Nastaveni"), qaView, {}, QString(), cFetchAll, false));
    QStringList Rows;
    for (; !dm->smResultSet->Eof(); dm->smResultSet->Next())
        Rows << GetStrField(dm, QStringLiteral("typ"), QString()) + u'=' +
                    GetStrField(dm, QStringLiteral("parametr"), QString());
    DMCloseFreeAndNil(dm);
    // Exactly one row, whose single value lists both servers with a blank between them.
    EXPECT_EQ(Rows, QStringList{QStringLiteral("REMOTESERVER=ts-demo-01 ts-demo-02")});
}

// ---------------------------------------------------------------------------------------------
// Documents against the package's own server end

class MainPropertiesDocuments : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Dm.RecreateClientWire();
        ClientIsLogged = false;
        TRudeIONativeClientWire *Wire = Dm.ClientWire();
        Wire->SetFUseSSL(false);
        Wire->SetCompression(acNoCompression);
        Wire->SetUserName("uzivatel");
        Wire->SetAddress(QStringLiteral("127.0.0.1"));
        Wire->SetPort(Server.Port());
        Wire->SetActive(true);
        ASSERT_TRUE(PumpUntil([] { return ClientIsLogged; }));
        // The client may know of its login before the server end has noted the user, and the test
        // later sends an answer to LastUser.
        ASSERT_TRUE(PumpUntil([&] { return Server.LastUser() != nullptr; }));
        TamsoDBConnect = true;
    }
    void TearDown() override { S.Window->ListModule.clear(); }
    // What the server heard of kind Token: "<id> <text>".
    QStringList Heard(std::int32_t Token, int Count)
    {
        QStringList R;
        PumpUntil([&] {
            // Each round reads the whole record again, so without clearing the entries would
            // repeat.
            R.clear();
            for (const realserver::THeard &H : Server.Wire.WaitHeard(0, 0))
                if (H.Token == Token && H.First >= 1021 && H.First <= 1024)
                    R << QString::number(H.First) + u' ' + FromAnsi(H.Second);
            // More than Count also ends the wait, so a surplus message appears in the result.
            return R.size() >= Count;
        });
        return R;
    }

    TLoginGuard Guard;
    TMsgBoxResponder Boxes;
    realserver::TRealServer Server;
    TdmZephro Dm{nullptr};
    TMainWindowScope S;
};

TEST_F(MainPropertiesDocuments, CommandsReachTheServerAndALoadReachesEveryFrame)
{
    TReplyModule A(*S.Window, QStringLiteral("exA.so"), QStringLiteral("A"));
    TReplyModule B(*S.Window, QStringLiteral("exB.so"), QStringLiteral("B"));
    S.Window->CallFceCMDMain(&A.Rec, cs_cmdDocLoad, QStringLiteral("doc:15 verze:2"), nullptr);
    S.Window->CallFceCMDMain(&A.Rec, cs_cmdDocSave, QStringLiteral("doc:15 název:Žádost"), nullptr);
    S.Window->CallFceCMDMain(&A.Rec, cs_cmdDocExist, QStringLiteral("doc:15"), nullptr);
    EXPECT_EQ(Heard(ATCodedMessage, 3),
              QStringList({QStringLiteral("1021 doc:15 verze:2"), QStringLiteral("1022 doc:15 název:Žádost"),
                           QStringLiteral("1024 doc:15")}));
    TMemoryStream Data;
    Data.WriteBuffer("obsah", 5);
    S.Window->CallFceCMDMain(&A.Rec, cs_cmdDocSaveData, QString(), &Data);
    // Saving data uses the same id 1022 as saving by text; the two differ only in the kind of
    // message.
    EXPECT_EQ(Heard(ATCodedStream, 1), QStringList{QStringLiteral("1022 obsah")});

    // The server's answer to a load: every module's frame gets it.
    TMemoryStream Answer;
    Answer.WriteBuffer("dokument", 8);
    Server.Wire.SendCodedStream(Server.LastUser(), 1021, &Answer);
    // Waits for both frames, as B gets the document although only A asked for one.
    ASSERT_TRUE(PumpUntil([&] { return !A.Got.isEmpty() && !B.Got.isEmpty(); }));
    EXPECT_EQ(A.Got, QStringList{QStringLiteral("data 310 stream")});
    EXPECT_EQ(B.Got, QStringList{QStringLiteral("data 310 stream")});
    EXPECT_EQ(B.Bytes, QByteArray("dokument"));

    // Nothing goes while the wire is lost.
    ClientIsDisconnect = true;
    S.Window->CallFceCMDMain(&A.Rec, cs_cmdDocExist, QStringLiteral("doc:16"), nullptr);
    ClientIsDisconnect = false;
    // Sent as a marker: once doc:17 is heard as the fourth message, after the three from the
    // start, doc:16 was dropped and is not just late.
    S.Window->CallFceCMDMain(&A.Rec, cs_cmdDocExist, QStringLiteral("doc:17"), nullptr);
    const QStringList After = Heard(ATCodedMessage, 4);
    ASSERT_EQ(After.size(), 4);
    EXPECT_EQ(After.last(), QStringLiteral("1024 doc:17"));
}

} // namespace
