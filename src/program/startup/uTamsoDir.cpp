/*
 * Sends file requests (read, write, delete, list, test, create, part transfers) to the server as
 * calls of one server method with DIR_ parameters. Each request passes through RunDirCall, which
 * builds the parameter list, executes it, lets GetDirResult take the code and error text, and
 * hands DIR_DATA to a reader callback. Larger transfers are composed of these requests: an upload
 * creates the file with its full size and then sends parts at rising offsets, a download lists the
 * folder to learn the size and then fetches parts. The soubor_fs functions turn a numeric id into
 * a folder and reuse those transfers. All requests share TamsoLastDirError.
 */
#include "program/startup/uTamsoDir.h"

#include "program/startup/ZephroHost.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"

#include "package/dataset/ZpDatasetParams.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/richtext/uHTML.h"
#include "platform/CodePage.h"
#include "platform/Controls.h"
#include "platform/DateUtils.h"
#include "platform/Streams.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

// Written by GetDirResult when a reply carries DIR_ERROR; a reply without it leaves the earlier
// text in place.
QString TamsoLastDirError;
// Called from RunDirCall just before the request is sent, so it sees the complete parameter list,
// including the caller's extra parameters.
std::function<void(const QString &Action, const TZpParams &Params)> OnTamsoDirRequest;

void uTamsoDirFinalization()
{
    // The request hook is not reset here; whoever installs it must also remove it.
    TamsoLastDirError.clear();
}

