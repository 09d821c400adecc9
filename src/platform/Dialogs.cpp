/*
 * Shows message, input, colour and file dialogs over the active form, or passes the question to an
 * installed responder and opens no window. The responder is tested first; without one a Qt dialog
 * is run and its answer translated to an mr code or a bool. The input, colour and file dialogs
 * change the caller's values only when the answer is OK. File dialogs also use a proxy model for
 * the list's texts and a store of layouts per DPI, applied when the dialog shows and saved after
 * each round.
 */
#include "platform/Dialogs.h"

#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/ModalLoops.h"
#include "platform/SysUtils.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QLineEdit>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>

#include <algorithm>
#include <map>
#include <vector>

namespace {
// Built on first use, so it can be set even while other statics are being initialised.
TDialogResponder &Responder()
{
    static TDialogResponder R;
    return R;
}

QWidget *DialogParent()
{
    return Screen->ActiveForm();
}
} // namespace

void SetDialogResponder(TDialogResponder Value)
{
    Responder() = std::move(Value);
}

bool DialogResponderSet()
{
    return bool(Responder());
}

// Without a responder the answer is mrCancel and Value stays as it was.
int AskDialogResponder(const QString &Kind, const QString &Text, QString &Value)
{
    // A copy: the responder may replace itself while it answers.
    const TDialogResponder R = Responder();
    return R ? R(Kind, Text, Value) : mrCancel;
}

void ShowMessage(const QString &Msg)
{
    if (Responder()) {
        QString V;
        // The result is dropped, as a message leaves nothing to choose.
        Responder()(QStringLiteral("message"), Msg, V);
        return;
    }
    QMessageBox::information(DialogParent(), QApplication::applicationName(), Msg);
}

// A responder is told neither the type nor the buttons, and its result goes back as it is. The
// unnamed last parameter has no effect.
int MessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int)
{
    if (Responder()) {
        QString V;
        return Responder()(QStringLiteral("dialog"), Msg, V);
    }
    // Read forwards to pick Qt's buttons, and backwards, first match first, to turn Qt's answer
    // into an mr code.
    static const std::pair<TMsgDlgBtn, std::pair<QMessageBox::StandardButton, int>> Map[] = {
        {mbYes, {QMessageBox::Yes, mrYes}},           {mbNo, {QMessageBox::No, mrNo}},
        {mbOK, {QMessageBox::Ok, mrOk}},              {mbCancel, {QMessageBox::Cancel, mrCancel}},
        {mbAbort, {QMessageBox::Abort, mrAbort}},     {mbRetry, {QMessageBox::Retry, mrRetry}},
        {mbIgnore, {QMessageBox::Ignore, mrIgnore}},  {mbAll, {QMessageBox::YesAll, mrAll}},
        {mbNoToAll, {QMessageBox::NoToAll, mrNoToAll}}, {mbYesToAll, {QMessageBox::YesToAll, mrYesToAll}},
        {mbHelp, {QMessageBox::Help, mrHelp}},        {mbClose, {QMessageBox::Close, mrClose}},
    };
    QMessageBox::StandardButtons B;
    for (const auto &[Btn, Pair] : Map)
        if (Buttons.Contains(Btn))
            B |= Pair.first;
    // An empty set still gives the user an OK button to leave by.
    if (!B)
        B = QMessageBox::Ok;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    switch (DlgType) {
    case mtWarning: Icon = QMessageBox::Warning; break;
    case mtError: Icon = QMessageBox::Critical; break;
    case mtInformation: Icon = QMessageBox::Information; break;
    case mtConfirmation: Icon = QMessageBox::Question; break;
    default: break;
    }
    QMessageBox Box(Icon, QApplication::applicationName(), Msg, B, DialogParent());
    const int R = ExecDialog(Box);
    for (const auto &[Btn, Pair] : Map)
        if (Pair.first == R)
            return Pair.second;
    // Reached when the box ended without a button from the table.
    return mrCancel;
}

bool InputQuery(const QString &ACaption, const QString &APrompt, QString &Value)
{
    if (Responder()) {
        // The responder works on a copy, so a refusal leaves Value alone even if V was changed.
        QString V = Value;
        if (Responder()(QStringLiteral("input"), APrompt, V) != mrOk)
            return false;
        Value = V;
        return true;
    }
    bool Ok = false;
    const QString R = QInputDialog::getText(DialogParent(), ACaption, APrompt, QLineEdit::Normal, Value, &Ok);
    if (Ok)
        Value = R;
    return Ok;
}

