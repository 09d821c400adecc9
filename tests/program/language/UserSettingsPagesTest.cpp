// The user's settings pages: the general page against the main window, the backup file's form,
// and, against zephro-server, backup, clearing and restore of the stored settings and the consent
// to automatic login.
#include "program/mainwindow/MainWindowTestSupport.h"
#include "program/mainwindow/MainWireLogin.h"
#include "program/printing/fraCert.h"

#include "fixtures/FileSizeLimit.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/SqliteTestDb.h"
#include "program/startup/LoginTestSupport.h"
#include "program/startup/SessionServerFixture.h"

#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpComboBox.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpRadioButton.h"
#include "package/lists/ZpTreeView.h"
#include "program/language/Lng.h"
#include "program/language/UserBrowserFrame.h"
#include "program/language/dlgNewSetUp.h"
#include "program/language/UserSettingsAdminFrame.h"
#include "program/language/UserSettingsAutoLoginFrame.h"
#include "program/language/UserSettingsBackupFile.h"
#include "program/language/UserSettingsFrame.h"
#include "program/readers/fraComSettings.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"

#include "platform/CodePage.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The page's frame as the settings dialog gets it: by its translated name from the window.
template <class T>
std::unique_ptr<T> MakePage(TFormMainZephro &W, const char *Name)
{
    // The caller owns the page through the pointer although the window is its Owner, so the page
    // has to be destroyed before the window. The tests get this by declaring it after the window's
    // scope. A frame of another class is deleted here and the result is null.
    TZpFrame *Frame = nullptr;
    W.ConfigFrameCreate(TrA(QString::fromUtf8(Name)), Frame);
    auto *Page = dynamic_cast<T *>(Frame);
    if (!Page)
        delete Frame;
    return std::unique_ptr<T>(Page);
}

