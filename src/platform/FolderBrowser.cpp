// The folder browser dialog on a file-system model.
#include "platform/FolderBrowser.h"

#include "platform/Controls.h"
#include "platform/Folders.h"
#include "platform/ModalLoops.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTreeView>
#include <QVBoxLayout>

#include <map>

namespace {

// The open dialogs by handle (user-interface thread only).
std::map<HWND, TFolderBrowserDialog *> &OpenFolderBrowsers()
{
    // Built on first use. A dialog enters itself at the end of its constructor and leaves in its
    // destructor, so an entry never outlives its dialog.
    static std::map<HWND, TFolderBrowserDialog *> Map;
    return Map;
}

// Shows the root folder as the one item at the top: of the rows under the root's parent only the
// root itself passes.
class TBrowseRootFilter : public QSortFilterProxyModel
{
public:
    TBrowseRootFilter(QFileSystemModel *Model, const QString &Root, QObject *Parent)
        : QSortFilterProxyModel(Parent), FModel(Model), FRoot(Root)
    {
        // "/" is itself a top-level row of the model, so its parent is the invalid index; for
        // "/home/ann" the parent is the index of "/home". The index is persistent because the
        // model adds rows while it loads folders, which would make a plain one stale.
        FTopParent = Root == QLatin1String("/") ? QModelIndex() : Model->index(QFileInfo(Root).absolutePath());
        setSourceModel(Model);
    }

protected:
    bool filterAcceptsRow(int Row, const QModelIndex &SourceParent) const override
    {
        // Rows elsewhere must pass, also those above the root: with "/home/ann" as root, refusing
        // "/home" under "/" would leave the tree's root index without a counterpart in the proxy.
        // Under "/home" only "ann" then passes.
        if (SourceParent != FTopParent)
            return true;
        return FModel->filePath(FModel->index(Row, 0, SourceParent)) == FRoot;
    }

private:
    QFileSystemModel *FModel;
    QString FRoot;
    QPersistentModelIndex FTopParent;
};

// Links are resolved, and a path that does not exist gives an empty string, which the callers use
// as their test for existence.
QString FolderBrowserCanonical(const QString &Path)
{
    return Path.isEmpty() ? QString() : QFileInfo(Path).canonicalFilePath();
}

// Both paths must be canonical, as this compares text only.
bool FolderBrowserIsUnder(const QString &Path, const QString &Root)
{
    if (Root == QLatin1String("/"))
        return Path.startsWith(u'/');
    // The added slash keeps "/home/annex" from counting as under "/home/ann". For the root "/" it
    // would give "//", hence the case above.
    return Path == Root || Path.startsWith(Root + u'/');
}

} // namespace

// Paths from GetKnownFolderPath end in "/", those from QStandardPaths do not; the dialog makes
// either canonical before it compares them.
QString ShellFolderPath(int CSIDL)
{
    switch (CSIDL) {
    case 0:   // the desktop
    case 16:  // its folder
    case 25:  // the common desktop folder
        return GetKnownFolderPath(TKnownFolder::kfDesktop);
    case 5: return GetKnownFolderPath(TKnownFolder::kfDocuments);
    case 26: return GetKnownFolderPath(TKnownFolder::kfRoamingAppData);
    case 20: return QStandardPaths::writableLocation(QStandardPaths::FontsLocation);
    case 2:   // programs
    case 11:  // start menu
    case 22:  // common start menu
    case 23:  // common programs
        return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    case 17: return QStringLiteral("/");
    default: return QString();
    }
}

