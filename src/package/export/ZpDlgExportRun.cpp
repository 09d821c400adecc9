// The export run started by OK: the owner's records through the line cache into a CSV file, a
// workbook or one RTF file per record, with progress, an estimate and the interrupt button.
#include "package/export/ZpDlgExport.h"

#include "package/controls/ZpButtonEdit.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpMemo.h"
#include "package/controls/ZpProgressBar.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/export/ZpDlgExportCSV.h"
#include "package/export/ZpExportWorkbook.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "platform/Application.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/SaveFile.h"
#include "platform/ShellOpen.h"
#include "platform/SystemErrors.h"
#include "platform/Streams.h"
#include "platform/Threads.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <exception>
#include <vector>
#include <memory>
#include <optional>

namespace {

const QString cLine = QStringLiteral("-------------------");
const QString cInterrupted = QStringLiteral("Export byl přerušen!");
constexpr qsizetype cFlushBytes = 1 << 20;

// A name of its own for each workbook in the temporary folder.
QString NewWorkbookName(const QString &Folder, const QString &ComponentName)
{
    QString Base;
    for (QChar C : ComponentName)
        if (C.isLetterOrNumber() || C == u'_' || C == u'-')
            Base.append(C);
    if (Base.isEmpty())
        Base = QStringLiteral("export");
    Base += u'_' + FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), Now());
    QString Name = Folder + Base + QStringLiteral(".xlsx");
    for (int N = 2; QFileInfo::exists(Name); ++N)
        Name = Folder + Base + QStringLiteral("_%1.xlsx").arg(N);
    return Name;
}

// Refuses a name the system cannot take before anything is written: a long run must not fail
// only at its end, when the new file is put in its place.
void CheckCreatable(const QString &FileName)
{
    if (const QString Why = FileNameProblem(FileName); !Why.isEmpty())
        throw Exception(QStringLiteral("Soubor \"%1\" nelze vytvořit: %2").arg(FileName, Why));
}

// Writes Bytes into FileName whole or not at all.
void SaveWhole(const QString &FileName, const std::function<void(QIODevice *)> &Write)
{
    CheckCreatable(FileName);
    QSaveFile File(FileName);
    errno = 0;
    if (!File.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Soubor \"%1\" nelze vytvořit: %2").arg(FileName, FileErrorText(File, errno)));
    Write(&File);
    errno = 0;
    if (!CommitSaveFile(File))
        throw Exception(QStringLiteral("Soubor \"%1\" nelze zapsat: %2").arg(FileName, FileErrorText(File, errno)));
}

} // namespace