// A file that cannot be opened gives an empty array, the same as an empty file, so the tests
// compare the content with something that is not empty.
QByteArray ReadWholeFile(const QString &Name)
{
    QFile F(Name);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// Opening for writing cuts an existing file to nothing first, so one name can be used for several
// contents in turn; a short write counts as a failure.
bool WriteAll(const QString &Name, const QByteArray &Data)
{
    QFile F(Name);
    return F.open(QIODevice::WriteOnly) && F.write(Data) == Data.size();
}

// ---------------------------------------------------------------------------------------------
// The pages the window makes

TEST(UserSettingsPages, TheWindowMakesItsSettingsPages)
{
    TMainWindowScope S;
    EXPECT_NE(MakePage<TZpFrameUserSettings>(*S.Window, "uživatelské nastavení"), nullptr);
    EXPECT_NE(MakePage<TZpFrameUserSettings2>(*S.Window, "administrace uživatelského nastavení"), nullptr);
    EXPECT_NE(MakePage<TZpFrameUserSettingsAutoLogin>(*S.Window, "automatické přihlášení"), nullptr);
    EXPECT_NE(MakePage<TZpFrameUserInternetExplorer>(*S.Window, "webový prohlížeč"), nullptr);
    auto General = MakePage<TZpFrameUserSettings>(*S.Window, "uživatelské nastavení");
    ASSERT_NE(General, nullptr);
    EXPECT_EQ(General->Owner(), S.Window.get());
    // The set holds the refresh button alone, so the settings dialog is asked for no other state
    // button on this page.
    EXPECT_EQ(General->StateButton(), TSetOfExStateButton{esbRefresh});
    TZpFrame *Readers = nullptr;
    S.Window->ConfigFrameCreate(TrA(QStringLiteral("čtečky průkazů a čárového kódu")), Readers);
    ASSERT_NE(dynamic_cast<TZpFrameComSettings *>(Readers), nullptr);
    EXPECT_EQ(Readers->Owner(), S.Window.get());
    EXPECT_EQ(Readers->StateButton(), TSetOfExStateButton{esbRefresh});
    // The certificate page is signing's own.
    TZpFrame *Cert = nullptr;
    S.Window->ConfigFrameCreate(TrA(QStringLiteral("nastavení certifikátu")), Cert);
    // Taken over before the check, so the page is freed whether or not it has the expected class.
    std::unique_ptr<TZpFrame> FreeCert(Cert);
    EXPECT_NE(dynamic_cast<TZpFrameCert *>(Cert), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The general page

struct TAppHints
{
    // The hint times and the lock time belong to the whole process. They are read when the object
    // is made and put back by its destructor, also when an ASSERT leaves the test early. It is
    // declared before the window's scope, so the values return after the window is gone.
    int Show = GuiApplication()->HintPause(), Hide = GuiApplication()->HintHidePause(), Lock = LockMin;
    ~TAppHints()
    {
        GuiApplication()->SetHintPause(Show);
        GuiApplication()->SetHintHidePause(Hide);
        LockMin = Lock;
    }
};

TEST(UserSettingsGeneral, TimesOutsideTheListsShowTheDefaultItemOrNothing)
{
    TAppHints Keep;
    TMainWindowScope S;
    const struct
    {
        // The first three are set before the page is made, the texts are what the boxes must then
        // show, and the last three are the values after a save. The hint times are in
        // milliseconds, the lock time in minutes.
        int Hide, Show, Lock;
        const char *HideText, *ShowText, *LockText;
        int SavedHide, SavedShow, SavedLock;
    } Cases[] = {
        // A hide time not in the list shows "5 sec" and saves 5000; a lock time not in the list
        // selects nothing and stays.
        {7000, 250, 45, "5 sec", "1/4 sec", "", 5000, 250, 45},
        {600000, 3, 240, "10 min", "1/4 sec", "4 hod", 600000, 250, 240},
        {1000, 0, 60, "1 sec", "ihned", "1 hod", 1000, 0, 60},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Hide);
        GuiApplication()->SetHintHidePause(C.Hide);
        GuiApplication()->SetHintPause(C.Show);
        LockMin = C.Lock;
        auto Page = MakePage<TZpFrameUserSettings>(*S.Window, "uživatelské nastavení");
        ASSERT_NE(Page, nullptr);
        Page->DBRefresh();
        EXPECT_EQ(Page->ZpComboBoxHintHidePause->Text(), QString::fromUtf8(C.HideText));
        // A show time of 3 is not in the list either: the box falls back to "1/4 sec" and the save
        // below turns 3 into 250, while 0 is a proper item, "ihned", and stays 0.
        EXPECT_EQ(Page->ZpComboBoxHintShowPause->Text(), QString::fromUtf8(C.ShowText));
        EXPECT_EQ(Page->ZpComboBoxLockMin->Text(), QString::fromUtf8(C.LockText));
        // Falling back to a default item must not count as a change by the user, or the page would
        // ask about saving as soon as it was opened.
        bool CanClose = true;
        Page->CanClose(CanClose);
        EXPECT_TRUE(CanClose) << "nothing changed after the load";
        // Saving writes what the boxes show even though nothing was changed, so 7000 becomes 5000.
        // The lock box with no selection is the exception: it has no value to give and 45 is kept.
        Page->DBSave();
        EXPECT_EQ(GuiApplication()->HintHidePause(), C.SavedHide);
        EXPECT_EQ(GuiApplication()->HintPause(), C.SavedShow);
        EXPECT_EQ(LockMin, C.SavedLock);
    }
}

TEST(UserSettingsGeneral, LoadsSavesAndShowsThePanelsAtOnce)
{
    TAppHints Keep;
    TMainWindowScope S;
    TFormMainZephro &W = *S.Window;
    // The flags and keys are given mixed values, so a box tied to the wrong one would show up.
    // PanelHintVisible is left unwritten on purpose of the first check below, which expects its
    // default.
    W.bDayTip = false;
    W.bMultiOpen = true;
    W.bAutoRepairSize = false;
    W.ZephroIni->Write(QStringLiteral("PanelStartVisible"), true);
    W.ZephroIni->Write(QStringLiteral("ZeptatSePriUkonceni"), false);
    LockMin = 120;
    W.ZpHintPanel->SetVisible(true);
    auto Page = MakePage<TZpFrameUserSettings>(W, "uživatelské nastavení");
    ASSERT_NE(Page, nullptr);
    Page->DBRefresh();
    EXPECT_TRUE(Page->CheckBoxPanelHint->Checked()) << "the key's default";
    EXPECT_TRUE(Page->CheckBoxISButton->Checked());
    EXPECT_TRUE(Page->CheckBoxToolBar->Checked());
    EXPECT_FALSE(Page->ZpCheckBoxDayTip->Checked());
    EXPECT_TRUE(Page->ZpCheckBoxMultiOpen->Checked());
    EXPECT_FALSE(Page->ZpCheckBoxRepairSize->Checked());
    EXPECT_FALSE(Page->ZpCheckBoxZeptatSeUkonceni->Checked());
    EXPECT_EQ(Page->ZpComboBoxLockMin->Text(), QStringLiteral("2 hod"));
    EXPECT_FALSE(Page->ZpCheckBoxLock->Visible());

    // Only the hint panel's box: the page holds a change, and saving hides the panel at once.
    Page->CheckBoxPanelHint->SetCheckedPlain(false);
    bool CanClose = true;
    Page->CanClose(CanClose);
    EXPECT_FALSE(CanClose);
    Page->ZpCheckBoxDayTip->SetCheckedPlain(true);
    // Item 4 is "4 hod", which the save turns into 240 minutes.
    Page->ZpComboBoxLockMin->SetItemIndexPrg(4);
    Page->DBSave();
    EXPECT_FALSE(W.ZpHintPanel->Visible());
    // The default passed to Read is the opposite of the expected value, here and in the next line,
    // so a key that was never written fails the check.
    EXPECT_FALSE(W.ZephroIni->Read(QStringLiteral("PanelHintVisible"), true));
    EXPECT_TRUE(W.ZephroIni->Read(QStringLiteral("PanelStartVisible"), false));
    EXPECT_TRUE(W.bDayTip);
    EXPECT_EQ(LockMin, 240);
    EXPECT_EQ(W.EventCountDown, 240) << "the count-down starts again";
    // CanClose only has to clear the variable when the page objects, so it is set to true again
    // before the second question.
    CanClose = true;
    Page->CanClose(CanClose);
    EXPECT_TRUE(CanClose) << "saved";
    Page->CheckBoxPanelHint->SetCheckedPlain(true);
    Page->DBSave();
    EXPECT_TRUE(W.ZpHintPanel->Visible());

    // The module-menu button follows its box at once, and the tabs take its place at the row's
    // left end; the menu it held open goes with it.
    EXPECT_TRUE(W.ZpImBtnIS->Visible());
    // The tabs begin where the button ends, so their left edge equals the button's width while it
    // is shown and 0 once it is hidden.
    EXPECT_EQ(W.CoolTabsDoc->Left(), W.ZpImBtnIS->Width());
    // The button is put down before its click handler is called, as a real click would leave it,
    // and the handler then opens the module menu in PanelLeft. Hiding the button later must close
    // that panel too, as nothing would be left to close it with.
    W.ZpImBtnIS->SetDown(true);
    W.ZpImBtnISClick(W.ZpImBtnIS);
    ASSERT_TRUE(W.PanelLeft->Visible());
    Page->CheckBoxISButton->SetCheckedPlain(false);
    Page->DBSave();
    EXPECT_FALSE(W.ZephroIni->Read(QStringLiteral("PanelStartVisible"), true));
    EXPECT_FALSE(W.ZpImBtnIS->Visible());
    EXPECT_EQ(W.CoolTabsDoc->Left(), 0);
    EXPECT_FALSE(W.PanelLeft->Visible());
    EXPECT_FALSE(W.ZpImBtnIS->Down());
    Page->CheckBoxISButton->SetCheckedPlain(true);
    Page->DBSave();
    EXPECT_TRUE(W.ZpImBtnIS->Visible());
    EXPECT_EQ(W.CoolTabsDoc->Left(), W.ZpImBtnIS->Width());
}

TEST(UserSettingsGeneral, UseInTheSettingsDialogShowsTheHintPanelAtOnce)
{
    TMainWindowScope S;
    TFormMainZephro &W = *S.Window;
    W.ZpHintPanel->SetVisible(true);
    // The program's table and an active module with a table of its own: the page is the
    // program's, inside the dialog's dock.
    W.LngZephro = std::make_unique<TLng>();
    W.LngZephro->SetLibName(QStringLiteral("Zephro"));
    // The module lives on the stack while the window's module list refers to it. Forget is
    // declared after it and therefore runs first, emptying the list before the module is
    // destroyed.
    TCountingModule Module(W, QStringLiteral("exA.so"));
    Module.Rec.Lng = std::make_unique<TLng>();
    Module.Rec.Lng->SetLibName(QStringLiteral("exA.so"));
    struct TForget
    {
        TFormMainZephro &W;
        ~TForget() { W.ListModule.clear(); }
    } Forget{W};
    // The dialog is put together by hand: AfterConstruction follows the constructor, SetPage names
    // the page to open, and Ini comes last because it builds the tree and opens that page.
    auto *D = new TDialogNewSetUp(nullptr, W);
    D->AfterConstruction();
    D->SetPage = TrA(QStringLiteral("uživatelské nastavení"));
    D->Ini();
    struct TFree
    {
        TDialogNewSetUp *D;
        // The counterpart of the steps above, in the reverse direction: hide, BeforeDestruction,
        // delete. Free is the last guard declared, so the dialog goes before the module list is
        // emptied and before the window.
        ~TFree()
        {
            D->Hide();
            D->BeforeDestruction();
            delete D;
        }
    } Free{D};
    // The page is reached through the data of the selected tree node; the dialog selects the node
    // that SetPage named, and with no selection the pointer is null and the test stops.
    TSetUpNode *Node = D->ZpTreeView->Selected() ? TDialogNewSetUp::NodeData(D->ZpTreeView->Selected()) : nullptr;
    ASSERT_NE(Node, nullptr);
    auto *Page = dynamic_cast<TZpFrameUserSettings *>(Node->FZpFrame);
    ASSERT_NE(Page, nullptr) << "the dialog made and loaded the general page";
    EXPECT_TRUE(Page->CheckBoxPanelHint->Checked());
    Page->CheckBoxPanelHint->SetCheckedPlain(false);
    D->ZpImBtnUsePress(D->ZpImBtnUse);
    EXPECT_FALSE(W.ZpHintPanel->Visible()) << "before the dialog closes";
    // The same pointer as before, so the button saved the page in place and did not close it or
    // make a new one.
    EXPECT_EQ(Node->FZpFrame, Page) << "the page stays open";
    bool CanClose = true;
    Page->CanClose(CanClose);
    EXPECT_TRUE(CanClose);
}

TEST(UserSettingsBrowser, TheChoiceIsTheWindowsFlagAndItsKey)
{
    TMainWindowScope S;
    TFormMainZephro &W = *S.Window;
    // Both starting values are tried and the choice is turned round in each pass, so a page that
    // always shows or saves the same button would fail one of them.
    for (const bool Internal : {false, true}) {
        W.bInternalWebBrowser = Internal;
        auto Page = MakePage<TZpFrameUserInternetExplorer>(W, "webový prohlížeč");
        ASSERT_NE(Page, nullptr);
        Page->DBRefresh();
        EXPECT_EQ(Page->ZpRadioButtonWebBrowserInternal->Checked(), Internal);
        EXPECT_EQ(Page->ZpRadioButtonWebBrowserExternal->Checked(), !Internal);
        // The other one.
        (Internal ? Page->ZpRadioButtonWebBrowserExternal : Page->ZpRadioButtonWebBrowserInternal)->SetCheckedPlain(true);
        Page->DBSave();
        EXPECT_EQ(W.bInternalWebBrowser, !Internal);
        // The old value is passed as the default, so the check passes only if the new one was
        // really written under the key.
        EXPECT_EQ(W.ZephroIni->Read(QStringLiteral("InternalWebBrowser"), Internal), !Internal);
    }
}

// ---------------------------------------------------------------------------------------------
// The backup file

TEST(UserSettingsBackupFile, EntriesAreNamedByTheWholeAddress)
{
    // The section line of a stored record names the module alone. In the backup it becomes module,
    // computer and parameter joined by "|", and the same text inside a value must stay as it is.
    EXPECT_EQ(UserSettingsBackupEntry(QStringLiteral("[Zephro]\r\na=[Zephro]\r\n"), QStringLiteral("Zephro"),
                                      QStringLiteral("PC"), QStringLiteral("p")),
              QStringLiteral("[Zephro|PC|p]\r\na=[Zephro]\r\n"))
        << "the first occurrence only";
    // The section is searched for exactly as the module is written, so with another case nothing
    // is replaced and the text comes back unchanged.
    EXPECT_EQ(UserSettingsBackupEntry(QStringLiteral("[zephro]\r\n"), QStringLiteral("Zephro"), QString(), QString()),
              QStringLiteral("[zephro]\r\n"))
        << "case matters";
}

TEST(UserSettingsBackupFile, SectionNamesGiveModuleComputerAndParameter)
{
    const QStringList Lines = {
        QStringLiteral("[Zephro||]"), QStringLiteral("Jmeno=Žluť"), QString(),       QStringLiteral("[exA|PC1|grid|2]"),
        QStringLiteral(" a = 1 "),    QStringLiteral("[jenparametr]"),             QStringLiteral("x=1"),
        QStringLiteral("[exB|PC2]"),  QStringLiteral("; poznámka"),                 QStringLiteral("[prazdna|pc|p]"),
    };
    // One part is the parameter alone; with two, the first is the module and the second the
    // parameter; from three on, the second is the computer and the rest stays together, so
    // "exA|PC1|grid|2" gives the parameter "grid|2".
    const auto Records = UserSettingsBackupRecords(Lines);
    ASSERT_EQ(Records.size(), 5U);
    const struct
    {
        const char *Modul, *Pocitac, *Parametr, *Text;
    } Expected[] = {
        {"Zephro", "", "", "[Zephro]\r\nJmeno=Žluť\r\n"},
        {"exA", "PC1", "grid|2", "[exA]\r\na = 1\r\n"},
        {"", "", "jenparametr", "[]\r\nx=1\r\n"},
        {"exB", "", "PC2", "[exB]\r\n"},
        {"prazdna", "pc", "p", "[prazdna]\r\n"},
    };
    // The text of a record gets back a section line with the module alone. Its lines are trimmed,
    // so " a = 1 " becomes "a = 1"; blank lines and the line starting with ";" are dropped. A
    // section without keys still makes a record.
    for (std::size_t i = 0; i < Records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Records[i].Modul, QString::fromUtf8(Expected[i].Modul));
        EXPECT_EQ(Records[i].Pocitac, QString::fromUtf8(Expected[i].Pocitac));
        EXPECT_EQ(Records[i].Parametr, QString::fromUtf8(Expected[i].Parametr));
        EXPECT_EQ(Records[i].Text, QString::fromUtf8(Expected[i].Text));
    }
}

TEST(UserSettingsBackupFile, WrittenWithAByteOrderMarkAndReadInEitherForm)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Name = Dir.filePath(QStringLiteral("zaloha.ini"));
    QString Error;
    ASSERT_TRUE(WriteUserSettingsBackup(Name, {QStringLiteral("[Zephro||]\r\nJmeno=Žluťoučký kůň\r\n")}, Error));
    const QByteArray Data = ReadWholeFile(Name);
    EXPECT_TRUE(Data.startsWith("\xEF\xBB\xBF[Zephro||]\r\nJmeno=")) << Data.toStdString();
    // The entry brings its own line end and the writer adds one more, so a blank line stands after
    // it.
    EXPECT_TRUE(Data.endsWith("\r\n\r\n"));

    // The third, empty line is that blank line; the reader hands it on and leaves it to the record
    // parser to skip.
    const QStringList Expected = {QStringLiteral("[Zephro||]"), QStringLiteral("Jmeno=Žluťoučký kůň"), QString()};
    const struct
    {
        const char *Form;
        QByteArray Bytes;
    } Forms[] = {
        {"UTF-8 with a mark", Data},
        {"UTF-8", Data.mid(3)},
        {"ANSI", ToAnsi(QStringLiteral("[Zephro||]\r\nJmeno=Žluťoučký kůň\r\n\r\n"))},
    };
    for (const auto &F : Forms) {
        SCOPED_TRACE(F.Form);
        ASSERT_TRUE(WriteAll(Name, F.Bytes));
        QStringList Lines;
        ASSERT_TRUE(ReadUserSettingsBackup(Name, Lines, Error)) << Error.toStdString();
        EXPECT_EQ(Lines, Expected);
    }

    // A folder that is not there: an error, no file.
    const QString Missing = Dir.filePath(QStringLiteral("chybí/zaloha.ini"));
    EXPECT_FALSE(WriteUserSettingsBackup(Missing, {QStringLiteral("[a||]")}, Error));
    EXPECT_FALSE(Error.isEmpty());
    EXPECT_FALSE(QFile::exists(Missing));
    QStringList Lines;
    // Reading fails as well when the file is not there, so the caller can tell a missing backup
    // from one that holds no lines.
    EXPECT_FALSE(ReadUserSettingsBackup(Missing, Lines, Error));
}

