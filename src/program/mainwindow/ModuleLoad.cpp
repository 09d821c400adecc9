// Module libraries: the checks before a module opens (program and library versions, the user's
// right, the library file's hash), the private copy that is loaded, the entry points, and the
// notice of newer versions of the loaded libraries and of the program.
#include "program/mainwindow/FormMainZephro.h"

#include "program/browser/BrowserEngine.h"
#include "program/browser/fraBrowser.h"
#include "program/browser/fraBrowserEdge.h"

#include "program/startup/DmZephro.h"
#include "program/startup/FormDownLoader.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/ShellMessages.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"

#include "package/controls/ZpImBtn.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/messaging/ZpZephro.h"
#include "package/richtext/uHTML.h"
#include "package/tabs/ZpBalloon.h"
#include "package/tabs/ZpTaskBar.h"
#include "package/visual/ZpPanel.h"
#include "platform/Folders.h"
#include "platform/Forms.h"
#include "platform/StringList.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <functional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

// Opens a module from a menu record and afterwards tells the user which loaded libraries or the
// program have a newer version on the server. RecDecodeDLL calls LoadDLLFrame, which creates the
// frame through LoadDLLFrame_CreateFrame; for library modules that first runs
// LoadDLLFrame_ChecksOk, where versions, right, hash and open instances are settled and the
// library is loaded. DLLNameList owns the loaded libraries, so a failed opening may unload only
// what it loaded itself. FExpectedHash carries the server's hash from LoadDLLFrame_HashOk to
// LoadDLLFrame_LoadLib. Objects made by a library have to be destroyed before it is unloaded,
// because their code lives in it.
ZP_DECLARE_EXCEPTION(ELoadDLLFrame, Exception);
ZP_DECLARE_EXCEPTION(ELoadLibLoadDLLFrame, Exception);