// The CSV file: written beside its final name and put in its place only when the run ends
// without a failure, so that a failed run leaves what was there before.
class TZpExportCSVFile
{
public:
    explicit TZpExportCSVFile(const QString &FileName) : FFile(FileName)
    {
        CheckCreatable(FileName);
        // Unbuffered: the lines are gathered here and written in large blocks.
        errno = 0;
        if (!FFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw Exception(
                QStringLiteral("Soubor \"%1\" nelze vytvořit: %2").arg(FileName, FileErrorText(FFile, errno)));
        FBuffer.reserve(cFlushBytes + 4096);
    }
    void Line(QStringView Text)
    {
        FReplaced += AppendAnsi(FBuffer, Text);
        const qsizetype End = FBuffer.size();
        FBuffer.resize(End + 2);
        char *Break = FBuffer.data() + End;
        Break[0] = '\r';
        Break[1] = '\n';
        if (FBuffer.size() >= cFlushBytes)
            Flush();
    }
    void Commit()
    {
        Flush();
        errno = 0;
        if (!CommitSaveFile(FFile))
            throw Exception(
                QStringLiteral("Soubor \"%1\" nelze zapsat: %2").arg(FFile.fileName(), FileErrorText(FFile, errno)));
    }
    qsizetype Replaced() const { return FReplaced; }

private:
    void Flush()
    {
        errno = 0;
        if (FFile.write(FBuffer) != FBuffer.size()) {
            // The system's reason (a full disk, a file too large): the unbuffered save file
            // reports only that the write failed.
            const int Errno = errno;
            throw Exception(QStringLiteral("Soubor \"%1\" nelze zapsat: %2")
                                .arg(FFile.fileName(), FileErrorText(FFile, Errno)));
        }
        // The disk gets each block while the next ones are made: the sync at the commit then
        // waits only for the last of them.
        StartFileWriteBack(FFile.handle(), FWritten, FBuffer.size());
        FWritten += FBuffer.size();
        FBuffer.resize(0); // the capacity stays for the next lines
    }

    QSaveFile FFile;
    QByteArray FBuffer;
    qint64 FWritten = 0;
    qsizetype FReplaced = 0;
};

// ---------------------------------------------------------------------------------------------
// The owner's output

void TDialogExport::AddFieldToLine(const QString &FieldString)
{
    if (!FFirstAddToLine)
        FLineCache.append(FParent->DataSeparator());
    AppendCSVField(FLineCache, FieldString);
    FFirstAddToLine = false;
}

void TDialogExport::AddFieldToLine(TZpField *Field)
{
    if (!FFirstAddToLine)
        FLineCache.append(FParent->DataSeparator());
    const qsizetype At = FLineCache.size();
    if (Field)
        Field->AppendAsString(FLineCache);
    QuoteCSVFieldFrom(FLineCache, At);
    FFirstAddToLine = false;
}

void TDialogExport::Write(const QString &Str)
{
    FLineCache.append(Str);
    FFirstAddToLine = false;
}

void TDialogExport::WriteLn(const QString &Str)
{
    FLineCache.append(Str);
    FLineCache.append(QLatin1String("\r\n"));
    FFirstAddToLine = false;
}

void TDialogExport::TrimLineCache()
{
    if (FLineCache.endsWith(QLatin1String("\r\n")))
        FLineCache.chop(2);
}

void TDialogExport::CollectHeader()
{
    if (!FParent->OnGetPartHeader)
        return;
    FLineCache.clear();
    FFirstAddToLine = true;
    TZpExportParts *Parts = FParent->PartExport();
    for (int I = 0; I < Parts->Count(); ++I)
        if (Parts->GetExportItem(I)->Export())
            FParent->DlgOnGetPartHeader(I);
}

QString TDialogExport::GetFileName(bool ReplaceOnlySysVars)
{
    if (!SingleFileExport())
        return RTFFileName(ReplaceOnlySysVars);
    QString Name = FParent->FileName();
    if (Name.isEmpty()) {
        FSaveDialog->FileName.clear();
        if (!AskFileName())
            return QString();
        Name = FSaveDialog->FileName;
        FParent->SetFileName(Name);
    } else if (const QString Full = UserFileName(Name); Full != Name) {
        // The edit shows where the file goes.
        FParent->SetFileName(Full);
        FZpButtonEditCSVFileName->SetText(Full);
        Name = Full;
    }
    return ReplaceVariablesInFileNameString(Name, ReplaceOnlySysVars);
}

QString TDialogExport::WorkbookFolder()
{
    if (const QString Set = ExportTempFolder(); !Set.isEmpty())
        return Set;
    // The CSV file's folder, the folder the save dialog last went to, or the documents.
    QString Folder;
    if (const QString Csv = UserFileName(FParent->FileName()); !Csv.isEmpty() && QDir::isAbsolutePath(Csv))
        Folder = QFileInfo(Csv).absolutePath();
    else if (!FSaveDialog->InitialDir.isEmpty() && QFileInfo(FSaveDialog->InitialDir).isDir())
        Folder = FSaveDialog->InitialDir;
    else
        Folder = DefaultSaveFolder();
    return Folder.endsWith(u'/') ? Folder : Folder + u'/';
}

QString TDialogExport::DefaultSaveFolder()
{
    // The documents folder where the user has one; the save dialog opens in the working folder
    // when it is given a folder that does not exist.
    const QString Documents = GetKnownFolderPath(TKnownFolder::kfDocuments);
    return QFileInfo(Documents).isDir() ? Documents : GetKnownFolderPath(TKnownFolder::kfProfile);
}

bool TDialogExport::AskFileName()
{
    if (!FSaveDialog->Execute())
        return false;
    FSaveDialog->FileName = UserFileName(FSaveDialog->FileName);
    // The next name typed without a folder goes where this one went.
    FSaveDialog->InitialDir = QFileInfo(FSaveDialog->FileName).absolutePath();
    return true;
}

QString TDialogExport::UserFileName(const QString &Name) const
{
    if (Name.isEmpty())
        return Name;
    QString Path = Name;
    if (Path == u'~' || Path.startsWith(QLatin1String("~/")))
        Path = GetKnownFolderPath(TKnownFolder::kfProfile) + Path.mid(2);
    if (QDir::isAbsolutePath(Path))
        return Path;
    const QString Base = FSaveDialog->InitialDir.isEmpty() ? DefaultSaveFolder() : FSaveDialog->InitialDir;
    return QDir(Base).filePath(Path);
}

QString TDialogExport::RTFFileName(bool ReplaceOnlySysVars)
{
    const QString Folder =
        QDir::cleanPath(UserFileName(ReplaceVariablesInFileNameString(FParent->OutputDirMask(), ReplaceOnlySysVars)));
    const QString Name = ReplaceVariablesInFileNameString(FParent->FileNameMask(), ReplaceOnlySysVars);
    const QString Full = QDir::cleanPath(Folder + u'/' + Name);
    const QString Prefix = Folder.endsWith(u'/') ? Folder : Folder + u'/';
    if (Name.isEmpty() || Name.endsWith(u'/')) {
        ShowMessage(QStringLiteral("Maska názvu souboru \"%1\" nedává název souboru!").arg(FParent->FileNameMask()));
        return QString();
    }
    // The mask's own ".." must not lead out of the output folder.
    if (!Full.startsWith(Prefix) || Full.size() == Prefix.size()) {
        ShowMessage(QStringLiteral("Soubor \"%1\" by ležel mimo výstupní adresář \"%2\"!").arg(Full, Folder));
        return QString();
    }
    return Full;
}

// ---------------------------------------------------------------------------------------------
// The run

void TDialogExport::ShowProgress(int Position, TDateTime Start)
{
    const TDateTime Elapsed = Now() - Start;
    FZpEditCasTrvani->SetText(FormatDateTime(QStringLiteral("hh:nn:ss"), Elapsed));
    FZpEditCasDokonceni->SetText(
        FormatDateTime(QStringLiteral("hh:nn:ss"), Elapsed * FProgressBarExport->MaxValue() / (Position + 1)));
    FProgressBarExport->SetPosition(Position);
    FZpEditHotovo->SetText(QString::number(Position));
}

void TDialogExport::AddInterruptedLines()
{
    FZpMemoChyby->Lines()->Add(cLine);
    FZpMemoChyby->Lines()->Add(cInterrupted);
}

void TDialogExport::ZpImBtnOKClick(TObject *)
{
    try {
        Run();
    } catch (const Exception &E) {
        SetModalResult(mrNone);
        ShowMessage(E.Message);
    } catch (const std::exception &E) {
        SetModalResult(mrNone);
        ShowMessage(QString::fromLocal8Bit(E.what()));
    }
}

void TDialogExport::Run()
{
    // 1. Something to export, and a folder for the RTF files.
    if (!SomeSelected()) {
        ShowMessage(QStringLiteral("Jestliže nechcete nic exportovat, stiskněte tlačítko \"Zrušit\"."));
        SetModalResult(mrNone);
        return;
    }
    const bool CSV = OnTab("TabCSV");
    const bool Excel = OnTab("TabExcel");
    const bool RTF = !CSV && !Excel;
    if (RTF && FParent->OutputDirMask().trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("Není zadán výstupní adresář!"));
        SetModalResult(mrNone);
        return;
    }
    // 2. The CSV file's name.
    QString CSVName;
    if (CSV) {
        CSVName = GetFileName(true);
        if (CSVName.isEmpty()) {
            SetModalResult(mrNone);
            return;
        }
    }
    // 3. The hourglass until the end.
    Application->ProcessMessages();
    const TCursor SavedCursor = GetScreenCursor();
    SetScreenCursor(crHourGlass);
    FLastFileName.clear();
    FWorkbookFileName.clear();
    FRunWarnings.clear();
    std::unique_ptr<TZpExportCSVFile> Output;
    std::unique_ptr<TZpExportWorkbook> Book;
    std::unique_ptr<QIODevice> Template;
    bool Completed = false;
    TryFinally([&] {
        // 4.-6. The output and the template.
        if (CSV)
            Output = std::make_unique<TZpExportCSVFile>(CSVName);
        if (Excel && !OpenWorkbook(Book))
            return;
        if (RTF)
            Template = OpenTemplate();
        TryFinally(
            [&] {
                // 7. The dialog runs, the owner starts.
                WorkReadOnly(true);
                TryFinally(
                    [&] {
                        FLineCache.clear();
                        FParent->DlgOnStart();
                        TryFinally([&] { RunRecords(Output.get(), Book.get(), Template.get()); },
                                   [&] { FParent->DlgOnEnd(); });
                        Completed = true;
                    },
                    [&] { WorkReadOnly(false); });
            },
            [&] {
                // 20. The CSV file takes its place only after a run that went through; the
                // workbook and the last RTF file go to the desktop.
                Template.reset();
                // A file that cannot be written whole is no export: the dialog's state says so
                // in place of the "Export OK!" of the records' run.
                const auto WriteFailed = [&](const QString &Message) {
                    TStrings *Lines = FZpMemoChyby->Lines();
                    if (const int Ok = Lines->IndexOf(QStringLiteral("Export OK!")); Ok >= 0)
                        Lines->Delete(Ok);
                    Lines->Add(Message);
                    return Exception(Message);
                };
                try {
                    if (Output && Completed)
                        Output->Commit();
                } catch (const Exception &E) {
                    throw WriteFailed(E.Message);
                }
                if (Book) {
                    if (!Book->Close())
                        throw WriteFailed(
                            QStringLiteral("Sešit \"%1\" nelze zapsat: %2").arg(Book->FileName(), Book->Error()));
                    // The workbook is all the user gets of the run: where no program takes it,
                    // the user is told where it is rather than left with nothing.
                    if (!ShellOpen(Book->FileName()))
                        ShowMessage(QStringLiteral("Sešit se nepodařilo otevřít: systém nemá program, který by "
                                                   "soubory .xlsx otevíral.\nSešit je uložen v souboru \"%1\".")
                                        .arg(QDir::toNativeSeparators(Book->FileName())));
                }
                if (RTF && FParent->OpenRTFAfterExport() && !FLastFileName.isEmpty())
                    ShellOpen(FLastFileName);
            });
    },
    [&] { SetScreenCursor(SavedCursor); });
    if (Completed && ModalResult() == mrOk && !FRunWarnings.isEmpty())
        ShowMessage(FRunWarnings.join(u'\n'));
}