// A backup the disk cannot hold (a file-size limit stands in for the full disk) is an error with
// the system's reason; the backup that was there stays whole.
TEST(UserSettingsBackupFile, ADiskTooFullKeepsTheOldBackup)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Name = Dir.filePath(QStringLiteral("zaloha.ini"));
    QString Error;
    ASSERT_TRUE(WriteUserSettingsBackup(Name, {QStringLiteral("[Zephro||]\r\nLockMin=60\r\n")}, Error));
    const QByteArray Old = ReadWholeFile(Name);
    // Over 3000 characters against a limit of 1000 bytes, so the write is bound to fail part of
    // the way.
    const QString Big = QStringLiteral("[exDemoGrid||*]\r\nGridSeznam=") + QString(3000, u'x') + QStringLiteral("\r\n");
    bool Ok = true;
    {
        // The limit holds only within this block; the checks after it run without one.
        TFileSizeLimit Limit(1000);
        Ok = WriteUserSettingsBackup(Name, {Big}, Error);
    }
    EXPECT_FALSE(Ok) << "a cut backup is no backup";
    EXPECT_FALSE(Error.isEmpty());
    EXPECT_EQ(ReadWholeFile(Name), Old);
    // The old file must be the only one in the folder, so a failed write may not leave a
    // half-written one beside it.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("zaloha.ini")});
}

