// The folder picker on the platform's folder browser.
#include "package/lists/ZpBrowseDir.h"

#include "package/visual/ZpCoreInterfaceFramework.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/FolderBrowser.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {

// The most characters Caption() asks for when it reads the open dialog's window text.
constexpr int BrowseCaptionMax = 255;

bool BrowseIsDriveLetter(QChar C)
{
    return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z');
}

bool BrowseIsPathSeparator(QChar C)
{
    return C == u'/' || C == u'\\';
}

// The first folder of a directory part given way to ".../".
void BrowseCutFirstDirectory(QString &S)
{
    if (S == QLatin1String("/")) {
        S.clear();
        return;
    }
    // A leading "/" is set aside and put back at the end, so an absolute path stays recognisable:
    // "/home/user/docs/" becomes "/.../user/docs/".
    const bool Root = S.startsWith(u'/');
    if (Root)
        S.remove(0, 1);
    // The mark left by an earlier pass is dropped first, otherwise it would count as the first
    // folder and the loop in MinimizeName would never get shorter. "/.../user/docs/" thus becomes
    // "/.../docs/".
    if (S.startsWith(QLatin1String(".../")))
        S.remove(0, 4);
    const qsizetype P = S.indexOf(u'/');
    // With no separator left there is no folder to cut, and the directory part ends up empty.
    S = P >= 0 ? QStringLiteral(".../") + S.mid(P + 1) : QString();
    if (Root)
        S.prepend(u'/');
}

// The status label to measure against, or null when Wnd has no folder browser or its label is
// hidden. FittedStatusText then leaves the text at full length.
QLabel *BrowseStatusControlOf(HWND Wnd)
{
    TFolderBrowserDialog *D = FolderBrowserOf(Wnd);
    return D && D->StatusLabel()->isVisible() ? D->StatusLabel() : nullptr;
}

} // namespace

// ---- unit routines

int ConvertRoot(TRootID Root)
{
    // Indexed by the enumerator's ordinal, so the entries must keep the order of TRootID. The
    // numbers jump after idStartMenu (11): idDesktopDirectory has ordinal 12 but maps to 16.
    static constexpr int CSIDL[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
        27, 0xFEFE};
    return CSIDL[Root];
}

// Walks all enumerators and joins the bits of those present. The table is indexed by ordinal, so a
// new TBrowseFlag needs its entry at the same position and the loop's last enumerator adjusted.
// bfUseNewUI stands for two bits, the edit box and the new style.
UINT ConvertFlags(TBrowseFlags Flags)
{
    static constexpr UINT BIF[] = {BIF_RETURNONLYFSDIRS, BIF_DONTGOBELOWDOMAIN, BIF_RETURNFSANCESTORS,
        BIF_BROWSEFORCOMPUTER, BIF_BROWSEFORPRINTER, BIF_BROWSEINCLUDEFILES, BIF_EDITBOX, BIF_BROWSEINCLUDEURLS,
        BIF_NEWDIALOGSTYLE, BIF_SHAREABLE, BIF_EDITBOX | BIF_NEWDIALOGSTYLE};
    UINT Result = 0;
    for (int F = bfDirectoriesOnly; F <= bfUseNewUI; ++F)
        if (Flags.Contains(TBrowseFlag(F)))
            Result |= BIF[F];
    return Result;
}

bool BrowseDirectory(QString &Path, QString &PIDL, int &ImageIndex, QString &DisplayName, QWidget *Owner,
    const QString &Title, TRootID Root, TBrowseFlags Options, bool WantStatusText,
    const std::function<int(HWND Wnd, UINT Msg, const QString &Arg)> &Callback)
{
    // The results are reset before the dialog runs, so a cancelled dialog leaves Path and PIDL
    // empty and ImageIndex at -1. DisplayName is written only on success.
    Path.clear();
    PIDL.clear();
    ImageIndex = -1;
    TBrowseInfo Info;
    Info.Owner = Owner;
    // A root this system has no folder for starts at the desktop.
    Info.Root = ShellFolderPath(ConvertRoot(Root));
    if (Info.Root.isEmpty())
        Info.Root = ShellFolderPath(0);
    Info.Title = Title;
    Info.Flags = ConvertFlags(Options);
    // Validation goes with the edit box: it makes the dialog report a typed name that is no
    // folder, which arrives in BrowseCallbackProc as BFFM_VALIDATEFAILEDW.
    if (Options.Contains(bfEditBox))
        Info.Flags |= BIF_VALIDATE;
    if (WantStatusText)
        Info.Flags |= BIF_STATUSTEXT;
    Info.Callback = Callback;
    QString Chosen;
    if (!BrowseForFolder(Info, Chosen))
        return false;
    PIDL = Chosen;
    Path = Chosen;
    DisplayName = Chosen;
    return true;
}