namespace {

const QString cDirName = QStringLiteral("DIR_NAME");
const QString cDirAction = QStringLiteral("DIR_ACTION");
const QString cDirResult = QStringLiteral("DIR_RESULT");
const QString cDirRights = QStringLiteral("DIR_RIGHTS");
const QString cDirError = QStringLiteral("DIR_ERROR");
const QString cDirFileName = QStringLiteral("DIR_FILENAME");
const QString cDirSubdir = QStringLiteral("DIR_SUBDIR");
const QString cDirData = QStringLiteral("DIR_DATA");
const QString cSouborFs = QStringLiteral("soubor_fs");

void AddIntParam(TZpParams *P, const QString &Name, std::int32_t Value, TZpParamType Dir = ptInput)
{
    P->CreateParam(ftInteger, Name, Dir)->SetAsInteger(Value);
}

// Must run before any other parameter is added, because it clears the list first. Result and
// rights start at 0 and go out as input/output parameters so that the reply can overwrite them.
void TamsoBasicDirParameters(TRudeIOExecServerMethod *sm, const QString &Root, const QString &Action,
                             const QString &FileName, const QString &Folder, const QByteArray &Data)
{
    TZpParams *P = sm->Params();
    P->Clear();
    P->CreateParam(ftWideString, cDirName, ptInput)->SetAsString(Root);
    P->CreateParam(ftWideString, cDirAction, ptInput)->SetAsString(Action);
    AddIntParam(P, cDirResult, 0, ptInputOutput);
    AddIntParam(P, cDirRights, 0, ptInputOutput);
    P->CreateParam(ftWideString, cDirError, ptInputOutput)->SetAsString(QString());
    P->CreateParam(ftWideString, cDirFileName, ptInput)->SetAsString(FileName);
    P->CreateParam(ftWideString, cDirSubdir, ptInput)->SetAsString(Folder);
    // One parameter serves both directions: it carries the bytes of an upload and comes back with
    // the file content, the listing or the existence flag.
    P->CreateParam(ftBytes, cDirData, ptInputOutput)->SetAsBytes(Data);
}

// The reply's result code and error text; every non-zero result goes to the main window, also
// when reading the reply failed.
int GetDirResult(TRudeIOExecServerMethod *sm)
{
    // Starts as the error value, so a reply without DIR_RESULT, or an exception while reading it,
    // counts as a failure.
    int Result = cErrorValue;
    // The destructor does the reporting, so it runs on a normal return and during an exception
    // alike. It holds a reference to Result and therefore sees the final code, not the starting
    // one.
    struct TReport
    {
        int &R;
        ~TReport()
        {
            if (R == 0)
                return;
            if (const HWND Form = ZephroMainForm()) {
                const QString Text = QStringLiteral("smExec ") + TamsoLastDirError;
                // SendMessage returns after the window has handled the message, so the pointer
                // into the local Text stays valid for the handler, which must copy the text to
                // keep it.
                SendMessage(Form, WM_cmdQUERY_ERROR, WPARAM(std::intptr_t(R)), LPARAM(Text.utf16()));
            }
        }
    } Report{Result};
    TZpParams *P = sm->Params();
    // ReplyHadParam matters because the parameter already exists with the 0 that was sent; without
    // the test a reply lacking a result would read as success.
    if (TZpParam *R = P->FindParam(cDirResult); R && sm->ReplyHadParam(cDirResult))
        Result = R->AsInteger();
    if (TZpParam *E = P->FindParam(cDirError); E && sm->ReplyHadParam(cDirError))
        TamsoLastDirError = E->AsString();
    return Result;
}

// One store request on a data module of its own: the DIR_ parameters, the action's own (Extra),
// the caller's extra parameters; then the reply's result, and Read for the caller's data when the
// reply had a result.
struct TDirCall
{
    // The functions below fill this struct by position, so moving or inserting a field shifts the
    // meaning of every initializer list.
    QString Root, Action, FileName, Folder;
    QByteArray Data;
    std::function<void(TZpParams *)> Extra;
    // Not owned; the array must live until RunDirCall returns. Null means there are no caller
    // parameters.
    const TVarArray *ExtraParams = nullptr;
    // Busy cursor and tick with this word; empty: neither.
    QString TickWord;
    std::function<void(TZpParam *)> Read;
};

// Exceptions are not caught here: an incomplete ExtraParams array, for example, raises
// ETamsoParams through to the caller, with the cursor and tick restored on the way.
int RunDirCall(const TDirCall &C)
{
    const bool Ticked = !C.TickWord.isEmpty();
    if (Ticked) {
        DoStartWorking(crHourGlass);
        DoStartTick(QStringLiteral("#SQLFile ") + htm_blue(C.Root) + QStringLiteral(" (") + C.TickWord + u')', false);
    }
    struct TCleanup
    {
        bool Ticked;
        ~TCleanup()
        {
            if (Ticked) {
                DoStopTick();
                DoStopWorking();
            }
        }
    } Cleanup{Ticked};
    std::unique_ptr<TdmZpFrame> dm(new TdmZpFrame(nullptr));
    TRudeIOExecServerMethod *sm = dm->smExec;
    TamsoBasicDirParameters(sm, C.Root, C.Action, C.FileName, C.Folder, C.Data);
    if (C.Extra)
        C.Extra(sm->Params());
    if (C.ExtraParams && !C.ExtraParams->empty())
        TamsoAddCallerParams(sm->Params(), *C.ExtraParams);
    if (OnTamsoDirRequest)
        OnTamsoDirRequest(C.Action, *sm->Params());
    sm->Execute();
    const int Result = GetDirResult(sm);
    // Any code other than cErrorValue lets the reader run, so a reply with result 5 still delivers
    // its data. The data module dies on return, so the reader has to copy what it needs.
    if (Result != cErrorValue && C.Read)
        if (TZpParam *D = sm->Params()->FindParam(cDirData))
            C.Read(D);
    return Result;
}

// Calls the progress callback unless an earlier call raised; a raising callback is dropped.
bool CallProgress(const TTamsoDirProgress &Progress, bool &Dropped, int Percent)
{
    // After a callback has raised, the transfer goes on without progress and can no longer be
    // stopped through it.
    if (!Progress || Dropped)
        return false;
    bool Stop = false;
    try {
        Progress(Percent, Stop);
    } catch (...) {
        Dropped = true;
        return false;
    }
    return Stop;
}

// Round half to even, as the percentages of the transfers are rounded.
int RoundPercent(double Value)
{
    // Relies on the default rounding mode: 12.5 gives 12, 37.5 gives 38.
    return int(std::nearbyint(Value));
}

} // namespace