// ---------------------------------------------------------------------------------------------
// Against zephro-server

class UserSettingsServer : public TSessionServerFixture
{
protected:
    // The deployment has to be set before the login, and the stores are given their addresses only
    // after it. The dialog responder comes last, so boxes from the start-up do not end up in the
    // lists the tests check.
    void SetUp() override
    {
        TSessionServerFixture::SetUp();
        if (HasFatalFailure())
            return;
        gSelectedDatabase.Deployment = &Deployment;
        ASSERT_TRUE(LogInMainWire(Dm, *Server, Server->Port())) << Server->Log().toStdString();
        ASSERT_TRUE(Dir.isValid());
        // The program's two stores as the started window has them.
        W().ZephroIni->SetParametr(QStringLiteral("*"));
        // The second store is bound to a computer name as well, while ZephroIni has none; the two
        // are therefore separate records of the same module.
        W().PocitacIni = std::make_unique<TIni>();
        W().PocitacIni->SetModul(QStringLiteral("Zephro"));
        W().PocitacIni->SetPocitac(QStringLiteral("PC-TEST"));
        W().PocitacIni->SetParametr(QStringLiteral("*"));
        // The file dialogs answer with the test's file; the boxes are recorded.
        SetDialogResponder([this](const QString &Kind, const QString &Text, QString &Value) {
            // A test cancels a file dialog by leaving FileAnswer empty. The kind is noted in
            // either case, so a test can tell which dialog was opened; other kinds are message
            // boxes, whose text is kept and which are answered with OK.
            if (Kind == u"open" || Kind == u"save") {
                FileKinds << Kind;
                if (FileAnswer.isEmpty())
                    return int(mrCancel);
                Value = FileAnswer;
                return int(mrOk);
            }
            Boxes << Text;
            return int(mrOk);
        });
    }
    void TearDown() override
    {
        // The responder holds a pointer to this fixture and would outlive it, so it is taken away
        // first.
        SetDialogResponder(nullptr);
        Scope.Window.reset();
        gSelectedDatabase.Deployment = nullptr;
    }
    TFormMainZephro &W() { return *Scope.Window; }
    QString Db() const { return Server->DatabasePath(); }
    // A record of the user stored the way the program stores it.
    bool Store(const QString &Modul, const QString &Pocitac, const QString &Parametr, const QString &Key,
               const QString &Value)
    {
        // Uses a store of its own and saves it at once, so the record is on the server while the
        // settings the window holds in memory stay as they were.
        TIni Ini;
        Ini.SetModul(Modul);
        Ini.SetPocitac(Pocitac);
        Ini.SetParametr(Parametr);
        Ini.Write(Key, Value);
        return Ini.IniSave();
    }
    qint64 Records() { return QueryInt(Db(), QStringLiteral("SELECT count(*) FROM user_settings")); }
    // The record's text and hash, "|" between them.
    std::optional<QString> Text(const QString &Modul, const QString &Pocitac = QString())
    {
        // No such record gives an empty optional. A text ending in "|" means that the hash is
        // empty, which is how the tests tell a restored record from one saved by the program.
        return QueryValue(Db(), QStringLiteral("SELECT text || '|' || hash FROM user_settings WHERE module = '%1' AND "
                                               "computer = '%2'")
                                    .arg(Modul, Pocitac));
    }

