#pragma once
// The folder picker: a component that runs the platform's folder browser and answers the chosen
// folder. Beside the plain dialog it offers a root folder, a preselected folder, a status line
// that can follow the selection (shortened to fit), control of the OK button, centring on the
// screen, the window caption, and events for creation, selection changes and typed names that
// are no folder. While the dialog is open (Handle set) property writes reach it at once.
//
// There are no shell item-identifier lists here: SelectionPIDL is the chosen folder's canonical
// path and DisplayName its path. bfComputers, bfPrinters, bfDomainOnly and bfShareable only take
// part in the option rules, and ImageIndex stays -1 (there is no system image list). A
// preselection that names no folder selects the root and clears SelectionPIDL.
#include "package/visual/ZpUDef.h"
#include "platform/Component.h"
#include "platform/Messages.h"
#include "platform/Sets.h"

#include <QString>

#include <functional>

class QFont;
class QWidget;
class TWinControl;

enum TRootID {
    idDesktop,
    idInternet,
    idPrograms,
    idControlPanel,
    idPrinters,
    idPersonal,
    idFavorites,
    idStartup,
    idRecent,
    idSendTo,
    idRecycleBin,
    idStartMenu,
    idDesktopDirectory,
    idDrives,
    idNetwork,
    idNetHood,
    idFonts,
    idTemplates,
    idCommonStartMenu,
    idCommonPrograms,
    idCommonStartup,
    idCommonDesktopDirectory,
    idAppData,
    idPrintHood,
    idDesktopExpanded
};

enum TBrowseFlag {
    bfDirectoriesOnly,
    bfDomainOnly,
    bfAncestors,
    bfComputers,
    bfPrinters,
    bfIncludeFiles,
    bfEditBox,
    bfIncludeURLs,
    bfNewDialogStyle,
    bfShareable,
    bfUseNewUI
};
using TBrowseFlags = TSet<TBrowseFlag>;

using TBDSelChangedEvent = std::function<void(TObject *Sender, const QString &NewSel, const QString &NewSelPIDL)>;
using TBDValidateFailedEvent = std::function<void(TObject *Sender, const QString &Path, bool &Cancel)>;

class TZpBrowseDirectoryDlg : public TComponent
{
    ZP_CLASSNAME(TZpBrowseDirectoryDlg)
    friend int BrowseCallbackProc(HWND Wnd, UINT Msg, const QString &Arg, TZpBrowseDirectoryDlg *Data);

public:
    explicit TZpBrowseDirectoryDlg(TComponent *AOwner);
    ~TZpBrowseDirectoryDlg() override;

    // Whether a folder was chosen; Selection and SelectionPIDL hold it, or are empty.
    virtual bool Execute();

    const QString &Selection() const { return FSelection; }
    // An existing folder gets a trailing "/".
    void SetSelection(const QString &Value);
    const QString &Title() const { return FTitle; }
    void SetTitle(const QString &Value) { FTitle = Value; }
    TRootID Root() const { return FRoot; }
    void SetRoot(TRootID Value) { FRoot = Value; }
    TBrowseFlags Options() const { return FOptions; }
    void SetOptions(TBrowseFlags Value);
    bool Center() const { return FCenter; }
    void SetCenter(bool Value) { FCenter = Value; }
    const QString &StatusText() const { return FStatusText; }
    void SetStatusText(const QString &Value);
    bool FitStatusText() const { return FFitStatusText; }
    void SetFitStatusText(bool Value);
    bool EnableOKButton() const { return FEnableOKButton; }
    void SetEnableOKButton(bool Value);
    int ImageIndex() const { return FImageIndex; }
    // While open: the dialog's window text (at most 255 characters).
    TZpCaptionString Caption() const;
    void SetCaption(const TZpCaptionString &Value);
    bool ShowSelectionInStatus() const { return FShowSelectionInStatus; }
    void SetShowSelectionInStatus(bool Value) { FShowSelectionInStatus = Value; }

    TWinControl *Parent() const { return FParent; }
    void SetParent(TWinControl *Value);
    const QString &SelectionPIDL() const { return FSelectionPIDL; }
    void SetSelectionPIDL(const QString &Value);
    QString DisplayName() const;
    HWND Handle() const { return FDlgWnd; }

    TBDSelChangedEvent OnSelChanged;
    TNotifyEvent OnCreate;
    TBDValidateFailedEvent OnValidateFailed;

    void Notification(TComponent *AComponent, TOperation Operation) override;

protected:
    virtual void DoInitialized(HWND Wnd);
    virtual void DoSelChanged(HWND Wnd, const QString &Item);
    virtual void DoValidateFailed(const QString &Path, bool &Cancel);

private:
    void SendSelectionToDialog();
    void SendStatusText();
    QString FittedStatusText() const;

    HWND FDlgWnd = 0;
    TZpCaptionString FCaption;
    TWinControl *FParent = nullptr;
    bool FShowSelectionInStatus = false;
    bool FFitStatusText = true;
    QString FTitle;
    TRootID FRoot = idDesktop;
    TBrowseFlags FOptions;
    QString FSelection;
    bool FCenter = true;
    QString FStatusText;
    bool FEnableOKButton = true;
    int FImageIndex = -1;
    QString FSelectionPIDL;
    QString FDisplayName;
};

// The shell folder number of a root, and the dialog flags of options.
int ConvertRoot(TRootID Root);
UINT ConvertFlags(TBrowseFlags Flags);
// Runs the dialog under Owner; true with the chosen Path (its canonical form in PIDL) on success.
bool BrowseDirectory(QString &Path, QString &PIDL, int &ImageIndex, QString &DisplayName, QWidget *Owner,
    const QString &Title, TRootID Root, TBrowseFlags Options, bool WantStatusText,
    const std::function<int(HWND Wnd, UINT Msg, const QString &Arg)> &Callback);
int BrowseCallbackProc(HWND Wnd, UINT Msg, const QString &Arg, TZpBrowseDirectoryDlg *Data);

// A path shortened to Width: leading folders give way to ".../", then the drive, then the rest.
QString MinimizeName(const QFont &Font, int Width, const QString &FileName);
QString MinimizeName(const QWidget *Wnd, const QString &FileName);
// A text shortened to Width by dropping its last characters behind "...".
QString MinimizeString(const QFont &Font, int Width, const QString &Text);
QString MinimizeString(const QWidget *Wnd, const QString &Text);
int GetTextWidth(const QFont &Font, const QString &Text);
// Whether Dir (one trailing separator allowed) is an existing folder; a drive root "X:\" is none.
bool DirExists(const QString &Dir);
// "C:" gets "\", "C:\" stays, any other path loses one trailing separator ("/" itself stays).
QString FormatSelection(const QString &Path);