int FastReadFile(const QString &Root, const QString &FileName, const QString &Folder, QByteArray &Data,
                 const TVarArray &ExtraParams)
{
    // Cleared first, so a failed read leaves no bytes of an earlier file in the caller's buffer.
    Data.clear();
    TDirCall C{Root, QStringLiteral("READ"), FileName, Folder, {}, {}, &ExtraParams, QStringLiteral("Read"), {}};
    C.Read = [&Data](TZpParam *D) { Data = D->AsBytes(); };
    return RunDirCall(C);
}

int FastWriteFile(const QString &Root, const QString &FileName, const QString &Folder, const QByteArray &Data,
                  const TVarArray &ExtraParams)
{
    TDirCall C{Root, QStringLiteral("WRITE"), FileName, Folder, Data, {}, &ExtraParams, QStringLiteral("Write"), {}};
    return RunDirCall(C);
}

int FastDeleteFile(const QString &Root, const QString &FileName, const QString &Folder, const TVarArray &ExtraParams)
{
    TDirCall C{Root, QStringLiteral("DELETEFILE"), FileName, Folder, {}, {}, &ExtraParams,
               QStringLiteral("DeleteFile"), {}};
    return RunDirCall(C);
}

int FastDir(const QString &Root, const QString &Folder, QString &Listing)
{
    TDirCall C{Root, QStringLiteral("DIR"), QStringLiteral("*.*"), Folder, {}, {}, nullptr, QStringLiteral("Dir"), {}};
    // Listing is assigned only when a reply arrives; after cErrorValue it keeps the caller's
    // earlier text.
    C.Read = [&Listing](TZpParam *D) { Listing = D->AsString(); };
    return RunDirCall(C);
}

// Works in two steps: the listing of the root must name the folder, then the server is asked about
// the file. A missing folder is a valid answer, result 0 with Exists false.
int FastExistsFile(const QString &Root, const QString &FileName, const QString &Folder, bool &Exists,
                   const TVarArray &ExtraParams)
{
    Exists = false;
    DoStartWorking(crHourGlass);
    DoStartTick(QStringLiteral("#SQLFile ") + htm_blue(Root) + QStringLiteral(" (FileExists)"), false);
    struct TCleanup
    {
        ~TCleanup()
        {
            DoStopTick();
            DoStopWorking();
        }
    } Cleanup;
    QString Listing;
    if (FastDir(Root, QString(), Listing) == cErrorValue)
        return cErrorValue;
    // The separators on both sides force a match on a whole field: folder "12" is not found in
    // "|123|".
    if (!Listing.contains(u'|' + Folder + u'|', Qt::CaseInsensitive))
        return 0;
    // The empty tick word keeps RunDirCall from starting a second tick and busy cursor for this
    // request, which the ones above already cover.
    TDirCall C{Root, QStringLiteral("EXISTS"), FileName, Folder, {}, {}, &ExtraParams, QString(), {}};
    // Any text other than "0" counts as existing.
    C.Read = [&Exists](TZpParam *D) { Exists = D->AsString() != u"0"; };
    return RunDirCall(C);
}

// Announces the full size before any content; FastWriteFilePP calls it once, ahead of the parts.
int FastCreateFile(const QString &Root, const QString &FileName, const QString &Folder, std::int32_t Size)
{
    TDirCall C{Root, QStringLiteral("CREATEFILE"), FileName, Folder, {},
               [Size](TZpParams *P) { AddIntParam(P, QStringLiteral("DIR_FILESIZE"), Size); }, nullptr, QString(), {}};
    return RunDirCall(C);
}

int FastWritePartFile(const QString &Root, const QString &FileName, const QString &Folder, const QByteArray &Data,
                      std::int32_t Offset)
{
    TDirCall C{Root, QStringLiteral("WRITEPART"), FileName, Folder, Data,
               [Offset](TZpParams *P) { AddIntParam(P, QStringLiteral("DIR_WRITEOFFSET"), Offset); }, nullptr,
               QString(), {}};
    return RunDirCall(C);
}