    TLoginGuard Guard;
    TMsgBoxResponder Parts;
    TdmZephro Dm{nullptr};
    TMainWindowScope Scope;
    QTemporaryDir Dir;
    QString FileAnswer;
    QStringList FileKinds, Boxes;
};

TEST_F(UserSettingsServer, BackupClearAndRestoreRecreateTheRecords)
{
    // These two values are only in memory so far; finding them in the file later proves that the
    // backup saved the program's settings first.
    W().ZephroIni->Write(QStringLiteral("Jmeno"), QStringLiteral("Žluťoučký kůň"));
    // A value with percent signs, which must come through the file and back unchanged.
    W().ZephroIni->Write(QStringLiteral("Sleva"), QStringLiteral("100%(x)s"));
    ASSERT_TRUE(Store(QStringLiteral("exDemoGrid"), QStringLiteral("PC1"), QStringLiteral("grid"), QStringLiteral("Sirka"),
                      QStringLiteral("120")));
    auto Page = MakePage<TZpFrameUserSettings2>(W(), "administrace uživatelského nastavení");
    ASSERT_NE(Page, nullptr);

    // Backup: the program's settings go to the server first, then every record to the file.
    FileAnswer = Dir.filePath(QStringLiteral("zaloha.ini"));
    Page->BackupSettings();
    EXPECT_EQ(FileKinds, QStringList{QStringLiteral("save")});
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'\n').toStdString();
    const QByteArray Data = ReadWholeFile(FileAnswer);
    ASSERT_TRUE(Data.startsWith("\xEF\xBB\xBF")) << Data.toStdString();
    // Another reader of INI files takes the file as it is.
    QProcess Python;
    // The reader takes the byte order mark away through utf-8-sig and does not expand percent
    // signs, as interpolation is off. It puts key names in lower case, hence "jmeno" for a key
    // written as "Jmeno".
    Python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import configparser,sys\nc=configparser.ConfigParser(interpolation=None)\n"
                                 "c.read(sys.argv[1],encoding='utf-8-sig')\n"
                                 "print(';'.join(c.sections()))\nprint(c['Zephro||*']['jmeno'])\n"
                                 "print(c['Zephro||*']['sleva'])\nprint(c['exDemoGrid|PC1|grid']['sirka'])"),
                  FileAnswer});
    ASSERT_TRUE(Python.waitForFinished(60000));
    EXPECT_EQ(Python.exitCode(), 0) << Python.readAllStandardError().toStdString();
    const QStringList Read = QString::fromUtf8(Python.readAllStandardOutput()).split(u'\n');
    ASSERT_GE(Read.size(), 4);
    const QStringList Sections = Read[0].split(u';');
    EXPECT_TRUE(Sections.contains(QStringLiteral("Zephro||*"))) << Read[0].toStdString();
    EXPECT_TRUE(Sections.contains(QStringLiteral("exDemoGrid|PC1|grid")));
    EXPECT_EQ(Sections.size(), Records()) << "one section a record";
    EXPECT_EQ(Read.mid(1, 3), (QStringList{QStringLiteral("Žluťoučký kůň"), QStringLiteral("100%(x)s"), QStringLiteral("120")}));
    // The count is kept before the records are cleared; the restore has to arrive at the same
    // number.
    const qint64 Stored = Records();

    // Clearing removes every record, and the program's settings are the defaults again.
    Page->ClearSettings();
    EXPECT_EQ(Records(), 0);
    EXPECT_EQ(W().ZephroIni->Read(QStringLiteral("Jmeno"), QString()), QString());

    // The program's record exists again (Modify), the grid's does not (Create); the server
    // answers 0 for one section and fails for another: both are skipped and named.
    ASSERT_TRUE(Store(QStringLiteral("Zephro"), QString(), QStringLiteral("*"), QStringLiteral("Jmeno"), QStringLiteral("jiné")));
    // The replaced query looks up a record's id: 0 for module Nula, an error from the broken JSON
    // for Chyba, and otherwise the id found or -1 when there is none. Quotes are doubled because
    // the query is itself a text inside this statement.
    ASSERT_EQ(ExecSql(Db(), QStringLiteral("UPDATE named_queries SET sql = 'SELECT CASE COALESCE(:MODUL, '''') "
                                           "WHEN ''Nula'' THEN 0 WHEN ''Chyba'' THEN json(''{'') ELSE "
                                           "COALESCE((SELECT id FROM user_settings WHERE user_id = :XXXUID AND "
                                           "module = COALESCE(:MODUL, '''') AND computer = COALESCE(:POCITAC, '''') "
                                           "AND parameter = COALESCE(:PARAMETR, '''') AND library = ''''), -1) END' "
                                           "WHERE name = 'Zephro_User_ININEW' AND action = 80")),
              QString());
    // The two sections that must fail are added behind the real backup, so the good records are
    // restored from the same file.
    ASSERT_TRUE(WriteAll(FileAnswer, Data + "[Nula|pc|p]\r\na=1\r\n[Chyba|pc|p]\r\nb=2\r\n"));
    FileKinds.clear();
    Page->RestoreSettings();
    EXPECT_EQ(FileKinds, QStringList{QStringLiteral("open")});
    // Equal to the count before clearing: the two records came back and neither of the added
    // sections left one behind.
    EXPECT_EQ(Records(), Stored);
    const auto Zephro = Text(QStringLiteral("Zephro"));
    ASSERT_TRUE(Zephro);
    EXPECT_TRUE(Zephro->startsWith(QStringLiteral("[Zephro]\r\n"))) << Zephro->toStdString();
    EXPECT_TRUE(Zephro->contains(QStringLiteral("Jmeno=Žluťoučký kůň\r\n")));
    EXPECT_TRUE(Zephro->endsWith(u'|')) << "a restored record has no hash";
    // The address in the section line is gone again and only the module is left; the computer and
    // the parameter are back in their own columns.
    EXPECT_EQ(Text(QStringLiteral("exDemoGrid"), QStringLiteral("PC1")), QStringLiteral("[exDemoGrid]\r\nSirka=120\r\n|"));
    EXPECT_EQ(QueryValue(Db(), QStringLiteral("SELECT parameter FROM user_settings WHERE module = 'exDemoGrid'")),
              QStringLiteral("grid"));
    // The skipped sections are gathered in a single box and do not bring up one each.
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].contains(QStringLiteral("Nula|pc|p"))) << Boxes[0].toStdString();
    EXPECT_TRUE(Boxes[0].contains(QStringLiteral("Chyba|pc|p")));
    // The reload took the restored settings.
    EXPECT_EQ(W().ZephroIni->Read(QStringLiteral("Jmeno"), QString()), QStringLiteral("Žluťoučký kůň"));
    // The program's next save writes the record again, with its hash.
    Boxes.clear();
    W().SettingsSave();
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'\n').toStdString();
    // The hash is filled in once the program itself has saved the record.
    EXPECT_FALSE(Text(QStringLiteral("Zephro"))->endsWith(u'|'));
}