// Hands the dialog's messages to the component's virtual methods. The result matters for a failed
// validation: 1 keeps the dialog open, 0 lets it close, so a handler that sets Cancel to true gets
// 0.
int BrowseCallbackProc(HWND Wnd, UINT Msg, const QString &Arg, TZpBrowseDirectoryDlg *Data)
{
    // Runs inside the dialog's loop: an exception is reported there and goes no further.
    try {
        switch (Msg) {
        case BFFM_INITIALIZED: Data->DoInitialized(Wnd); break;
        case BFFM_SELCHANGED: Data->DoSelChanged(Wnd, Arg); break;
        case BFFM_VALIDATEFAILEDW: {
            bool Cancel = false;
            Data->DoValidateFailed(Arg, Cancel);
            return Cancel ? 0 : 1;
        }
        default: break;
        }
    } catch (...) {
        CallApplicationHandleException(Data);
        // A failed check keeps the dialog open.
        return Msg == BFFM_VALIDATEFAILEDW ? 1 : 0;
    }
    return 0;
}

int GetTextWidth(const QFont &Font, const QString &Text)
{
    return QFontMetrics(Font).horizontalAdvance(Text);
}

// Drops one character at a time and measures again with the dots included: "Documents" is tried as
// "Document...", then "Documen...". Text that fits comes back unchanged. When no character is left
// the result is "...", even if that is wider than Width.
QString MinimizeString(const QFont &Font, int Width, const QString &Text)
{
    QString Kept = Text;
    QString Shown = Text;
    while (GetTextWidth(Font, Shown) > Width && !Kept.isEmpty()) {
        Kept.chop(1);
        Shown = Kept + QStringLiteral("...");
    }
    return Shown;
}

QString MinimizeString(const QWidget *Wnd, const QString &Text)
{
    return MinimizeString(Wnd->font(), Wnd->contentsRect().width(), Text);
}

// Splits the path into drive, folders and name, then gives up folders from the left until the rest
// fits. The name itself is never cut, so the result may still be wider than Width. "C:/a/b/c.txt"
// goes through "C:/.../b/c.txt", "C:/.../c.txt" and ".../c.txt" to "c.txt".
QString MinimizeName(const QFont &Font, int Width, const QString &FileName)
{
    const qsizetype Slash = FileName.lastIndexOf(u'/');
    QString Dir = FileName.left(Slash + 1);
    const QString Name = FileName.mid(Slash + 1);
    QString Drive;
    if (Dir.size() >= 2 && Dir.at(1) == u':') {
        Drive = Dir.left(2);
        Dir.remove(0, 2);
    }
    while (GetTextWidth(Font, Drive + Dir + Name) > Width && (!Drive.isEmpty() || !Dir.isEmpty())) {
        // Once no real folder is left, the drive and the leading "/" go in one step. The next pass
        // turns ".../" into nothing, which ends the loop.
        if (Dir == QLatin1String("/.../")) {
            Drive.clear();
            Dir = QStringLiteral(".../");
        } else if (!Dir.isEmpty())
            BrowseCutFirstDirectory(Dir);
        else
            Drive.clear();
    }
    return Drive + Dir + Name;
}

QString MinimizeName(const QWidget *Wnd, const QString &FileName)
{
    return MinimizeName(Wnd->font(), Wnd->contentsRect().width(), FileName);
}

bool DirExists(const QString &Dir)
{
    if (Dir.size() == 3 && BrowseIsDriveLetter(Dir.at(0)) && Dir.at(1) == u':' && Dir.at(2) == u'\\')
        return false;  // no drive letters here
    // One trailing separator is removed before the test, but a lone "/" is kept, since it would
    // otherwise become empty and count as missing.
    QString D = Dir;
    if (D.size() > 1 && BrowseIsPathSeparator(D.back()))
        D.chop(1);
    return !D.isEmpty() && QFileInfo(D).isDir();
}

QString FormatSelection(const QString &Path)
{
    if (Path.isEmpty())
        return Path;
    if (Path.size() == 2 && BrowseIsDriveLetter(Path.at(0)) && Path.at(1) == u':')
        return Path + u'\\';
    // Has to come before the general stripping below, which would turn "C:\" back into "C:".
    if (Path.size() == 3 && BrowseIsDriveLetter(Path.at(0)) && Path.at(1) == u':' && Path.at(2) == u'\\')
        return Path;
    if (Path.size() > 1 && BrowseIsPathSeparator(Path.back()))
        return Path.left(Path.size() - 1);
    return Path;
}

// ---- the component

TZpBrowseDirectoryDlg::TZpBrowseDirectoryDlg(TComponent *AOwner) : TComponent(AOwner)
{
    // Without an owner, or with one that is no windowed control, the cast gives null and the main
    // form becomes the parent.
    if (auto *W = dynamic_cast<TWinControl *>(AOwner))
        SetParent(W);
    else
        SetParent(GetApplicationMainForm());
}