bool TDialogExport::OpenWorkbook(std::unique_ptr<TZpExportWorkbook> &Book)
{
    const auto Refuse = [&](const QString &Message, const QString &Cause) {
        ShowMessage(Message + u'\n' + Cause);
        SetModalResult(mrNone);
        Book.reset();
        return false;
    };
    const QString Folder = WorkbookFolder();
    if (const QString Why = MakeFolder(Folder); !Why.isEmpty())
        return Refuse(QStringLiteral("Nepodařilo se spojit s programem Excel!"),
                      QStringLiteral("Adresář \"%1\" nelze vytvořit: %2").arg(Folder, Why));
    Book = std::make_unique<TZpExportWorkbook>();
    if (!Book->Create(NewWorkbookName(Folder, FParent->Name())))
        return Refuse(QStringLiteral("Nepodařilo se vytvořit nový sešit v aplikaci Excel!"),
                      QStringLiteral("Soubor \"%1\" nelze vytvořit: %2").arg(Book->FileName(), Book->Error()));
    if (!Book->AddSheet())
        return Refuse(QStringLiteral("Nepodařilo se připojit k aktivnímu listu v sešitu v aplikaci Excel!"),
                      Book->Error());
    FWorkbookFileName = Book->FileName();
    return true;
}

std::unique_ptr<QIODevice> TDialogExport::OpenTemplate()
{
    if (FParent->TemplateFromDB()) {
        auto Buffer = std::make_unique<QBuffer>();
        Buffer->setData(ToAnsi(VarToStr(FZpButtonEditRTFSablonaDBSablona->Value())));
        Buffer->open(QIODevice::ReadOnly);
        return Buffer;
    }
    auto File = std::make_unique<QFile>(FParent->TemplateFileName());
    errno = 0;
    if (!File->open(QIODevice::ReadOnly)) {
        const int Errno = errno;
        throw Exception(QStringLiteral("Šablonu \"%1\" nelze otevřít: %2")
                            .arg(FParent->TemplateFileName(), Errno != 0 ? SystemErrorText(Errno) : File->errorString()));
    }
    return File;
}