TEST_F(UserSettingsServer, CancelledOrUnreadableRestoreStillReloadsAndChangesNothing)
{
    ASSERT_TRUE(Store(QStringLiteral("Zephro"), QString(), QStringLiteral("*"), QStringLiteral("Jmeno"), QStringLiteral("uloženo")));
    auto Page = MakePage<TZpFrameUserSettings2>(W(), "administrace uživatelského nastavení");
    ASSERT_NE(Page, nullptr);
    W().ZephroIni->Write(QStringLiteral("Jmeno"), QStringLiteral("neuloženo"));
    // FileAnswer is still empty, so the file dialog is cancelled. The settings are loaded again
    // all the same, and the value that was only in memory gives way to the stored one.
    Page->RestoreSettings();
    EXPECT_EQ(W().ZephroIni->Read(QStringLiteral("Jmeno"), QString()), QStringLiteral("uloženo"));
    EXPECT_TRUE(Boxes.isEmpty());
    // Text and hash together, so the comparison below would also notice a record that was merely
    // written again with another hash.
    const auto Before = Text(QStringLiteral("Zephro"));

    const struct
    {
        const char *File;
        QByteArray Data;
        const char *Says;
    } Cases[] = {
        {"chybí.ini", QByteArray(), "nelze přečíst"},
        {"prazdny.ini", QByteArrayLiteral("jen text\r\nbez sekcí\r\n"), "neobsahuje žádné"},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.File);
        FileAnswer = Dir.filePath(QString::fromUtf8(C.File));
        // The case without data stands for a file that does not exist, so none is written; the
        // other file can be read but holds no section.
        if (!C.Data.isEmpty()) {
            ASSERT_TRUE(WriteAll(FileAnswer, C.Data));
        }
        Boxes.clear();
        Page->RestoreSettings();
        ASSERT_EQ(Boxes.size(), 1);
        EXPECT_TRUE(Boxes[0].contains(QString::fromUtf8(C.Says))) << Boxes[0].toStdString();
        // The file must be judged before the server is touched: the stored record is the same and
        // no other has joined it.
        EXPECT_EQ(Text(QStringLiteral("Zephro")), Before);
        EXPECT_EQ(Records(), 1);
    }

    // A backup into a folder that is not there: the cause, no file.
    FileAnswer = Dir.filePath(QStringLiteral("chybí/zaloha.ini"));
    Boxes.clear();
    // The target folder is missing, so the one box has to name the failed save, and no file may
    // appear.
    Page->BackupSettings();
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].contains(QStringLiteral("nepodařilo uložit"))) << Boxes[0].toStdString();
    EXPECT_FALSE(QFile::exists(FileAnswer));
}