bool InputQuery(const QString &ACaption, const QStringList &APrompts, QStringList &AValues)
{
    // Brought to one value per prompt: with three prompts, the single value "a" becomes "a", "",
    // "", while surplus values are cut. After OK the caller's list has that length too.
    QStringList Values = AValues;
    while (Values.size() < APrompts.size())
        Values << QString();
    Values = Values.mid(0, APrompts.size());
    if (Responder()) {
        // Line breaks cannot be typed into the fields, so one value a line is unambiguous.
        QString V = Values.join(QLatin1Char('\n'));
        // The caption comes first, then one prompt a line: "Login" with "User" and "Code" arrives
        // as three lines.
        const QString Text = ACaption + QLatin1Char('\n') + APrompts.join(QLatin1Char('\n'));
        if (Responder()(QStringLiteral("inputs"), Text, V) != mrOk)
            return false;
        const QStringList Answer = V.split(QLatin1Char('\n'));
        // The number of fields stays fixed: for two fields the answer "x" gives "x" and "", and a
        // third line would be ignored.
        for (qsizetype I = 0; I < Values.size(); ++I)
            Values[I] = I < Answer.size() ? Answer[I] : QString();
        AValues = Values;
        return true;
    }
    QDialog Dialog(DialogParent());
    Dialog.setWindowTitle(ACaption);
    auto *Layout = new QFormLayout(&Dialog);
    // Borrowed pointers in the order of the prompts. Dialog owns the edits, so their texts must be
    // read before it goes out of scope.
    std::vector<QLineEdit *> Edits;
    for (qsizetype I = 0; I < APrompts.size(); ++I) {
        auto *E = new QLineEdit(Values[I], &Dialog);
        E->setMinimumWidth(280);
        Layout->addRow(APrompts[I], E);
        Edits.push_back(E);
    }
    auto *Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
    QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
    Layout->addRow(Buttons);
    if (ExecDialog(Dialog) != QDialog::Accepted)
        return false;
    for (std::size_t I = 0; I < Edits.size(); ++I)
        Values[qsizetype(I)] = Edits[I]->text();
    AValues = Values;
    return true;
}

bool TColorDialog::Execute()
{
    // Cut to 24 bits, so the responder gets exactly six hex digits: 255 becomes "$0000FF".
    const TColor Start = ColorToRGB(FColor) & 0xFFFFFF;
    if (Responder()) {
        const QString Text = "$" + IntToHex(Start, 6);
        QString V = Text;
        if (Responder()(QStringLiteral("color"), Text, V) != mrOk)
            return false;
        int Chosen = 0;
        // An answer that is not a number counts as cancelled and leaves FColor alone.
        if (!TryStrToInt(V, Chosen))
            return false;
        FColor = Chosen;
        return true;
    }
    QColorDialog Dlg(ToQColor(Start), DialogParent());
    Dlg.setOption(QColorDialog::DontUseNativeDialog);
    if (ExecDialog(Dlg) != QDialog::Accepted)
        return false;
    // selectedColor is set only once the dialog is accepted, hence the check before it.
    FColor = FromQColor(Dlg.selectedColor());
    return true;
}

// ---- file dialogs ----

QStringList FileDialogNameFilters(const QString &Filter)
{
    QStringList Result;
    const QStringList Parts = Filter.split(u'|');
    for (qsizetype I = 0; I + 1 < Parts.size(); I += 2) {
        QStringList Patterns = Parts[I + 1].split(u';', Qt::SkipEmptyParts);
        for (QString &P : Patterns) {
            P = P.trimmed();
            // Qt takes the dot literally, so "*.*" would hide names without one.
            if (P == QLatin1String("*.*"))
                P = QStringLiteral("*");
        }
        // The description's own "(...)" gives way to the patterns Qt reads from the end.
        QString Description = Parts[I].trimmed();
        if (Description.endsWith(u')')) {
            // Only the last bracket goes: "Images (all) (*.png)" keeps "Images (all)".
            const qsizetype Open = Description.lastIndexOf(u'(');
            if (Open >= 0)
                Description = Description.left(Open).trimmed();
        }
        Result.append(Description + QStringLiteral(" (") + Patterns.join(u' ') + u')');
    }
    return Result;
}

