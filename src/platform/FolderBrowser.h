#pragma once
// The folder browser: a dialog of our own on Qt in place of the desktop's folder chooser, so
// that every message a caller sends reaches it and it runs without a display. A folder tree (files
// too with BIF_BROWSEINCLUDEFILES) under a root folder, the title above it, an optional status
// line, an optional edit line for a typed name, OK and Cancel. There are no item-identifier
// lists: a folder is its canonical path. While the dialog is open it has a window handle that
// takes BFFM_ENABLEOK, BFFM_SETSELECTIONW, BFFM_SETSTATUSTEXTW, WM_SETTEXT and WM_GETTEXT (texts
// as a QString pointer in LParam; WM_GETTEXT copies at most WParam characters), and the caller's
// callback hears BFFM_INITIALIZED, BFFM_SELCHANGED and BFFM_VALIDATEFAILEDW.
#include "platform/Messages.h"

#include <QDialog>
#include <QString>

#include <functional>

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_DONTGOBELOWDOMAIN = 0x0002;
constexpr UINT BIF_STATUSTEXT = 0x0004;
constexpr UINT BIF_RETURNFSANCESTORS = 0x0008;
constexpr UINT BIF_EDITBOX = 0x0010;
constexpr UINT BIF_VALIDATE = 0x0020;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;
constexpr UINT BIF_BROWSEINCLUDEURLS = 0x0080;
constexpr UINT BIF_BROWSEFORCOMPUTER = 0x1000;
constexpr UINT BIF_BROWSEFORPRINTER = 0x2000;
constexpr UINT BIF_BROWSEINCLUDEFILES = 0x4000;
constexpr UINT BIF_SHAREABLE = 0x8000;

constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SELCHANGED = 2;
constexpr UINT BFFM_VALIDATEFAILEDW = 4;
constexpr UINT BFFM_ENABLEOK = WM_USER + 101;
constexpr UINT BFFM_SETSELECTIONW = WM_USER + 103;
constexpr UINT BFFM_SETSTATUSTEXTW = WM_USER + 104;

// The known shell folders by their numbers, as folders of this system: the desktop kinds the XDG
// desktop, 5 the documents, 26 the application data, 20 the fonts, 2, 11, 22 and 23 the
// applications, 17 (the drives) "/". Folders without a counterpart here (control panel,
// printers, network, recycle bin ...) and unknown numbers answer an empty path.
QString ShellFolderPath(int CSIDL);

// Msg: BFFM_INITIALIZED (Path empty), BFFM_SELCHANGED (the new selection's path, empty for none)
// or BFFM_VALIDATEFAILEDW (the typed text; a non-zero answer keeps the dialog open, zero closes it
// as cancelled). Other answers are ignored.
using TBrowseCallback = std::function<int(HWND Wnd, UINT Msg, const QString &Path)>;

struct TBrowseInfo
{
    QWidget *Owner = nullptr;
    // The folder the tree starts at; empty or missing: "/".
    QString Root;
    QString Title;
    UINT Flags = 0;
    TBrowseCallback Callback;
};

class TFolderBrowserDialog : public QDialog
{
public:
    TFolderBrowserDialog(const TBrowseInfo &Info, QWidget *Parent);
    ~TFolderBrowserDialog() override;

    HWND Handle() const { return FWnd; }
    // The canonical folder the tree starts at.
    const QString &RootPath() const { return FRoot; }
    // The selected folder (canonical, no trailing "/" but for the root "/"); empty for none.
    QString SelectedPath() const;
    // A path that does not exist leaves the selection as it is and answers false.
    bool SelectPath(const QString &Path);
    void SelectRoot();
    void SetStatusText(const QString &Text);
    void ShowStatusLine();
    void EnableOK(bool Value);

    QTreeView *Tree() const { return FTree; }
    QFileSystemModel *Model() const { return FModel; }
    QLabel *TitleLabel() const { return FTitle; }
    QLabel *StatusLabel() const { return FStatus; }
    QLineEdit *EditBox() const { return FEdit; }
    QPushButton *OKButton() const { return FOK; }
    QPushButton *CancelButton() const { return FCancel; }

    // What the dialog chose when it closed with OK.
    const QString &Result() const { return FResult; }

private:
    void HandleMessage(TMessage &M);
    void CurrentChanged();
    void TryAccept();

    TBrowseInfo FInfo;
    HWND FWnd = 0;
    QString FRoot;
    QString FResult;
    QFileSystemModel *FModel = nullptr;
    QTreeView *FTree = nullptr;
    QLabel *FTitle = nullptr;
    QLabel *FStatus = nullptr;
    QLineEdit *FEdit = nullptr;
    QPushButton *FOK = nullptr;
    QPushButton *FCancel = nullptr;
};

// Runs the dialog modally; true and Path when a folder (or a file, with BIF_BROWSEINCLUDEFILES)
// was chosen, false and an empty Path when it was cancelled.
bool BrowseForFolder(const TBrowseInfo &Info, QString &Path);
// The open dialog behind a handle the callback was given; nullptr when there is none.
TFolderBrowserDialog *FolderBrowserOf(HWND Wnd);