TEST_F(UserSettingsServer, ConsentIsWrittenAtOnceAndShownWithItsDate)
{
    auto Page = MakePage<TZpFrameUserSettingsAutoLogin>(W(), "automatické přihlášení");
    ASSERT_NE(Page, nullptr);
    Page->DBRefresh();
    EXPECT_EQ(Page->ZpLabelAutoInfo->Caption(), QStringLiteral("Souhlas není nastaven"));
    // Calls the button's handler directly. DBSave is not called in this test, so the consent found
    // in the database was written by the press itself.
    Page->ZpImBtnAgree->OnPress(Page->ZpImBtnAgree);
    const auto Changed =
        QueryValue(Db(), QStringLiteral("SELECT changed FROM user_auto_logon WHERE auto = 1"));
    ASSERT_TRUE(Changed) << "on the server at once";
    EXPECT_EQ(Page->FAuto, 1);
    // The server's time as the client shows a date and time: the hour without a leading zero.
    const QDateTime At = QDateTime::fromString(*Changed, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(At.isValid()) << Changed->toStdString();
    // The hour has a single H in the format, so a stored 09:05:07 is shown as 9:05:07; the minutes
    // and seconds keep their zeros.
    EXPECT_EQ(Page->ZpLabelAutoInfo->Caption(),
              QStringLiteral("Souhlas byl nastaven: ") + At.toString(QStringLiteral("dd.MM.yyyy H:mm:ss")));
    // The consent is already on the server, so the page holds nothing that closing it could lose.
    bool CanClose = true;
    Page->CanClose(CanClose);
    EXPECT_TRUE(CanClose);
    Page->ZpImBtnRefuse->OnPress(Page->ZpImBtnRefuse);
    // Refusing leaves the row in place with 0 in it, and the label reads the same as when no
    // consent was ever given.
    EXPECT_EQ(QueryInt(Db(), QStringLiteral("SELECT auto FROM user_auto_logon")), 0);
    EXPECT_EQ(Page->ZpLabelAutoInfo->Caption(), QStringLiteral("Souhlas není nastaven"));
}

} // namespace