TZpBrowseDirectoryDlg::~TZpBrowseDirectoryDlg()
{
    // Withdraws the free notification, so that the parent does not later notify a component that
    // is gone.
    SetParent(nullptr);
}

// The parent is referenced, not owned. The registration moves along with the pointer: Notification
// relies on it to clear FParent when the parent is freed first.
void TZpBrowseDirectoryDlg::SetParent(TWinControl *Value)
{
    if (Value == FParent)
        return;
    if (FParent)
        FParent->RemoveFreeNotification(this);
    FParent = Value;
    if (FParent)
        FParent->FreeNotification(this);
}

void TZpBrowseDirectoryDlg::Notification(TComponent *AComponent, TOperation Operation)
{
    if (Operation == opRemove && AComponent && AComponent == FParent)
        FParent = nullptr;
    TComponent::Notification(AComponent, Operation);
}

// The dialog's owner is the parent, else the component's owner if it is a windowed control, else
// the main form. The call blocks until the dialog closes, and BrowseCallbackProc runs meanwhile.
// Cancelling also clears an earlier selection.
bool TZpBrowseDirectoryDlg::Execute()
{
    FDisplayName.clear();
    QWidget *Owner = FParent;
    if (!Owner)
        Owner = dynamic_cast<TWinControl *>(this->Owner());
    if (!Owner)
        Owner = GetApplicationMainForm();
    const bool WantStatusText = !FStatusText.isEmpty() || FShowSelectionInStatus;
    QString Path, PIDL, Name;
    int Image = -1;
    bool Chosen = false;
    // The handle is reset even when an exception leaves the dialog. The setters test FDlgWnd and
    // would otherwise send messages to a closed window.
    TryFinally(
        [&] {
            Chosen = BrowseDirectory(Path, PIDL, Image, Name, Owner, FTitle, FRoot, FOptions, WantStatusText,
                [this](HWND Wnd, UINT Msg, const QString &Arg) { return BrowseCallbackProc(Wnd, Msg, Arg, this); });
        },
        [&] { FDlgWnd = 0; });
    if (Chosen) {
        FSelection = Path;
        SetSelectionPIDL(PIDL);
        FImageIndex = Image;
        FDisplayName = Name;
    } else {
        FSelection.clear();
        SetSelectionPIDL(QString());
    }
    return Chosen;
}

void TZpBrowseDirectoryDlg::DoInitialized(HWND Wnd)
{
    // Must come first: SendStatusText and SendSelectionToDialog do nothing while the handle is 0.
    FDlgWnd = Wnd;
    TFolderBrowserDialog *D = FolderBrowserOf(Wnd);
    if (FCenter && D)
        if (QScreen *S = D->screen() ? D->screen() : QGuiApplication::primaryScreen()) {
            const QRect G = S->geometry();
            D->move((G.width() - D->width()) / 2, (G.height() - D->height()) / 2);
        }
    // The new style has no status line of its own: ours is shown.
    if (D && (FOptions.Contains(bfNewDialogStyle) || FOptions.Contains(bfUseNewUI)))
        D->ShowStatusLine();
    SendMessage(Wnd, BFFM_ENABLEOK, 0, FEnableOKButton ? 1 : 0);
    if (!FStatusText.isEmpty())
        SendStatusText();
    if (!FSelection.isEmpty() || !FSelectionPIDL.isEmpty())
        SendSelectionToDialog();
    if (!FCaption.isEmpty())
        SendMessage(Wnd, WM_SETTEXT, 0, LPARAM(&FCaption));
    // Called last, so a handler finds the dialog set up and can still change the caption, the
    // selection or the status through the properties.
    if (OnCreate)
        OnCreate(this);
}

void TZpBrowseDirectoryDlg::SendSelectionToDialog()
{
    if (!FDlgWnd)
        return;
    // The path has precedence, and SelectionPIDL counts only when Selection is empty. With both
    // empty this branch runs too and ends at the root.
    if (!FSelection.isEmpty() || FSelectionPIDL.isEmpty()) {
        const QString Formatted = FormatSelection(FSelection);
        // canonicalFilePath resolves links and gives an empty string for a path that does not
        // exist, which leads to the root below.
        const QString Parsed = Formatted.isEmpty() ? QString() : QFileInfo(Formatted).canonicalFilePath();
        if (!Parsed.isEmpty() && SendMessage(FDlgWnd, BFFM_SETSELECTIONW, 1, LPARAM(&Parsed))) {
            FSelectionPIDL = Parsed;
            return;
        }
        // Nothing the tree can show (a missing folder, a file without files shown): no stale
        // earlier choice stands for it, the root is selected.
        FSelectionPIDL.clear();
        if (TFolderBrowserDialog *D = FolderBrowserOf(FDlgWnd))
            D->SelectRoot();
        return;
    }
    FSelection = FSelectionPIDL;
    SendMessage(FDlgWnd, BFFM_SETSELECTIONW, 1, LPARAM(&FSelectionPIDL));
}