TFolderBrowserDialog::TFolderBrowserDialog(const TBrowseInfo &Info, QWidget *Parent) : QDialog(Parent), FInfo(Info)
{
    // A root that is empty, missing or a file gives way to the home folder, and "/" is used only
    // when that cannot be resolved either.
    FRoot = FolderBrowserCanonical(Info.Root);
    if (FRoot.isEmpty() || !QFileInfo(FRoot).isDir())
        FRoot = FolderBrowserCanonical(QDir::homePath());
    if (FRoot.isEmpty())
        FRoot = QStringLiteral("/");

    auto *Layout = new QVBoxLayout(this);
    FTitle = new QLabel(Info.Title, this);
    FTitle->setWordWrap(true);
    FTitle->setVisible(!Info.Title.isEmpty());
    Layout->addWidget(FTitle);
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("status"));
    // The text is fitted to the line by the caller: it must not widen the dialog.
    FStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FStatus->setVisible((Info.Flags & BIF_STATUSTEXT) != 0);
    Layout->addWidget(FStatus);

    FModel = new QFileSystemModel(this);
    QDir::Filters Filter = QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives;
    if (Info.Flags & BIF_BROWSEINCLUDEFILES)
        Filter |= QDir::Files;
    FModel->setFilter(Filter);
    FModel->setRootPath(FRoot);
    // The filter looks up the root's parent in the model when it is constructed, so the model must
    // have its filter and root path by then.
    auto *Proxy = new TBrowseRootFilter(FModel, FRoot, this);
    FTree = new QTreeView(this);
    FTree->setModel(Proxy);
    FTree->setHeaderHidden(true);
    for (int C = 1; C < FModel->columnCount(); ++C)
        FTree->hideColumn(C);
    // The tree hangs from the parent of the root folder, not from the root, so that the root shows
    // as an item that can be selected. For "/" this is the invalid index, the top of the model.
    FTree->setRootIndex(Proxy->mapFromSource(FRoot == QLatin1String("/") ? QModelIndex()
                                                                          : FModel->index(QFileInfo(FRoot).absolutePath())));
    FTree->setUniformRowHeights(true);
    // The selection as the trees of the program show it: a light blue bar with dark text.
    QPalette Colors = FTree->palette();
    Colors.setColor(QPalette::Highlight, QColor(0x9A, 0xD6, 0xFB));
    Colors.setColor(QPalette::HighlightedText, Qt::black);
    FTree->setPalette(Colors);
    Layout->addWidget(FTree, 1);

    FEdit = new QLineEdit(this);
    FEdit->setVisible((Info.Flags & BIF_EDITBOX) != 0);
    Layout->addWidget(FEdit);

    auto *Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    FOK = Buttons->button(QDialogButtonBox::Ok);
    FCancel = Buttons->button(QDialogButtonBox::Cancel);
    Layout->addWidget(Buttons);
    // Our own handling: the typed name is checked before the dialog may close.
    connect(FOK, &QPushButton::clicked, this, [this] { TryAccept(); });
    connect(FCancel, &QPushButton::clicked, this, [this] { reject(); });
    // Must come after setModel, which gives the tree the selection model connected here.
    connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { CurrentChanged(); });

    resize(360, 420);
    // From here on messages sent to FWnd arrive in HandleMessage, and FolderBrowserOf finds the
    // dialog by the same handle.
    FWnd = AllocateHWnd([this](TMessage &M) { HandleMessage(M); });
    OpenFolderBrowsers()[FWnd] = this;
}

TFolderBrowserDialog::~TFolderBrowserDialog()
{
    // Taken out of the map before the handle is released, so that the map never holds a dead
    // handle.
    OpenFolderBrowsers().erase(FWnd);
    DeallocateHWnd(FWnd);
}

// The current index belongs to the proxy and must be mapped back before the file model can name
// its path. A selected link answers its target, and an entry deleted meanwhile answers an empty
// path.
QString TFolderBrowserDialog::SelectedPath() const
{
    const auto *Proxy = static_cast<const QSortFilterProxyModel *>(FTree->model());
    const QModelIndex Current = FTree->currentIndex();
    if (!Current.isValid())
        return QString();
    return FolderBrowserCanonical(FModel->filePath(Proxy->mapToSource(Current)));
}

// Also refuses a path outside the root, and a file unless BIF_BROWSEINCLUDEFILES is set. Every
// check comes before the tree is touched, so a refusal leaves the selection alone.
bool TFolderBrowserDialog::SelectPath(const QString &Path)
{
    const QString Canonical = FolderBrowserCanonical(Path);
    if (Canonical.isEmpty() || !FolderBrowserIsUnder(Canonical, FRoot))
        return false;
    const QFileInfo Info(Canonical);
    if (!Info.isDir() && !(Info.isFile() && (FInfo.Flags & BIF_BROWSEINCLUDEFILES)))
        return false;
    const auto *Proxy = static_cast<const QSortFilterProxyModel *>(FTree->model());
    const QModelIndex Index = Proxy->mapFromSource(FModel->index(Canonical));
    if (!Index.isValid())
        return false;
    // When this changes the current item, CurrentChanged runs and the caller's callback hears
    // BFFM_SELCHANGED before SelectPath returns.
    FTree->setCurrentIndex(Index);
    FTree->scrollTo(Index);
    return true;
}

void TFolderBrowserDialog::SelectRoot()
{
    SelectPath(FRoot);
}

void TFolderBrowserDialog::SetStatusText(const QString &Text)
{
    FStatus->setText(Text);
}

void TFolderBrowserDialog::ShowStatusLine()
{
    FStatus->setVisible(true);
    // Laid out at once, so that a text fitted next is measured against its real width.
    layout()->activate();
}

void TFolderBrowserDialog::EnableOK(bool Value)
{
    FOK->setEnabled(Value);
}

void TFolderBrowserDialog::CurrentChanged()
{
    const QString Path = SelectedPath();
    // fileName() of "/" is empty, so the root is shown by its path. TryAccept derives the name in
    // the same way to tell an untouched edit line from a typed name; the two must stay alike.
    FEdit->setText(Path == QLatin1String("/") ? Path : QFileInfo(Path).fileName());
    if (FInfo.Callback)
        FInfo.Callback(FWnd, BFFM_SELCHANGED, Path);
}