namespace {

// The file list of Qt's dialog in the program's language: Qt writes sizes and dates in the
// format of the session's locale and leaves the folders' kind untranslated, whatever language
// the program speaks.
class TFileListInLanguage : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Replaces only the displayed text of columns 1 to 3, which are size, kind and date in
    // QFileSystemModel. Other roles, the name column, a folder's size and a file's kind pass
    // through from Qt.
    QVariant data(const QModelIndex &Index, int Role) const override
    {
        const auto *Files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (Role != Qt::DisplayRole || !Files || !Index.isValid())
            return QIdentityProxyModel::data(Index, Role);
        // The file model understands only its own indexes, not those of the proxy.
        const QModelIndex Source = mapToSource(Index);
        switch (Index.column()) {
        case 1:
            if (!Files->isDir(Source))
                return QLocale().formattedDataSize(Files->size(Source));
            break;
        case 2:
            if (Files->isDir(Source))
                return QCoreApplication::translate("QFileDialog", "Folder");
            break;
        case 3:
            return QLocale().toString(Files->lastModified(Source), QLocale::ShortFormat);
        default: break;
        }
        return QIdentityProxyModel::data(Index, Role);
    }
};

// Reduces "*.txt", ".txt" and "txt" to "txt", since the dot is added later. A wildcard that is
// left over, as from "*.*", gives an empty string, which means no default extension.
QString PlainExtension(const QString &DefaultExt)
{
    QString E = DefaultExt.trimmed();
    if (E.startsWith(u'*'))
        E.remove(0, 1);
    if (E.startsWith(u'.'))
        E.remove(0, 1);
    return E.contains(u'*') || E.contains(u'?') ? QString() : E;
}

// Qt's file dialog comes up in a size of its own that ignores the DPI (at 144 DPI its columns
// ran past its right edge), with its side bar as wide as whatever DPI last left it in
// QtProject.conf, a file that every Qt program of the user shares. The program sizes the dialog
// for the screen's DPI itself, and keeps the user's size and side bar per DPI for the session.
// The name column stretches over what the other columns leave.
struct TFileDialogLayout
{
    QSize Size;
    // The bytes of QSplitter::saveState; empty if the dialog had no splitter.
    QByteArray Splitter;
};

std::map<int, TFileDialogLayout> &FileDialogLayouts()
{
    static std::map<int, TFileDialogLayout> Layouts;
    return Layouts;
}

// Falls back to 96, the unscaled DPI, while there is no Screen or it reports nothing positive.
int FileDialogDPI()
{
    return Screen && Screen->PixelsPerInch() > 0 ? Screen->PixelsPerInch() : 96;
}

void LayOutFileDialog(QFileDialog &Dlg)
{
    const int DPI = FileDialogDPI();
    // Scales from 96 DPI: at 144 DPI, 780 becomes 1170 and 120 becomes 180.
    const auto Px = [DPI](int Value) { return qRound(Value * DPI / 96.0); };
    // The object name is the one Qt's own dialog uses inside. If it is not found, only the size is
    // handled.
    auto *Splitter = Dlg.findChild<QSplitter *>(QStringLiteral("splitter"));
    const auto Kept = FileDialogLayouts().find(DPI);
    if (Kept != FileDialogLayouts().end()) {
        Dlg.resize(Kept->second.Size);
        if (Splitter)
            Splitter->restoreState(Kept->second.Splitter);
        return;
    }
    QSize Size(Px(780), Px(460));
    // Each side is limited by itself: 1170 x 690 on a free area of 1024 x 768 becomes 1024 x 690.
    if (const QScreen *Where = Dlg.screen())
        Size = Size.boundedTo(Where->availableGeometry().size());
    Dlg.resize(Size);
    // The side bar gets its scaled width and the file list the rest, 180 and 990 at 144 DPI if the
    // screen is wide enough.
    if (Splitter && Splitter->count() == 2)
        Splitter->setSizes({Px(120), Size.width() - Px(120)});
}

// Qt's dialog sets its own size while it shows: the layout goes on when it has shown.
class TFileDialogLayoutOnShow : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // Once per dialog: when Run shows it again after a refused overwrite, the size the user
        // gave it must stay.
        if (Event->type() == QEvent::Show && !FDone)
            if (auto *Dlg = qobject_cast<QFileDialog *>(Watched)) {
                FDone = true;
                LayOutFileDialog(*Dlg);
            }
        // False lets the dialog handle the event as well.
        return false;
    }

private:
    bool FDone = false;
};