void TZpBrowseDirectoryDlg::DoSelChanged(HWND, const QString &Item)
{
    if (!FShowSelectionInStatus && !OnSelChanged)
        return;
    // The status is set before the event, so a handler of OnSelChanged can replace the text.
    if (FShowSelectionInStatus)
        SetStatusText(Item);
    if (OnSelChanged)
        OnSelChanged(this, Item, Item);
}

void TZpBrowseDirectoryDlg::DoValidateFailed(const QString &Path, bool &Cancel)
{
    // Cancel arrives as false, so without a handler the dialog stays open after a wrong name.
    if (OnValidateFailed)
        OnValidateFailed(this, Path, Cancel);
}

void TZpBrowseDirectoryDlg::SetSelection(const QString &Value)
{
    if (Value == FSelection)
        return;
    FSelection = Value;
    if (!FSelection.isEmpty() && !FSelection.endsWith(u'/') && DirExists(FSelection))
        FSelection += u'/';
    // An empty path has to clear the PIDL as well, or SendSelectionToDialog would select by the
    // old one.
    if (FSelection.isEmpty())
        SetSelectionPIDL(QString());
    if (FShowSelectionInStatus)
        SetStatusText(FSelection);
    if (FDlgWnd)
        SendSelectionToDialog();
}

void TZpBrowseDirectoryDlg::SetSelectionPIDL(const QString &Value)
{
    FSelectionPIDL = Value;
}

// A folder is shortened from the left, so its last part stays readable; other text loses its end.
// FStatusText keeps the full text, which lets SetFitStatusText switch between both forms.
QString TZpBrowseDirectoryDlg::FittedStatusText() const
{
    QLabel *Status = FFitStatusText && !FStatusText.isEmpty() ? BrowseStatusControlOf(FDlgWnd) : nullptr;
    if (!Status)
        return FStatusText;
    return DirExists(FStatusText) ? MinimizeName(Status, FStatusText) : MinimizeString(Status, FStatusText);
}

void TZpBrowseDirectoryDlg::SendStatusText()
{
    if (!FDlgWnd)
        return;
    const QString Text = FittedStatusText();
    SendMessage(FDlgWnd, BFFM_SETSTATUSTEXTW, 0, LPARAM(&Text));
}

void TZpBrowseDirectoryDlg::SetStatusText(const QString &Value)
{
    if (Value == FStatusText)
        return;
    FStatusText = Value;
    SendStatusText();
}

void TZpBrowseDirectoryDlg::SetFitStatusText(bool Value)
{
    if (Value == FFitStatusText)
        return;
    FFitStatusText = Value;
    SendStatusText();
}

void TZpBrowseDirectoryDlg::SetEnableOKButton(bool Value)
{
    // Stored in any case: DoInitialized sends the value when the next dialog opens.
    FEnableOKButton = Value;
    if (FDlgWnd)
        SendMessage(FDlgWnd, BFFM_ENABLEOK, 0, Value ? 1 : 0);
}

TZpCaptionString TZpBrowseDirectoryDlg::Caption() const
{
    if (!FDlgWnd)
        return FCaption;
    QString Text;
    SendMessage(FDlgWnd, WM_GETTEXT, BrowseCaptionMax, LPARAM(&Text));
    return Text;
}

void TZpBrowseDirectoryDlg::SetCaption(const TZpCaptionString &Value)
{
    FCaption = Value;
    if (FDlgWnd)
        SendMessage(FDlgWnd, WM_SETTEXT, 0, LPARAM(&FCaption));
}

void TZpBrowseDirectoryDlg::SetOptions(TBrowseFlags Value)
{
    // Compares with the stored, already completed set.
    if (Value == FOptions)
        return;
    // The three rules build on each other and must run in this order. bfIncludeURLs alone adds
    // bfIncludeFiles and bfUseNewUI, and the last rule then adds bfEditBox and bfNewDialogStyle,
    // five flags in all.
    if (Value.Contains(bfIncludeURLs))
        Value |= TBrowseFlags{bfIncludeFiles, bfUseNewUI};
    if (Value.Contains(bfShareable))
        Value.Include(bfUseNewUI);
    if (Value.Contains(bfUseNewUI))
        Value |= TBrowseFlags{bfEditBox, bfNewDialogStyle};
    FOptions = Value;
}

QString TZpBrowseDirectoryDlg::DisplayName() const
{
    if (!FSelectionPIDL.isEmpty())
        return FSelectionPIDL;
    if (!FDisplayName.isEmpty())
        return FDisplayName;
    return FSelection;
}