void TFolderBrowserDialog::TryAccept()
{
    const QString Selected = SelectedPath();
    // A hidden edit line still holds the name of the selection, but counts as nothing typed.
    const QString Typed = FEdit->isVisible() ? FEdit->text().trimmed() : QString();
    const QString SelectedName = Selected == QLatin1String("/") ? Selected : QFileInfo(Selected).fileName();
    // An edit line that only repeats the selection stands for the selection itself. Looked up as a
    // typed name, "docs" with "/home/ann/docs" selected would mean "/home/ann/docs/docs".
    if (Typed.isEmpty() || Typed == SelectedName) {
        if (Selected.isEmpty())
            return;
        FResult = Selected;
        accept();
        return;
    }
    // A typed name: absolute, or inside the selected folder.
    const QString Candidate = FolderBrowserCanonical(
        QDir::isAbsolutePath(Typed) ? Typed : (Selected.isEmpty() ? FRoot : Selected) + u'/' + Typed);
    // Candidate is empty when the typed name does not exist. With "/home/ann" selected, "music" is
    // tried as "/home/ann/music"; with nothing selected, it is tried below the root.
    const QFileInfo Info(Candidate);
    if (!Candidate.isEmpty() && (Info.isDir() || (Info.isFile() && (FInfo.Flags & BIF_BROWSEINCLUDEFILES)))) {
        FResult = Candidate;
        accept();
        return;
    }
    // The callback alone decides about a bad name here, and the selection is not taken in its
    // place. BIF_VALIDATE without a callback falls through to the selection.
    if ((FInfo.Flags & BIF_VALIDATE) && FInfo.Callback) {
        if (FInfo.Callback(FWnd, BFFM_VALIDATEFAILEDW, Typed) == 0)
            reject();
        return;
    }
    // Without validation a name that is no folder is not taken; the selection is.
    if (Selected.isEmpty())
        return;
    FResult = Selected;
    accept();
}

// Strings are read and written through the sender's pointer during the call, so the QString must
// live until the message has been handled. A null pointer is passed over.
void TFolderBrowserDialog::HandleMessage(TMessage &M)
{
    M.Result = 0;
    switch (M.Msg) {
    case BFFM_ENABLEOK: EnableOK(M.LParam != 0); break;
    case BFFM_SETSELECTIONW:
        // WParam must be non-zero to say that LParam points to a path; the other form, an
        // item-identifier list, is not supported and answers 0.
        if (M.WParam && M.LParam)
            M.Result = SelectPath(*reinterpret_cast<const QString *>(M.LParam)) ? 1 : 0;
        break;
    case BFFM_SETSTATUSTEXTW:
        if (M.LParam)
            SetStatusText(*reinterpret_cast<const QString *>(M.LParam));
        break;
    case WM_SETTEXT:
        if (M.LParam)
            setWindowTitle(*reinterpret_cast<const QString *>(M.LParam));
        M.Result = 1;
        break;
    case WM_GETTEXT:
        if (M.LParam) {
            // With WParam 5 the title "Documents" is copied as "Docum" and the result is 5, the
            // number of characters copied.
            const QString T = windowTitle().left(int(M.WParam));
            *reinterpret_cast<QString *>(M.LParam) = T;
            M.Result = T.size();
        }
        break;
    default: M.Result = DefWindowProc(FWnd, M.Msg, M.WParam, M.LParam); break;
    }
}

TFolderBrowserDialog *FolderBrowserOf(HWND Wnd)
{
    const auto It = OpenFolderBrowsers().find(Wnd);
    return It == OpenFolderBrowsers().end() ? nullptr : It->second;
}

bool BrowseForFolder(const TBrowseInfo &Info, QString &Path)
{
    // Cleared first, so that a cancelled dialog leaves no earlier path with the caller.
    Path.clear();
    TFolderBrowserDialog Dialog(Info, Info.Owner);
    // Once the dialog runs: the caller's set-up first, then the root unless it chose a folder.
    QMetaObject::invokeMethod(
        &Dialog,
        [&Dialog, &Info] {
            // Queued, this runs only once the dialog's event loop does, when the callback can
            // already send messages to the handle. The dialog is also the context object, so the
            // call is dropped if the dialog is destroyed first.
            if (Info.Callback)
                Info.Callback(Dialog.Handle(), BFFM_INITIALIZED, QString());
            // The callback may have closed the dialog or selected a folder; the root is selected
            // only when neither happened.
            if (Dialog.isVisible() && Dialog.SelectedPath().isEmpty())
                Dialog.SelectRoot();
        },
        Qt::QueuedConnection);
    if (ExecDialog(Dialog) != QDialog::Accepted)
        return false;
    Path = Dialog.Result();
    return !Path.isEmpty();
}