namespace {

using TGetVerProc = void (*)(QString *Ver);
using TGetTypeProc = std::uint8_t (*)();
using TCreateDialogProc = void (*)(TZpForm **Dialog);

// The loader's failures go to the exception log (raised and caught on the spot).
template <class E>
void RecordFailure(const QString &Text)
{
    try {
        throw E(Text);
    } catch (const E &Ex) {
        // Without a host the failure is dropped, so callers that want the user to know show a
        // message of their own.
        if (IZephroHost *Host = ZephroHost())
            Host->AddErrorLog(Ex.Message);
    }
}

// The update date "d.m.yyyy": older library files are fetched again.
QDateTime UpdateDate()
{
    // Day and month may have one digit: "7.2.2025" becomes 7 February 2025, 00:00 local time. A
    // text that does not parse falls back to the fixed date on the next line, so there is always a
    // valid limit to compare with.
    const QDate D = QDate::fromString(DatumAktualizace, QStringLiteral("d.M.yyyy"));
    return QDateTime(D.isValid() ? D : QDate(2025, 2, 7), QTime(0, 0));
}

bool OlderThanUpdate(const QString &Path)
{
    // The comparison is strict: a file stamped exactly at midnight of the update date still counts
    // as current.
    return QFileInfo(Path).lastModified() < UpdateDate();
}

bool HasLetter(QChar Letter)
{
    // Letters may stand in any order and case, so a value of "VM" switches off both version checks
    // and module updates.
    return ParamsUpdate.contains(Letter, Qt::CaseInsensitive);
}

// Version checks off ("/n:v").
bool VersionChecksOff()
{
    // This skips the comparisons of version numbers and the notice of new versions. The hash
    // comparisons in LoadDLLFrame_HashOk and LoadDLLFrame_LoadLib do not depend on it.
    return VERSING || HasLetter(u'v');
}

// Module updates off ("/n:m").
bool ModuleUpdatesOff()
{
    // This stops the fetch of a missing or outdated file in LoadDLLFrame_LoadLib and the second
    // fetch after a version mismatch, but not the fetch in LoadDLLFrame_HashOk.
    return PARAMNOMODULUPDATE || HasLetter(u'm');
}

// The Base64 SHA-256 of bytes: what the server keeps as the library's hash.
QString BytesHash(const QByteArray &Bytes)
{
    // The 32 digest bytes become 44 Base64 characters. They are compared as plain text, so the
    // server's value must use the same alphabet and padding.
    return QString::fromLatin1(QCryptographicHash::hash(Bytes, QCryptographicHash::Sha256).toBase64());
}

// The hash of a file (of no bytes when it is missing).
QString ModuleFileHash(const QString &Path)
{
    QFile F(Path);
    // The hash of no bytes is an ordinary 44-character text, so a missing file needs no case of
    // its own: it differs from the library's hash and is fetched.
    return BytesHash(F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray());
}

QString ModuleWithoutExtension(const QString &FileName)
{
    // Only the last dot counts: "a.b.so" gives "a.b". A name whose only dot is its first character
    // is returned whole, so the result does not become empty.
    const int Dot = FileName.lastIndexOf(u'.');
    return Dot > 0 ? FileName.left(Dot) : FileName;
}

// The copy that is loaded: made by this process alone (it must not exist), readable by the user
// alone, holding exactly Bytes.
// A library folder that someone else may write to: the user hears so, nothing is loaded.
bool RefuseLibraryFolder(const QString &Folder, const QString &Why)
{
    // The folder and the reason are converted to HTML before they are put into the message. The
    // result is always false, so that a caller can refuse and return in one statement.
    MsgError(TrA(QStringLiteral("Modul nelze spustit: do složky knihoven %s může zapisovat i někdo jiný (%s)."),
                 QStringList{Text2HTML(Folder, false), Text2HTML(Why, false)}));
    return false;
}

// The folder the program delivers libraries to is the user's alone; a read-only one (loaded in
// place) may be an installation of the super-user's.
bool LibraryFolderSafe(const QString &Folder, QString &Why)
{
    return cREADONLY ? IsTrustedFolder(Folder, &Why) : IsPrivateFolder(Folder, &Why);
}

bool WritePrivateCopy(const QString &Path, const QByteArray &Bytes)
{
    // O_EXCL makes the call fail when the name exists and O_NOFOLLOW when it is a symbolic link,
    // so the bytes cannot land in a file made by someone else. O_CLOEXEC keeps the descriptor out
    // of programs started meanwhile.
    const int Fd = ::open(QFile::encodeName(Path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (Fd < 0)
        return false;
    qint64 Done = 0;
    // One write may take fewer bytes than asked. Of 10000 bytes the first call may take 4096; the
    // next then starts at offset 4096 with 5904 left.
    while (Done < Bytes.size()) {
        const ssize_t N = ::write(Fd, Bytes.constData() + Done, std::size_t(Bytes.size() - Done));
        if (N <= 0)
            break;
        Done += N;
    }
    // close stands first so that the descriptor is closed even after a short write. Its result
    // counts too, since some file systems report a write error only there.
    const bool Ok = ::close(Fd) == 0 && Done == Bytes.size();
    // An incomplete copy is removed, so no truncated library stays under that name.
    if (!Ok)
        QFile::remove(Path);
    return Ok;
}

} // namespace

QString TFormMainZephro::GetZephroVer()
{
    if (ConnectionLost())
        return QString();
    return GetQueryValueS(QStringLiteral("Zephro_GetVer"), qaViewDetail, {}, QStringLiteral("0.0.0.0"), false);
}

QString TFormMainZephro::GetModulVer(const QString &Name)
{
    // A lost connection gives the same empty text as a missing right, and LoadDLLFrame_ChecksOk
    // then refuses the module. A usable answer may carry a colon and a restriction text after the
    // version.
    if (ConnectionLost())
        return QString();
    return GetQueryValueS(QStringLiteral("Zephro_GetModVer"), qaViewDetail,
                          {Variant(QStringLiteral("MODUL")), Variant(Name)}, QString(), false);
}

QString TFormMainZephro::GetModulHash(const QString &Name)
{
    // An empty hash cannot equal a 44-character digest, so without a connection the library is
    // refused rather than loaded unchecked. Name is the module's name without its extension.
    if (ConnectionLost())
        return QString();
    return GetQueryValueS(QStringLiteral("Zephro_GetModHash64"), qaViewDetail,
                          {Variant(QStringLiteral("MODUL")), Variant(Name)}, QString(), false);
}

TFormMainZephro::TDLLEntry *TFormMainZephro::FindDLL(const QString &Name)
{
    // The name must match exactly, case included. The pointer leads into DLLNameList and is dead
    // once FreeDLL has erased that entry.
    for (TDLLEntry &E : DLLNameList)
        if (E.Name == Name)
            return &E;
    return nullptr;
}

void TFormMainZephro::FreeDLL(const QString &Name)
{
    for (auto It = DLLNameList.begin(); It != DLLNameList.end(); ++It)
        if (It->Name == Name) {
            // Erasing the entry destroys the TDynLib it owns. Frames, dialogs and texts that come
            // from the library must be gone by then. The loop is left at once because the iterator
            // is no longer valid.
            DLLNameList.erase(It);
            return;
        }
}

bool TFormMainZephro::RecDecodeDLL(TRecTMI *Rec, bool OpenNewMod, bool OpenAsLast, TWinControl *ModulPanelDock)
{
    QElapsedTimer Started;
    Started.start();
    // A null Rec passes this test untouched and is left to RecTMIValid below.
    if (Rec && IdentityTesting() && !Rec->OptVUID) {
        Msg_ModulNelzeUkrast();
        return false;
    }
    if (!RecTMIValid(Rec, QStringLiteral("RecDecodeDLL")))
        return false;
    bool Result = false;
    // A record without a library only calls a function. Result then stays false, so false does not
    // by itself mean that something failed.
    if (Rec->ID_Library != 0) {
        try {
            // An exception from the opening ends here and is reported as false, so the log line
            // and the version notice below still run.
            Result = LoadDLLFrame(Rec->WinFileName, Rec, OpenNewMod, OpenAsLast, ModulPanelDock) != nullptr;
        } catch (const std::exception &) {
            Result = false;
        }
        // Milliseconds are turned into seconds: 1530 is logged as 1.53s.
        cmdAppDebugAddToLog(QStringLiteral("#ZephroModOpen ") + GetStrNow() + QStringLiteral(": ") +
                                htm_b(QStringLiteral("Modul se otevřel: ") + Rec->WinFileName + QStringLiteral(": ") +
                                      QString::number(double(Started.elapsed()) / 1000.0) + u's'),
                            nullptr);
    } else {
        CallFunctRec(Rec);
    }
    // The opening may have changed the set of loaded libraries, so the notice is built again for
    // the present set.
    GetZephroModVer();
    return Result;
}

TRecLMB *TFormMainZephro::LoadDLLFrame(const QString &Name, TRecTMI *Rec, bool OpenNewMod, bool OpenAsLast,
                                       TWinControl *ModulPanelDock)
{
    if (Name.isEmpty()) {
        MsgError(TrA(QStringLiteral("Není název souboru modulu je prázdný!")));
        return nullptr;
    }
    if (ClientIsDisconnect) {
        Msg_OdpojeneZephroZnovupripojit();
        cmdAppTamsoReconnect(QString(), nullptr);
        // The flag is read again after the reconnection attempt; the opening goes on only if that
        // attempt cleared it.
        if (ClientIsDisconnect)
            return nullptr;
    }
    startNewModule = true;
    DoStartWorking(crHourGlass);
    // Both this and startNewModule must be taken back on every way out. End does so in its
    // destructor, also when an exception passes through, which is why the early returns below need
    // no clean-up.
    struct TEnd
    {
        TFormMainZephro *W;
        ~TEnd()
        {
            W->startNewModule = false;
            DoStopWorking();
        }
    } End{this};

    bool AlreadyLoaded = false;
    TDynLib *Lib = nullptr;
    TZpFrame *Frame = nullptr;
    TRecLMB *RecLMB = nullptr;
    if (!LoadDLLFrame_CreateFrame(Name, Rec, OpenNewMod, OpenAsLast, ModulPanelDock, AlreadyLoaded, Lib, Frame,
                                  RecLMB))
        return nullptr;
    // Creation is over, so AfterCreate already runs with the flag down. The destructor of End
    // clears it once more, which changes nothing.
    startNewModule = false;
    // The type is read only now because the checks may have replaced it with the one the library
    // reports. For sub-frames and dialogs AfterCreate is not called here.
    if (Frame && RecLMB && (Rec->exType == extModul || Rec->exType == extBrowser)) {
        // The exception may be of a class of the library's own: it is destroyed (the handler
        // left) before the library can go.
        bool Raised = false;
        try {
            Frame->AfterCreate();
        } catch (const std::exception &) {
            Raised = true;
        }
        if (Raised) {
            Msg_ModulNelzeSpustit2();
            // Closing the last module of a library unloads it; one that others use stays loaded.
            (void)cmdModClose(QStringLiteral("CallCanClose:0 CloseModIndex:%1").arg(RecLMB->MID), nullptr);
            return nullptr;
        }
    }
    if (RecLMB)
        RecLMB->StartOk = true;
    // A module opened is there to be worked in.
    if (RecLMB && RecLMB == ActiveLMB && (RecLMB->exType == extModul || RecLMB->exType == extBrowser))
        FocusModule(RecLMB);
    return RecLMB;
}

// True means that no step failed, not that there is a frame: a library may leave its frame pointer
// null, and then Frame and RecLMB both come back null. The caller therefore tests them before use.
bool TFormMainZephro::LoadDLLFrame_CreateFrame(const QString &Name, TRecTMI *Rec, bool OpenNewMod, bool OpenAsLast,
                                               TWinControl *ModulPanelDock, bool &AlreadyLoaded, TDynLib *&Lib,
                                               TZpFrame *&Frame, TRecLMB *&RecLMB)
{
    TZpForm *Dialog = nullptr;
    TCreateFrameProc CreateFrame = nullptr;
    QString DetailID;
    Frame = nullptr;
    RecLMB = nullptr;
    if (Rec->exType == extBrowser) {
        // The engine's own frame when its runtime can start, else the frame with its own history.
        QString Runtime = CheckWebView2();
        // The second source is asked only when the first finds no runtime. If both return nothing,
        // the frame with its own history is made.
        if (Runtime.isEmpty())
            Runtime = BrowserRuntimeVersion();
        Rec->Caption = Rec->Description = TrA(QStringLiteral("Prohlížeč Zephro"));
        if (!Runtime.isEmpty())
            Frame = NewFrame<TZpFrameBrowserEdge>(PanelDock, nullptr);
        else
            Frame = NewFrame<TZpFrameBrowser>(PanelDock, nullptr);
        cmdAppDebugAddToLog(QStringLiteral("#Info ") + GetStrNow() + QStringLiteral(": ") +
                                htm_b(QStringLiteral("edge test: ")) +
                                (Runtime.isEmpty() ? QStringLiteral("IE") : QStringLiteral("Edge: ") + Runtime),
                            nullptr);
    } else {
        // This comes before the parent is chosen because it may change Rec->exType and, for a
        // dialog, creates the form that becomes the parent. False also covers the case where an
        // open instance was shown instead.
        if (!LoadDLLFrame_ChecksOk(Name, Rec, OpenNewMod, AlreadyLoaded, Lib, Dialog, CreateFrame, DetailID))
            return false;
        TWinControl *Parent = PanelDock;
        if (Rec->exType == extFrame)
            Parent = ModulPanelDock;
        else if (Rec->exType == extDialog)
            Parent = Dialog;
        // The parent is also null when a dialog library made no dialog. The dialog is deleted
        // before the library is freed, as its code may lie there.
        if (!Parent) {
            // A sub-frame needs the control of its opener.
            delete Dialog;
            if (!AlreadyLoaded)
                FreeDLL(Name);
            return false;
        }
        TZpFrame *Made = nullptr;
        // The flag is up only while the library builds its controls. It is lowered after the
        // handler, so a caught exception does not leave it set.
        bDoNotTranslate = true;
        // Unloaded only once the handler is left: the exception may be of the library's class.
        bool Raised = false;
        try {
            CreateFrame(Parent, &Made);
        } catch (const std::exception &) {
            Raised = true;
        }
        bDoNotTranslate = false;
        if (Raised) {
            delete Dialog;
            // Only a load made by this opening is undone.
            if (!AlreadyLoaded)
                FreeDLL(Name);
            Msg_ModulNelzeSpustit();
            return false;
        }
        Frame = Made;
        if (Frame && Rec->exType == extDialog && Dialog)
            Frame->SetParent(Dialog);
        // Without a frame nothing would refer to the dialog any more, so it is deleted here.
        if (!Frame)
            delete Dialog;
        if (Frame) {
            Frame->SetVisible(true);
            Frame->SetParentFont(false);
            Frame->SetParent(Parent);
            RecLMB = LoadDLLFrame_CreateNewDockFrame(Name, Frame, Rec, OpenAsLast, DetailID);
            // The order of the undoing matters: frame, then dialog, then library, since the
            // destructors of the first two may be library code. Frame is a reference to the
            // caller's pointer and is set to null so that it does not dangle.
            if (!RecLMB) {
                delete Frame;
                Frame = nullptr;
                delete Dialog;
                if (!AlreadyLoaded)
                    FreeDLL(Name);
                return false;
            }
            // From here on the record is what leads to the dialog.
            RecLMB->Dialog = Dialog;
            Frame->SetVer(Rec->DLLVer);
        }
        Repaint();
        return true;
    }
    Frame->SetVisible(true);
    Frame->SetParentFont(false);
    Frame->SetParent(PanelDock);
    RecLMB = LoadDLLFrame_CreateNewDockFrame(Name, Frame, Rec, OpenAsLast, DetailID);
    // A browser frame belongs to the program itself, so there is no library to free on failure.
    if (!RecLMB) {
        delete Frame;
        Frame = nullptr;
        return false;
    }
    Frame->SetVer(dynamic_cast<TZpFrameBrowserEdge *>(Frame) ? QStringLiteral("int Edge") : QStringLiteral("int IE"));
    Repaint();
    return true;
}

TRecLMB *TFormMainZephro::LoadDLLFrame_CreateNewDockFrame(const QString &Name, TZpFrame *Frame, TRecTMI *Rec,
                                                          bool OpenAsLast, const QString &DetailID)
{
    (void)Name;
    TRecLMB *RecLMB = CreateNewDockFrame(Frame->Name(), Frame, Rec, OpenAsLast);
    // The stored id is what later lets LoadDLLFrame_ChecksOk find this instance again when the
    // same detail is opened.
    if (RecLMB)
        RecLMB->DetailID = DetailID;
    return RecLMB;
}

bool TFormMainZephro::LoadDLLFrame_ChecksOk(const QString &Name, TRecTMI *Rec, bool OpenNewMod, bool &AlreadyLoaded,
                                            TDynLib *&Lib, TZpForm *&Dialog, TCreateFrameProc &CreateFrame,
                                            QString &DetailID)
{
    // The outputs are reset first, so each early return leaves the caller with nulls. False means
    // that no new frame is to be made: either a check failed or an open instance was brought
    // forward. A library loaded here is released again before a later failure returns.
    AlreadyLoaded = false;
    Lib = nullptr;
    Dialog = nullptr;
    CreateFrame = nullptr;
    DetailID.clear();
    const bool NoVersions = VersionChecksOff();
    // 1. The program itself must be the current one.
    if (!NoVersions && !PARAMNOZEPHROUPDATE && !HasLetter(u'a') && VerComp(GetZephroVer(), ZephroVer) == 1) {
        Msg_NovaVerzeZephra();
        return false;
    }
    // 2. - 6. The user's right, the file, a restriction.
    const QString newVer = GetModulVer(Rec->FileName);
    // Without the right the server gives no archive either: the right is told, not a damaged file.
    if (newVer.isEmpty()) {
        Msg_VerziNelzeSpustit();
        return false;
    }
    if (!LoadDLLFrame_HashOk(Name, Rec))
        return false;
    if (const int Colon = newVer.indexOf(u':'); Colon >= 0) {
        Msg_ModulJeDocasneOmezen(newVer.mid(Colon + 1));
        return false;
    }
    // Other values of Uni_Load serve further down as the limit of open instances.
    if (Rec->Uni_Load == -1) {
        Msg_ModulNeniPovolen();
        return false;
    }
    // 7. - 9. An open instance may be reused.
    int Open = 0, Shown = 0;
    // Sub-frames count towards Open but not towards Shown. One module and two sub-frames of the
    // same library give Open 3 and Shown 1.
    for (TRecLMB *R : ListModule)
        if (R->Lib == Name) {
            ++Open;
            Shown += R->exType != extFrame ? 1 : 0;
        }
    QString Rest = Rec->Text, Param, LastParam;
    // The parameters are taken off the front one by one. From "id:42" and "tab:3" DetailID becomes
    // "42" and LastParam "tab:3"; with several ids the first one wins.
    while (!Rest.trimmed().isEmpty()) {
        GetFirstParam(Rest, Param, Rest);
        LastParam = Param;
        if (DetailID.isEmpty() && Param.contains(QStringLiteral("id:")))
            DetailID = Param.mid(Param.indexOf(QStringLiteral("id:")) + 3);
    }
    // A detail that is already open is shown again with the new parameters, even when OpenNewMod
    // asks for a new instance, because this comes before that test.
    if (!DetailID.isEmpty()) {
        for (TRecLMB *R : ListModule) {
            if (R->Lib != Name || R->DetailID != DetailID || !R->Frame)
                continue;
            R->Frame->Params()->Clear();
            QString All = Rec->Text, P;
            while (!All.trimmed().isEmpty()) {
                GetFirstParam(All, P, All);
                R->Frame->Params()->Add(P);
            }
            // The module active now is noted before the switch below; afterwards R itself would be
            // the active one.
            if (TRecLMB *Active = ActiveModuleRec(); Active && Active != R)
                R->StartFromMID = Active->MID;
            ListModuleSelectItem(R);
            R->Frame->SendMessage(mtDBChParams, LastParam);
            R->Frame->SendMessage(mtShow, QString());
            return false;
        }
    }
    // Switching to a library open only as sub-frames would come back here: it opens anew.
    const bool NewInstance = Shown == 0 || OpenNewMod ||
                             (Open < Rec->Uni_Load && ZephroIni->Read(QStringLiteral("MULTIOPEN"), false) && IsCTRL());
    // With Uni_Load 3, two instances open, MULTIOPEN on and Ctrl held, a third is opened. Without
    // Ctrl, and with one instance shown, the parameters go to cmdModGoto, which switches to it.
    if (!NewInstance) {
        (void)cmdModGoto(ModuleWithoutExtension(Name) + u' ' + Rec->Text, nullptr);
        return false;
    }
    // 10. A loaded library is shared.
    if (TDLLEntry *E = FindDLL(Name)) {
        // Only the pointer is borrowed; DLLNameList stays the owner. AlreadyLoaded keeps every
        // failure path below from unloading a library that other modules are using.
        Lib = E->Lib.get();
        AlreadyLoaded = true;
    }
    // 11. The menu is older than the server.
    if (!NoVersions && newVer != Rec->Ver) {
        // A library in use cannot be exchanged under its open modules, so the user is told of the
        // new version and nothing opens.
        if (AlreadyLoaded) {
            Msg_NovaVerzeModuluAle(newVer);
            return false;
        }
        // The menu's stored data is dropped and this record takes the server's version, which the
        // comparisons with DLLVer below rely on.
        cmdAppClearCache(QString(), nullptr);
        Rec->Ver = newVer;
    }
    // 12. Load a private copy.
    auto Unload = [&] {
        // For a shared library this only forgets the pointer, so it may be called on each failure
        // path without asking who loaded it.
        if (!AlreadyLoaded)
            FreeDLL(Name);
        Lib = nullptr;
    };
    if (!AlreadyLoaded) {
        auto Fresh = std::make_unique<TDynLib>();
        if (!LoadDLLFrame_LoadLib(Name, *Fresh)) {
            RecordFailure<ELoadDLLFrame>(QStringLiteral("ModulNelzeSpustit \"%1\" - not LoadLib").arg(Name));
            Msg_ModulNelzeSpustit();
            return false;
        }
        if (!Fresh->Loaded()) {
            RecordFailure<ELoadDLLFrame>(QStringLiteral("ModulNelzeSpustit \"%1\" - DLLHandle = 0").arg(Name));
            Msg_ModulNelzeSpustit();
            return false;
        }
        // The pointer is taken before ownership moves into the list. Moving the unique_ptr does
        // not move the TDynLib, so Lib stays valid.
        Lib = Fresh.get();
        DLLNameList.push_back({Name, std::move(Fresh)});
    }
    // 13. The library's version.
    auto GetVer = Lib->ProcAs<TGetVerProc>("GetVer");
    if (!GetVer) {
        Unload();
        Msg_ModulNemaStdRozhrani();
        return false;
    }
    QString DLLVer;
    // The library may answer with a QStringLiteral, whose characters lie in the library's own
    // memory. A plain QString assignment would share them and be left pointing at unloaded memory,
    // hence the copy through ModuleTextCopy.
    GetVer(&DLLVer);
    // The menu record outlives the library.
    Rec->DLLVer = ModuleTextCopy(DLLVer);
    // 14. Another version than the server's: fetched again.
    if (!NoVersions && Rec->DLLVer != Rec->Ver && !ModuleUpdatesOff() && !AlreadyLoaded) {
        // The outdated library is let go before its file is replaced. A shared one does not come
        // here, because the condition requires that this opening loaded it.
        Unload();
        if (!DownLoadDLLFromDB(DiskDirLib, Name))
            return false;
        auto Again = std::make_unique<TDynLib>();
        // The hash from the earlier check is cleared so that LoadDLLFrame_LoadLib asks the server
        // again and compares the newly fetched file with its present answer.
        FExpectedHash.clear();
        if (!LoadDLLFrame_LoadLib(Name, *Again))
            return false;
        if (!Again->Loaded()) {
            RecordFailure<ELoadDLLFrame>(QStringLiteral("ModulNelzeSpustit \"%1\" - 2. - DLLHandle = 0").arg(Name));
            Msg_ModulNelzeSpustit();
            return false;
        }
        Lib = Again.get();
        DLLNameList.push_back({Name, std::move(Again)});
        // The earlier address belonged to the unloaded library and must be looked up anew, as must
        // its version.
        GetVer = Lib->ProcAs<TGetVerProc>("GetVer");
        if (!GetVer) {
            Unload();
            Msg_ModulNemaStdRozhrani();
            return false;
        }
        DLLVer.clear();
        GetVer(&DLLVer);
        Rec->DLLVer = ModuleTextCopy(DLLVer);
    }
    // 15. Major and minor version must be the program's.
    if (!NoVersions && VerCompMinor(Rec->DLLVer, ZephroVer) != 0) {
        Msg_ModulNeslucitelneVerze(Rec->WinFileName, Rec->DLLVer, ZephroVer);
        Unload();
        return false;
    }
    // 16. The entry points.
    if (NoVersions || Rec->DLLVer == Rec->Ver) {
        CreateFrame = Lib->ProcAs<TCreateFrameProc>("CreateFrame");
        if (!CreateFrame) {
            Unload();
            Msg_ModulNemaStdRozhrani();
            return false;
        }
        // GetType is optional; without it the type from the menu record stands.
        if (auto GetType = Lib->ProcAs<TGetTypeProc>("GetType")) {
            const std::uint8_t Type = GetType();
            // The number is converted only when it lies within TExType's range. A larger one is
            // ignored and the record keeps its type.
            if (Type <= std::uint8_t(extBrowser))
                Rec->exType = TExType(Type);
            if (Rec->exType == extDialog) {
                auto MakeDialog = Lib->ProcAs<TCreateDialogProc>("CreateDialog");
                if (!MakeDialog) {
                    Unload();
                    Msg_ModulNemaStdRozhrani();
                    return false;
                }
                // Unloaded only once the handler is left: the exception may be of the library's class.
                bool Raised = false;
                try {
                    Dialog = nullptr;
                    MakeDialog(&Dialog);
                } catch (const std::exception &) {
                    Raised = true;
                }
                // No dialog is deleted here; only the library is released, if this opening loaded
                // it.
                if (Raised) {
                    Unload();
                    Msg_ModulNelzeSpustit();
                    return false;
                }
            }
        }
        return true;
    }
    // 17.
    Msg_ModulRuzneVerzeModulu(Rec->WinFileName, Rec->DLLVer, Rec->Ver);
    Unload();
    return false;
}

bool TFormMainZephro::LoadDLLFrame_HashOk(const QString &Name, TRecTMI *Rec)
{
    (void)Name;
    // Asked before anything is fetched into it or hashed there.
    if (QString Why; !DEBUGING && !LibraryFolderSafe(DiskDirLib, Why))
        return RefuseLibraryFolder(DiskDirLib, Why);
    const QString newHash = GetModulHash(Rec->FileName);
    const QString File = QDir(DiskDirLib).filePath(Rec->FileName + QStringLiteral(".so"));
    DoStartTick(QStringLiteral("FileHash"), false);
    // The file is looked for by Rec->FileName plus ".so", not by Name. When it is missing the hash
    // differs, which leads to the fetch below.
    QString Hash = ModuleFileHash(File);
    DoStopTick();
    // The loaded copy is checked against the server's hash in every case (LoadLib).
    FExpectedHash = newHash;
    // FExpectedHash is already set at this point, so LoadDLLFrame_LoadLib has it even when nothing
    // had to be fetched.
    if (Hash == newHash)
        return true;
    // Fetched again, also with module updates off; the file must then be the server's.
    if (!DownLoadDLLFromDB(DiskDirLib, Rec->FileName + QStringLiteral(".so")))
        return Msg_ModulJePoskozen(), false;
    // The file is read and hashed again from the disk: a completed fetch alone does not prove that
    // the content is the server's.
    Hash = ModuleFileHash(File);
    if (Hash != newHash) {
        Msg_ModulJePoskozen();
        return false;
    }
    return true;
}

bool TFormMainZephro::LoadDLLFrame_LoadLib(const QString &Name, TDynLib &Lib)
{
    // bounded excludes its upper limit, so the number has six digits, 100000 to 999998, and a copy
    // is named like "~123456" followed by Name. In read-only mode no copy is made.
    const QString Prefix = cREADONLY ? QString()
                                     : QStringLiteral("~") +
                                           QString::number(QRandomGenerator::global()->bounded(100000, 999999));
    // A library is loaded only from a folder that no one else can write to: another user could
    // put a library of theirs there, or change ours between its check and its load.
    const auto Refused = [](const QString &Folder, const QString &Why) { return RefuseLibraryFolder(Folder, Why); };
    QString Why;
    // Developers load the libraries of the program's own folder.
    if (DEBUGING) {
        // On this branch the file is loaded where it lies: without a fetch, a hash comparison or a
        // private copy.
        const QString Own = QDir(xDirMain).filePath(Name);
        if (!QFileInfo::exists(Own)) {
            if (ModuleUpdatesOff())
                Msg_ModulNenalzen();
            return false;
        }
        if (!IsTrustedFolder(xDirMain, &Why))
            return Refused(xDirMain, Why);
        try {
            DoStartTick(QStringLiteral("LoadLibrary"), false);
            Lib.Load(Own);
            DoStopTick();
            return true;
        } catch (const std::exception &) {
            DoStopTick();
            // A load that failed halfway is undone, so the caller does not receive a partly filled
            // Lib.
            Lib.Unload();
            return false;
        }
    }
    // The folder is checked again here, as time and a download may lie between the first check and
    // this load.
    if (!LibraryFolderSafe(DiskDirLib, Why))
        return Refused(DiskDirLib, Why);
    const QString Delivered = QDir(DiskDirLib).filePath(Name);
    if (!QFileInfo::exists(Delivered) || OlderThanUpdate(Delivered)) {
        if (ModuleUpdatesOff()) {
            Msg_ModulNenalzen();
            return false;
        }
        if (!DownLoadDLLFromDB(DiskDirLib, Name))
            return false;
        // What was fetched is checked as the copy below.
    }
    QFile In(Delivered);
    if (!In.open(QIODevice::ReadOnly))
        return false;
    // The file is read once. The hash, the copy and the load all use these bytes, so a later
    // change of the file on the disk cannot come between the check and the load.
    const QByteArray Bytes = In.readAll();
    In.close();
    // Only the bytes the server vouches for are loaded: the hash is taken of what is written.
    if (FExpectedHash.isEmpty())
        FExpectedHash = GetModulHash(ModuleWithoutExtension(Name));
    // The delivered file is deleted on a mismatch, so the next opening finds none and fetches it
    // again.
    if (BytesHash(Bytes) != FExpectedHash) {
        QFile::remove(Delivered);
        Msg_ModulJePoskozen();
        return false;
    }
    QString Copy = Delivered;
    if (!cREADONLY) {
        Copy = QDir(DiskDirLib).filePath(Prefix + Name);
        // A leftover with the same random name has to go first, because WritePrivateCopy fails on
        // an existing file.
        QFile::remove(Copy);
        if (!WritePrivateCopy(Copy, Bytes)) {
            Msg_ModulNelzeZkopirovat();
            return false;
        }
    }
    // This looks at the delivered file, since the copy has just been written and would always seem
    // new. A file still older than the update date after the fetch is not loaded.
    if (OlderThanUpdate(Delivered))
        return false;
    if (!QFileInfo::exists(Copy))
        return false;
    try {
        // The bytes that were hashed are loaded, not the file's name again.
        Lib.LoadImage(Bytes, Copy);
    } catch (const std::exception &E) {
        RecordFailure<ELoadLibLoadDLLFrame>(QStringLiteral("LoadLibrary vrátilo 0 pro \"%1\" - Chyba: %2")
                                                .arg(Copy, QString::fromLocal8Bit(E.what())));
        Lib.Unload();
        // A file with the right hash that still cannot be loaded is removed too, so the next
        // opening starts with a new fetch.
        QFile::remove(Delivered);
        return false;
    }
    return Lib.Loaded();
}

void TFormMainZephro::GetZephroModVer(bool Show)
{
    // Here the notice already on display is left as it is; the early returns further down happen
    // after it has been cleared.
    if (VersionChecksOff() || Lock)
        return;
    if (ZpImBtnStatus) {
        ZpImBtnStatus->SetVisible(false);
        ZpImBtnStatus->SetCaption(QString());
    }
    BalloonText.clear();
    if (ZpBalloonInfo)
        ZpBalloonInfo->HideControlBalloon();
    if (ConnectionLost() || ukoncovaniAplikace)
        return;
    // The names go to the server in one query, quoted and joined by commas, such as 'a.so','b.so'.
    QStringList Names;
    for (const TDLLEntry &E : DLLNameList)
        Names << u'\'' + E.Name + u'\'';
    if (Names.isEmpty())
        return;
    QString ModLines, ProgramNotice;
    struct TDM
    {
        // The query object is released by the destructor of M, also on the early return when the
        // query fails.
        TdmZpFrame *dm = new TdmZpFrame(nullptr);
        ~TDM() { DMCloseFreeAndNil(dm); }
    } M;
    if (!FastQueryOpen(M.dm, QStringLiteral("Zephro_GetVer"), qaView,
                       {Variant(QStringLiteral("*DLLLIST")), Variant(Names.join(u','))}, QString(), cFetchAll, false))
        return;
    const bool Czech = LngZephroCode == QLatin1String("cs");
    auto Kind = [](TRecLMB *R, const QString &ParentCaption) {
        switch (R->exType) {
        case extFrame:
            return TrA(QStringLiteral("formulář")) + QStringLiteral(" (<b>") + ParentCaption + QStringLiteral("</b>): <b>");
        case extDialog:
            return TrA(QStringLiteral("dialog")) + QStringLiteral(" (<b>") + ParentCaption + QStringLiteral("</b>): ");
        case extBrowser: return TrA(QStringLiteral("modul")) + QStringLiteral(" ie: <b>");
        default: return TrA(QStringLiteral("modul")) + QStringLiteral(": <b>");
        }
    };
    // Server-side modules and terminal sessions are renewed at once when major or minor moved.
    auto UpToMinor = [](const QString &V) {
        // The dot is sought from index 5 on: "2025.2.7" is cut to "2025.2", and a text with no dot
        // there stays whole.
        const int Dot = V.indexOf(u'.', 5);
        return Dot < 0 ? V : V.left(Dot);
    };
    // Modules to renew are only collected during the walk. Closing them at once would change the
    // lists that are being iterated.
    std::vector<std::pair<std::int32_t, QString>> Renew;
    TRudeIOServerMethodDataSet *DS = M.dm->smResultSet;
    for (DS->First(); !DS->Eof(); DS->Next()) {
        const int Id = GetIntField(M.dm, QStringLiteral("id_library"), -1);
        const QString Ver = GetStrField(M.dm, QStringLiteral("ver"), QString());
        // Rows with a nonzero id describe libraries; the row with id 0 carries the program's
        // version.
        if (Id != 0) {
            const QString File = GetStrField(M.dm, QStringLiteral("winfilename"), QString());
            // Level by level: the first record of each list with another version.
            std::function<void(TListLMB &, const QString &)> Walk = [&](TListLMB &L, const QString &ParentCaption) {
                for (auto &Owned : L) {
                    TRecLMB *R = Owned.get();
                    if (R->Lib == File && R->Ver != Ver) {
                        if ((SERVER && R->Lib.contains(QLatin1String("Server"))) || TERM) {
                            if (UpToMinor(R->Ver) != UpToMinor(Ver))
                                Renew.emplace_back(R->MID, ModuleWithoutExtension(R->Lib));
                            // This ends only the current list. The call one level up goes on with
                            // its next record, so a library can be reported once for each list it
                            // appears in. The sub-frames of the record found are not searched.
                            return;
                        }
                        ModLines += Kind(R, ParentCaption) + (Czech ? R->CaptionIni : R->CaptionIniEn) +
                                    QStringLiteral("</b>, ") + TrA(QStringLiteral("nová verze:")) + u' ' + Ver +
                                    QStringLiteral("<br>\r\n");
                        return;
                    }
                    Walk(R->ListLMB, R->CaptionIni);
                }
            };
            Walk(ListLMB, QString());
        } else if (VerComp(Ver, ZephroVer) == 1) {
            ProgramNotice = QStringLiteral("<b>") + TrA(QStringLiteral("Byla nalezena nová verze Zephra:")) +
                            QStringLiteral("</b> ") + Ver + QStringLiteral("<br>\r\n") +
                            TrA(QStringLiteral("Ukončete všechna Zephra. Při opětovném spuštění bude Zephro "
                                               "automaticky aktualizováno.")) +
                            QStringLiteral("<br>\r\n\r\n");
        }
    }
    // The dataset has been read through by now. Each module is closed without asking it and opened
    // again by its library name, which sends it through the checks and a new load.
    for (const auto &[MID, Lib] : Renew) {
        (void)cmdModClose(QStringLiteral("CallCanClose:0 CloseModIndex:%1").arg(MID), nullptr);
        (void)cmdModGoto(Lib, nullptr);
    }
    QString Notice = ProgramNotice;
    if (!ModLines.isEmpty())
        Notice += QStringLiteral("<b>") + TrA(QStringLiteral("Byly nalezeny nové verze těchto modulů:")) +
                  QStringLiteral("</b> <br>\r\n") + ModLines +
                  TrA(QStringLiteral("Nová verze se vám zaktualizuje při opětovném spuštění modulu."));
    // Terminal sessions get no notice. The button and balloon were cleared at the start, so
    // returning here leaves none on display.
    if (Notice.isEmpty() || TERM || !ZpImBtnStatus)
        return;
    ZpImBtnStatus->SetVisible(true);
    ZpImBtnStatus->SetBlink(true);
    ZpImBtnStatus->SetCaption(htm_ico(60) + QStringLiteral(" <b>") + TrA(QStringLiteral("Nová verze!")));
    ZpImBtnStatus->SetHint(Notice);
    // The text is kept even when Show is false, so ShowBalloonInfo can display it later.
    BalloonText = Notice;
    if (Show)
        ShowBalloonInfo();
}

void TFormMainZephro::ShowBalloonInfo()
{
    if (!ZpBalloonInfo || !ZpImBtnStatus)
        return;
    ZpBalloonInfo->HideControlBalloon();
    // The balloon appears only while this window is the active form; otherwise the old one is
    // hidden and the text waits in BalloonText for the next call.
    if (Screen && Screen->ActiveForm() == this && !BalloonText.isEmpty()) {
        ZpBalloonInfo->SetTitle(TrA(QStringLiteral("Nová verze!")));
        TStringList Text;
        Text.SetText(BalloonText);
        ZpBalloonInfo->SetText(&Text);
        ZpBalloonInfo->SetControl(ZpImBtnStatus);
        ZpBalloonInfo->ShowControlBalloon();
    }
}
