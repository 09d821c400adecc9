/*
 * Offers three actions on the user's stored settings: clearing them, saving them to a file and
 * loading them from one. The constructor lays out a warning and a button for each and ties the
 * buttons to the methods. Backup turns the server's rows into text entries and hands them to the
 * file helpers; restore takes lines from those helpers, splits them into records and sends them to
 * the server one at a time. Clear and restore end with a reload, so that the running program
 * follows the changed records.
 */
#include "program/language/UserSettingsAdminFrame.h"

#include "program/language/UserSettingsBackupFile.h"
#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/SettingsStore.h"
#include "program/language/UserSettingsSection.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/visual/ZpPanel.h"
#include "platform/Dialogs.h"
#include "platform/IniFiles.h"

namespace {

// A query data module freed with the scope.
class TQueryScope
{
public:
    TQueryScope() : dm(new TdmZpFrame()) {}
    ~TQueryScope() { DMCloseFreeAndNil(dm); }
    // Copying is ruled out because two scopes with the same pointer would free the module twice.
    TQueryScope(const TQueryScope &) = delete;
    TQueryScope &operator=(const TQueryScope &) = delete;
    TdmZpFrame *dm;
};

// The warning above a button: its first sentence bold in red, then the rest.
QString Warning(const QString &First, const QString &Rest)
{
    // Both parts go into the HTML unescaped, which lets Rest carry tags such as <b>; plain text
    // with markup characters would have to be escaped by the caller.
    return QStringLiteral("<font color=\"#cc0000\"><b>") + First + QStringLiteral("</b></font><br>") + Rest;
}

// Names and values alternate. The pairs hold the record's address but not its text, so that the
// same array serves the existence query first and the write afterwards, once the text is added.
TVarArray RecordParams(const TUserSettingsRecord &R)
{
    return {Variant("XXXUID"), Variant(0),           Variant("POCITAC"), Variant(R.Pocitac),
            Variant("ID_LIBRARY"), Variant(QString()), Variant("MODUL"), Variant(R.Modul),
            Variant("PARAMETR"), Variant(R.Parametr)};
}

} // namespace