int FastReadPartFile(const QString &Root, const QString &FileName, const QString &Folder, QByteArray &Data,
                     std::int32_t Offset, std::int32_t Length)
{
    Data.clear();
    TDirCall C{Root, QStringLiteral("READPART"), FileName, Folder, {},
               [Offset, Length](TZpParams *P) {
                   AddIntParam(P, QStringLiteral("DIR_READOFFSET"), Offset);
                   AddIntParam(P, QStringLiteral("DIR_READLEN"), Length);
               },
               nullptr, QString(), {}};
    C.Read = [&Data](TZpParam *D) { Data = D->AsBytes(); };
    return RunDirCall(C);
}

// Returns 0 when all parts went through, the first non-zero code of a request, -1 when the
// callback asked to stop, and cErrorValue for an oversized source or any exception. A stop or
// failure sends no delete request, so the parts already written stay on the server.
int FastWriteFilePP(const QString &Root, const QString &FileName, const QString &Folder, TStream *Source,
                    const TTamsoDirProgress &Progress)
{
    try {
        const qint64 Size = Source->Size();
        // Size and offsets travel as 32-bit integers, so 2147483647 bytes is the largest source
        // accepted.
        if (Size > std::numeric_limits<std::int32_t>::max())
            return cErrorValue;
        int Result = FastCreateFile(Root, FileName, Folder, std::int32_t(Size));
        if (Result != 0)
            return Result;
        bool Dropped = false;
        QByteArray Buffer;
        qint64 Offset = 0;
        for (;;) {
            // Set anew for each part, so a callback that moves the stream does not disturb the
            // next read. An empty source ends the loop at once, with the file created and no
            // progress call.
            Source->SetPosition(Offset);
            Buffer.resize(cTamsoDirPartSize);
            const qint64 Got = Source->Read(Buffer.data(), Buffer.size());
            if (Got <= 0)
                break;
            // Cuts the buffer to the bytes actually read, otherwise the last part would carry
            // surplus bytes.
            Buffer.resize(Got);
            Result = FastWritePartFile(Root, FileName, Folder, Buffer, std::int32_t(Offset));
            if (Result != 0)
                return Result;
            Offset += Got;
            const qint64 Now = Source->Size();
            if (CallProgress(Progress, Dropped, Now > 0 ? RoundPercent(double(Offset) / double(Now) * 100) : 100))
                return -1;
        }
        return 0;
    } catch (...) {
        return cErrorValue;
    }
}

// Finds the name, case-sensitively, in the "|"-separated listing and takes the size from two
// fields before it: in "|10|x|a.txt" the name is field 3 and the size field 1, giving 10. A match
// without a valid number there is skipped; -1 means not found.
std::int64_t GetUFileSize(const QString &Listing, const QString &FileName)
{
    if (Listing.trimmed().isEmpty() || FileName.isEmpty())
        return -1;
    // Field 0 stands before the first separator; the size must be a whole field of its own.
    const QStringList Fields = Listing.split(u'|');
    for (qsizetype i = 3; i < Fields.size(); ++i) {
        if (Fields[i] != FileName)
            continue;
        bool Ok = false;
        const qint64 Size = Fields[i - 2].toLongLong(&Ok);
        if (Ok && Size >= 0)
            return Size;
    }
    return -1;
}