void TDialogExport::RunRecords(TZpExportCSVFile *Output, TZpExportWorkbook *Book, QIODevice *Template)
{
    // 8. The run's lists.
    FSloupce = std::make_unique<QStringList>();
    FData = std::make_unique<QStringList>();
    FPrerus = false;
    FProgressBarExport->SetPosition(0);
    TryFinally(
        [&] {
            TryFinally([&] { RunRecordLoop(Output, Book, Template); },
                       [&] {
                           // 16.
                           FLineTime = 0;
                           FData.reset();
                       });
        },
        [&] {
            // 18.
            FSloupce.reset();
        });
}

void TDialogExport::RunRecordLoop(TZpExportCSVFile *Output, TZpExportWorkbook *Book, QIODevice *Template)
{
    const QChar Separator = FParent->DataSeparator();
    TZpExportParts *Parts = FParent->PartExport();
    // 9. How many records.
    int Count = 0;
    FParent->DldOnRowCount(Count);
    if (Count <= 0)
        return;
    if (Book && Count > cMaxWorkbookRows) {
        ShowMessage(QStringLiteral("Příliš mnoho dat!"));
        SetModalResult(mrNone);
        return;
    }
    // 10.-11. The header.
    CollectHeader();
    TrimLineCache();
    std::vector<QStringList> Rows;
    int Columns = 0;
    if (Output)
        Output->Line(FLineCache);
    else {
        ParseCSVLine(QStringView(FLineCache), Separator, *FSloupce, true);
        if (Book) {
            Columns = int(FSloupce->size());
            Rows.resize(std::size_t(Count) + 1);
            Rows[0] = *FSloupce;
        }
        for (QString &Name : *FSloupce)
            Name = Name.toLower();
    }
    // The parts exported, once: the checks cannot change while the dialog runs.
    std::vector<int> Exported;
    for (int P = 0; P < Parts->Count(); ++P)
        if (Parts->GetExportItem(P)->Export())
            Exported.push_back(P);
    // 12. The progress.
    FProgressBarExport->SetMaxValue(Count);
    FZpEditHotovo->SetText(QString::number(FProgressBarExport->Position()));
    FZpEditCelkem->SetText(QString::number(Count));
    const TDateTime Start = Now();
    const std::uint64_t StartTick = GetTickCount64();
    int I = 0;
    FZpMemoChyby->Lines()->Clear();
    int LastRow = -1;
    std::uint64_t LastShown = 0;
    bool Shown = false;
    // 13. The records.
    while (I < Count) {
        ++I;
        FRowNo = I;
        // The record's start from the run's start and the clock: the wall clock's local time is
        // far dearer than the record.
        const std::uint64_t Tick = GetTickCount64();
        FLineTime = Start + double(Tick - StartTick) / MSecsPerDay;
        bool IsEOF = true;
        FParent->DlgOnEOF(IsEOF);
        if (IsEOF) {
            LastRow = I - 1;
            FProgressBarExport->SetMaxValue(I - 1);
            break;
        }
        // Messages and the progress fields only now and then: a million records must not wait
        // for a million repaints.
        const bool Due = !Shown || Tick - LastShown >= cProgressMs;
        if (Due) {
            ShowProgress(I, Start);
            LastShown = Tick;
            Shown = true;
        }
        FLineCache.truncate(0); // the capacity stays for the next record
        FParent->DlgOnStartRecord();
        FFirstAddToLine = true;
        if (FParent->OnGetPartData) {
            for (const int P : Exported)
                FParent->DlgOnGetPartData(P);
        } else
            FParent->DlgOnGetData();
        FParent->DlgOnEndRecord();
        TrimLineCache();
        if (!FLineCache.isEmpty()) {
            if (Output)
                Output->Line(FLineCache);
            else {
                FData->clear();
                ParseCSVLine(QStringView(FLineCache), Separator, *FData, false);
            }
            if (Template) {
                const QString Name = GetFileName(false);
                if (Name.isEmpty()) {
                    SetModalResult(mrNone);
                    AddInterruptedLines();
                    LastRow = I - 1;
                    break;
                }
                const QString Folder = QFileInfo(Name).absolutePath();
                if (const QString Why = MakeFolder(Folder); !Why.isEmpty())
                    throw Exception(QStringLiteral("Adresář \"%1\" nelze vytvořit: %2").arg(Folder, Why));
                FLastFileName = Name;
                SaveWhole(Name, [&](QIODevice *File) { ReplaceVariablesInRTFStream(Template, File, false); });
            }
            if (Book) {
                QStringList &Row = Rows[std::size_t(FRowNo)];
                Row.reserve(Columns);
                for (int J = 0; J < Columns; ++J)
                    Row.append(J < FData->size() ? FData->at(J) : QString());
            }
        }
        if (Due)
            Application->ProcessMessages();
        if (FPrerus) {
            AddInterruptedLines();
            LastRow = I;
            break;
        }
        FParent->DlgOnNext();
    }
    // 14.-15. The end of the records, exactly.
    if (LastRow == -1)
        LastRow = I;
    ShowProgress(LastRow, Start);
    if (FZpMemoChyby->Lines()->Count() == 0)
        FZpMemoChyby->Lines()->Add(QStringLiteral("Export OK!"));
    const auto Warn = [this](const QString &Text) {
        FZpMemoChyby->Lines()->Add(Text);
        FRunWarnings.append(Text);
    };
    if (Output && Output->Replaced() > 0)
        Warn(QStringLiteral("Znaky, které kódová stránka %1 nemá, byly v souboru nahrazeny znakem \"?\": %2")
                 .arg(GetACP())
                 .arg(Output->Replaced()));
    // 17. The workbook's cells: the header and the records handled.
    if (Book) {
        Rows.resize(std::size_t(LastRow) + 1);
        Book->WriteRows(Rows);
        if (Book->CutCells() > 0)
            Warn(QStringLiteral("Buňky delší než %1 znaků byly zkráceny: %2")
                     .arg(TZpExportWorkbook::cMaxCellChars)
                     .arg(Book->CutCells()));
        if (Book->LostColumns() > 0)
            Warn(QStringLiteral("Sloupce nad %1 se do sešitu nevešly: %2")
                     .arg(TZpExportWorkbook::cMaxColumns)
                     .arg(Book->LostColumns()));
    }
}