void KeepFileDialogLayout(QFileDialog &Dlg)
{
    // The first dialog at a DPI creates the entry, later ones overwrite it.
    TFileDialogLayout &Layout = FileDialogLayouts()[FileDialogDPI()];
    Layout.Size = Dlg.size();
    if (auto *Splitter = Dlg.findChild<QSplitter *>(QStringLiteral("splitter")))
        Layout.Splitter = Splitter->saveState();
}

} // namespace

void ForgetFileDialogLayouts()
{
    FileDialogLayouts().clear();
}

bool TOpenDialog::Execute()
{
    return Run(false);
}

bool TOpenDialog::Run(bool Save)
{
    const QString Ext = PlainExtension(DefaultExt);
    // Adds the extension only to a name without one: with "txt", "notes" becomes "notes.txt" and
    // "notes.md" stays. It serves the responder's answer; the dialog gets the same from
    // setDefaultSuffix.
    const auto WithExtension = [&](const QString &Name) {
        if (Ext.isEmpty() || Name.isEmpty() || !QFileInfo(Name).suffix().isEmpty())
            return Name;
        return Name + u'.' + Ext;
    };
    if (Responder()) {
        QString V = FileName;
        // An empty name counts as cancelled, even with mrOk.
        if (Responder()(Save ? QStringLiteral("save") : QStringLiteral("open"), Filter, V) != mrOk || V.isEmpty())
            return false;
        FileName = WithExtension(V);
        return true;
    }
    QFileDialog Dlg(DialogParent(), Title);
    // The proxy model and the splitter lookup work only with Qt's own dialog, not with a native
    // one.
    Dlg.setOption(QFileDialog::DontUseNativeDialog);
    Dlg.setProxyModel(new TFileListInLanguage(&Dlg));
    Dlg.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile accepts a name that does not exist yet, which saving needs.
    Dlg.setFileMode(Save || !Options.Contains(ofFileMustExist) ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name that exists already is asked about here, after the dialog, rather than by the
    // dialog's own box: that box is a window of the dialog's, and over the program's forms it
    // came up unpainted on X (a black rectangle whose buttons worked unseen).
    const bool AskOverwrite = Save && Options.Contains(ofOverwritePrompt);
    Dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList Filters = FileDialogNameFilters(Filter);
    if (!Filters.isEmpty()) {
        Dlg.setNameFilters(Filters);
        // FilterIndex counts from 1, so 2 selects the second filter. Values below 1 count as 1,
        // and one past the end selects the first.
        Dlg.selectNameFilter(Filters.value(std::max(FilterIndex, 1) - 1, Filters.first()));
    }
    Dlg.setDefaultSuffix(Ext);
    const QFileInfo Start(FileName);
    // Only a name with a "/" sets the folder. A bare "a.txt" would resolve to the current
    // directory, which exists, and InitialDir would be passed over.
    if (!FileName.isEmpty() && Start.dir().exists() && FileName.contains(u'/'))
        Dlg.setDirectory(Start.absolutePath());
    else if (!InitialDir.isEmpty())
        Dlg.setDirectory(InitialDir);
    if (!FileName.isEmpty())
        Dlg.selectFile(Start.fileName());
    // Owned by Dlg, so the filter lives just as long as the dialog it watches.
    Dlg.installEventFilter(new TFileDialogLayoutOnShow(&Dlg));
    QString Chosen;
    for (;;) {
        const int Result = ExecDialog(Dlg);
        // Comes before the result is looked at, so a cancelled dialog keeps its layout too.
        KeepFileDialogLayout(Dlg);
        if (Result != QDialog::Accepted || Dlg.selectedFiles().isEmpty())
            return false;
        Chosen = Dlg.selectedFiles().first();
        if (!AskOverwrite || !QFileInfo::exists(Chosen))
            break;
        // The wording is that of Qt's own question, so Qt's translations for this context apply; a
        // changed text would no longer be found there.
        const QString Question = QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
                                     .arg(QFileInfo(Chosen).fileName());
        if (MessageDlg(Question, mtWarning, TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes)
            break;
        // "No": back to the dialog, in the file's folder (the name may have been typed with
        // its path), for another name.
        Dlg.setDirectory(QFileInfo(Chosen).absolutePath());
        Dlg.selectFile(QFileInfo(Chosen).fileName());
    }
    FileName = Chosen;
    // indexOf gives -1 for an unknown filter, which ends as 1; the second filter gives 2, counted
    // as on the way in.
    FilterIndex = std::max(int(Filters.indexOf(Dlg.selectedNameFilter())) + 1, 1);
    return true;
}