TZpFrameUserSettings2::TZpFrameUserSettings2(TComponent *AOwner, TFormMainZephro &Main) : TZpFrame(AOwner), FMain(Main)
{
    SetName(QStringLiteral("ZpFrameUserSettings2"));
    SetTranslateModul(trmZephro);
    SetStateButton(TSetOfExStateButton{esbRefresh});
    Padding()->SetMargins(8, 8, 12, 8);
    SetBounds(0, 0, 480, 400);
    // One panel: the warning over a full-width button.
    auto Section = [this](const QString &Name, const QString &Text, const QString &Button, int Image, TZpLabel *&Label,
                          TZpImBtn *&Btn) {
        return AddUserSettingsSection(this, Name, Text, Button, Image, 124, Label, Btn);
    };
    // Added bottom-up: each new top-aligned panel goes above the ones before it.
    ZpPanelBackup = Section(
        QStringLiteral("Backup"),
        Warning(QStringLiteral("Uložení uživatelského\r\nnastavení uloží všechna vaše nastavení ve všech modulech."),
                QStringLiteral("Jde především o nastavení tabulek, filtrů, třídění atd.. <b>Před uložením "
                               "uživatelského\r\nnastavení nejprve zavřete všechny otevřené moduly</b> a poté se sem "
                               "vraťte a\r\noperaci dokončete. Nelze vynutit uložení právě otevřených modulů.")),
        QStringLiteral("Zálohovat uživatelské nastavení do souboru..."), 162, ZpLabelBackup, ZpImBtnBackup);
    ZpPanelRestore = Section(
        QStringLiteral("Restore"),
        Warning(QStringLiteral("Obnovení uživatelského\r\nnastavení zruší všechna vaše nastavení ve všech modulech a "
                               "nahraje nastavení ze souboru."),
                QStringLiteral("Starší nastavení nemusí být Zephrem nebo moduly akceptováno.")),
        QStringLiteral("Obnovit uživatelské nastavení ze souboru..."), 39, ZpLabelRestore, ZpImBtnRestore);
    ZpPanelClear = Section(
        QStringLiteral("Clear"),
        Warning(QStringLiteral("Vymazání uživatelského\r\nnastavení zruší všechna vaše nastavení ve všech modulech."),
                QStringLiteral("Jde především o nastavení tabulek, filtrů, třídění atd.. <b>Před vymazáním "
                               "uživatelského\r\nnastavení nejprve zavřete všechny otevřené moduly</b> a poté se sem "
                               "vraťte a\r\noperaci dokončete.")),
        QStringLiteral("Vymazat aktuální uživatelské nastavení"), 93, ZpLabelClear, ZpImBtnClear);
    // Clear is created last and put at the very top, which gives the order clear, restore, backup
    // down the page.
    ZpPanelClear->SetTop(0);
    ZpImBtnClear->OnPress = [this](TObject *) { ClearSettings(); };
    ZpImBtnRestore->OnPress = [this](TObject *) { RestoreSettings(); };
    ZpImBtnBackup->OnPress = [this](TObject *) { BackupSettings(); };

    // The open dialog takes only an existing file, and the save dialog asks before replacing one.
    // Both are kept in members because the methods read the chosen name from them after Execute.
    OpenDialog = new TOpenDialog(this);
    OpenDialog->DefaultExt = QStringLiteral("*.ini");
    OpenDialog->Filter = QStringLiteral("Ini soubory|*.ini");
    OpenDialog->Options = TOpenOptions{ofHideReadOnly, ofEnableSizing, ofFileMustExist};
    SaveDialog = new TSaveDialog(this);
    SaveDialog->DefaultExt = QStringLiteral("*.ini");
    SaveDialog->Filter = QStringLiteral("Ini soubory|*.ini");
    SaveDialog->Options = TOpenOptions{ofHideReadOnly, ofEnableSizing, ofOverwritePrompt};
}

// Meant for the moment after the server's records may have changed, when the copies in memory can
// be out of date. The program's own settings are loaded first, then the module command runs.
void TZpFrameUserSettings2::ReloadSettings()
{
    FMain.SettingsLoad(true);
    FMain.cmdAppSettingsLoad(QString(), nullptr);
}

// The server's records are deleted first, and the two INI copies in memory are emptied only if
// that did not return -999, the failure result; a store that does not exist is skipped. The reload
// runs in both cases.
void TZpFrameUserSettings2::ClearSettings()
{
    if (FastQueryExec(QStringLiteral("Zephro_User_ININEW2"), qaDelete, {Variant("XXXUID"), Variant(0)}) != -999) {
        // A record that is gone leaves the program's copies as they were; emptied, the reload
        // gives the defaults instead of writing the old values back at the next save.
        for (TIni *Ini : {FMain.ZephroIni.get(), FMain.PocitacIni.get()})
            if (Ini)
                Ini->FIniFile->Clear();
    }
    ReloadSettings();
}