// Writes at the target's current position without rewinding or truncating it, and parts already
// written stay there after a failure. A file of size 0 succeeds with nothing written and no
// progress call.
bool DownloadFileFromDriveU(const QString &Root, const QString &Folder, const QString &FileName, TStream *Target,
                            const TTamsoDirProgress &Progress)
{
    if (!Target || Root.isEmpty() || Folder.isEmpty() || FileName.isEmpty())
        return false;
    try {
        QString Listing;
        if (FastDir(Root, Folder, Listing) != 0)
            return false;
        const std::int64_t Size = GetUFileSize(Listing, FileName);
        // A file the listing does not name is not there: nothing was downloaded.
        if (Size < 0 || Size > std::numeric_limits<std::int32_t>::max())
            return false;
        bool Dropped = false;
        QByteArray Buffer;
        std::int32_t Counter = 0;
        while (Counter < Size) {
            // The last part is cut to the remainder: with parts of 1000, a size of 2500 is fetched
            // as 1000, 1000 and 500. Counter cannot overflow, since it ends at Size, which was
            // checked above.
            const std::int32_t Part = std::int32_t(std::min<std::int64_t>(Size - Counter, cTamsoDirPartSize));
            if (FastReadPartFile(Root, FileName, Folder, Buffer, Counter, Part) != 0)
                return false;
            // A short part is written as far as it came, and ends the download as failed.
            Target->WriteBuffer(Buffer.constData(), std::min<qint64>(Buffer.size(), Part));
            if (Buffer.size() < Part)
                return false;
            Counter += Part;
            // A stop requested at 100 percent also returns false, although all bytes have been
            // written.
            if (CallProgress(Progress, Dropped, RoundPercent(double(Counter) / double(Size) * 100)))
                return false;
        }
        return Counter == Size;
    } catch (...) {
        return false;
    }
}

bool SouborFsFastWriteFilePP(std::int64_t FileId, const QString &FileName, TStream *Source,
                             const TTamsoDirProgress &Progress)
{
    // Ids must be positive: 0 would address the bare root folder, and a negative id would put
    // minus signs into the path.
    if (FileId <= 0)
        return false;
    try {
        return FastWriteFilePP(cSouborFs, FileName, SouborFsVratAdresu(FileId), Source, Progress) == 0;
    } catch (...) {
        return false;
    }
}

bool SouborFsFastReadFilePP(std::int64_t FileId, const QString &FileName, TStream *Target,
                            const TTamsoDirProgress &Progress)
{
    if (FileId <= 0)
        return false;
    try {
        return DownloadFileFromDriveU(cSouborFs, SouborFsVratAdresu(FileId), FileName, Target, Progress);
    } catch (...) {
        return false;
    }
}

int SouborFsFastReadFile(const QString &FileName, const QString &Folder, QByteArray &Data)
{
    return FastReadFile(cSouborFs, FileName, Folder, Data);
}

// Builds the folder from the decimal digits, last digit first, one level per digit: 123 becomes
// "\3\2\1\". Consecutive ids thus land in different top folders. Stored files are found through
// this mapping, so changing it would lose them.
QString SouborFsVratAdresu(std::int64_t FileId)
{
    QString Result = QStringLiteral("\\");
    while (FileId != 0) {
        Result += QString::number(FileId % 10) + u'\\';
        FileId /= 10;
    }
    return Result;
}

QString SouborFsVratNazev()
{
    QByteArray Seed = ToAnsi(DateTimeToStr(Now()));
    quint32 Random[4];
    QRandomGenerator::system()->fillRange(Random);
    // The random numbers keep names apart that are made within the same second, when the time text
    // is identical.
    Seed.append(reinterpret_cast<const char *>(Random), sizeof Random);
    QByteArray Name = QCryptographicHash::hash(Seed, QCryptographicHash::Md5).toBase64();
    // Base64 can contain "/", which would act as a path separator in a file name. The result is 24
    // characters long, including the "==" at its end.
    Name.replace('/', ',');
    return QString::fromLatin1(Name);
}

// Hashes the whole stream from its start, whatever its position, and leaves it at the end, so a
// caller that reads on must reposition it. The Base64 text keeps "/" unchanged, unlike
// SouborFsVratNazev.
QString SouborFsVratHash(TStream *Stream)
{
    QCryptographicHash Md5(QCryptographicHash::Md5);
    Stream->SetPosition(0);
    QByteArray Buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 Got = Stream->Read(Buffer.data(), Buffer.size());
        if (Got <= 0)
            break;
        // Only the Got bytes just read are added; the rest of the buffer is uninitialized or left
        // from the previous block.
        Md5.addData(QByteArrayView(Buffer.constData(), Got));
    }
    return QString::fromLatin1(Md5.result().toBase64());
}