// The backup is made from the server's rows, so settings still held in memory are saved first;
// otherwise the file would hold older values. Cancelling the dialog writes no file, but that save
// has already happened.
void TZpFrameUserSettings2::BackupSettings()
{
    {
        // The inner block ends this object's life before the dialog opens; a second one covers the
        // query and the writing of the file.
        TBusy Busy;
        FMain.cmdAppSettingsSave(QString(), nullptr);
    }
    if (!SaveDialog->Execute())
        return;
    TBusy Busy;
    TQueryScope Q;
    // A failed read was reported by the query client; no file is written then.
    if (!FastQueryOpen(Q.dm, QStringLiteral("Zephro_User_ININEW2"), qaView, {Variant("XXXUID"), Variant(0)}))
        return;
    QStringList Entries;
    // The computer and the parameter are separate fields of the row. They are put into the entry's
    // section header, since the restore needs them to address the record again.
    for (Q.dm->smResultSet->First(); !Q.dm->smResultSet->Eof(); Q.dm->smResultSet->Next())
        Entries << UserSettingsBackupEntry(GetStrField(Q.dm, QStringLiteral("hodnota"), QString()),
                                           GetStrField(Q.dm, QStringLiteral("filename"), QString()),
                                           GetStrField(Q.dm, QStringLiteral("pocitac"), QString()),
                                           GetStrField(Q.dm, QStringLiteral("parametr"), QString()));
    QString Error;
    if (!WriteUserSettingsBackup(SaveDialog->FileName, Entries, Error))
        MsgError(TrA(QStringLiteral("Zálohu uživatelského nastavení se nepodařilo uložit do souboru:")) +
                 QStringLiteral("\r\n") + SaveDialog->FileName + QStringLiteral("\r\n") + Error);
}

// Records are sent one by one without a rollback: those already taken stay stored when a later one
// fails, and a failure does not stop the loop.
void TZpFrameUserSettings2::RestoreSettings()
{
    TBusy Busy;
    // The destructor reloads the settings on each way out: a cancelled dialog, an unreadable file,
    // an empty one or a finished loop. It is declared after Busy and so destroyed before it, which
    // keeps the reload inside the busy scope.
    struct TReload
    {
        TZpFrameUserSettings2 *Frame;
        ~TReload() { Frame->ReloadSettings(); }
    } Reload{this};
    if (!OpenDialog->Execute())
        return;
    QStringList Lines;
    QString Error;
    if (!ReadUserSettingsBackup(OpenDialog->FileName, Lines, Error)) {
        MsgError(TrA(QStringLiteral("Soubor se zálohou uživatelského nastavení nelze přečíst:")) + QStringLiteral("\r\n") +
                 OpenDialog->FileName + QStringLiteral("\r\n") + Error);
        return;
    }
    const std::vector<TUserSettingsRecord> Records = UserSettingsBackupRecords(Lines);
    // The whole file is split before anything is sent, so a file without a recognised section
    // changes nothing on the server.
    if (Records.empty()) {
        MsgError(TrA(QStringLiteral("Soubor neobsahuje žádné uživatelské nastavení:")) + QStringLiteral("\r\n") +
                 OpenDialog->FileName);
        return;
    }
    QStringList NotRestored;
    for (const TUserSettingsRecord &R : Records) {
        TVarArray Params = RecordParams(R);
        // The answer picks the write: -1 means create, 1 or more means modify. With another
        // result, such as 0 or the default -999, it is not clear which one applies, so the record
        // is only listed as not restored.
        const std::int32_t Exists =
            GetQueryValue(QStringLiteral("Zephro_User_ININEW"), qaViewDetail, Params, -999, false);
        TQueryAction Action;
        if (Exists == -1)
            Action = qaCreate;
        else if (Exists >= 1)
            Action = qaModify;
        else {
            // The name has the order of the backup's section headers, module|computer|parameter,
            // so the user can find the record in the file.
            NotRestored << R.Modul + u'|' + R.Pocitac + u'|' + R.Parametr;
            continue;
        }
        Params.push_back(Variant("-HODNOTA"));
        Params.push_back(Variant(R.Text));
        if (FastQueryExec(QStringLiteral("Zephro_User_ININEW"), Action, Params) == -999)
            NotRestored << R.Modul + u'|' + R.Pocitac + u'|' + R.Parametr;
    }
    // The records the server did not take are named, so nobody takes the restore for complete.
    if (!NotRestored.isEmpty())
        MsgWarning(TrA(QStringLiteral("Tato uživatelská nastavení nebyla obnovena:")) + QStringLiteral("\r\n") +
                   NotRestored.join(QStringLiteral("\r\n")));
}
