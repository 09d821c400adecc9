#pragma once
// The server's file store as the client uses it: named roots, folders below them (backslash
// paths) and files, reached through one server method driven by the DIR_ parameters. Whole-file
// read, write, delete, existence test and listing; empty files of a size, part writes and reads
// at an offset; chunked upload and download of streams in parts of 1 MiB with progress and stop;
// and the document root "soubor_fs" (folder from a file id, new stored names, content hashes).
//
// Results: 0 success; -999 the reply carried no DIR_RESULT (or a chunked upload caught an
// error); -1 an upload stopped by its progress callback; any other value is the server's code,
// its text in TamsoLastDirError. Every non-zero result is reported to the main window.
#include "program/startup/uTamso.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

class TStream;
class TZpParams;

// The text of the last DIR_ERROR that a reply carried (also on success).
extern QString TamsoLastDirError;
// The unit's end: TamsoLastDirError emptied (tests call it too).
void uTamsoDirFinalization();

// Sent before every store request with its action and its parameters, in order; tests watch the
// requests with it.
extern std::function<void(const QString &Action, const TZpParams &Params)> OnTamsoDirRequest;

// The percentage done (0 .. 100) and a stop flag, false on entry; a set flag ends the transfer
// after the current part.
using TTamsoDirProgress = std::function<void(int Percent, bool &Stop)>;

// Parts of chunked transfers.
inline constexpr std::int32_t cTamsoDirPartSize = 1048576;

// ---- whole-file and single-call operations (the result code; errors of the wire pass on)
int FastReadFile(const QString &Root, const QString &FileName, const QString &Folder, QByteArray &Data,
                 const TVarArray &ExtraParams = {});
int FastWriteFile(const QString &Root, const QString &FileName, const QString &Folder, const QByteArray &Data,
                  const TVarArray &ExtraParams = {});
// Lists the root first; a folder that the root does not list means the file is absent (0, false)
// without asking for it.
int FastExistsFile(const QString &Root, const QString &FileName, const QString &Folder, bool &Exists,
                   const TVarArray &ExtraParams = {});
int FastDeleteFile(const QString &Root, const QString &FileName, const QString &Folder,
                   const TVarArray &ExtraParams = {});
// The folder's listing text; left unchanged when the reply carried no result.
int FastDir(const QString &Root, const QString &Folder, QString &Listing);
int FastCreateFile(const QString &Root, const QString &FileName, const QString &Folder, std::int32_t Size);
int FastWritePartFile(const QString &Root, const QString &FileName, const QString &Folder, const QByteArray &Data,
                      std::int32_t Offset);
int FastReadPartFile(const QString &Root, const QString &FileName, const QString &Folder, QByteArray &Data,
                     std::int32_t Offset, std::int32_t Length);

// ---- chunked transfers
// Uploads the whole stream: an empty file of its size, then parts at growing offsets.
int FastWriteFilePP(const QString &Root, const QString &FileName, const QString &Folder, TStream *Source,
                    const TTamsoDirProgress &Progress = {});
// Downloads one file into the stream (note: folder before file name); true only when the listing
// names the file and every byte of it arrived.
bool DownloadFileFromDriveU(const QString &Root, const QString &Folder, const QString &FileName, TStream *Target,
                            const TTamsoDirProgress &Progress = {});
// The size the listing gives the file: the field two places before a field that is exactly the
// name, itself between separators; -1 when there is none or it is not a number.
std::int64_t GetUFileSize(const QString &Listing, const QString &FileName);

// ---- the document root "soubor_fs"
// File ids of the store are positive: others are refused (false).
bool SouborFsFastWriteFilePP(std::int64_t FileId, const QString &FileName, TStream *Source,
                             const TTamsoDirProgress &Progress = {});
bool SouborFsFastReadFilePP(std::int64_t FileId, const QString &FileName, TStream *Target,
                            const TTamsoDirProgress &Progress = {});
int SouborFsFastReadFile(const QString &FileName, const QString &Folder, QByteArray &Data);
// "\" and the id's decimal digits from the last, each followed by "\".
QString SouborFsVratAdresu(std::int64_t FileId);
// A new stored name: 24 characters of Base64 ("+" and "," as the last two letters) of an MD5
// digest over the date and time and 16 random bytes, so two names of one second differ too.
QString SouborFsVratNazev();
// The standard Base64 of the MD5 digest of the stream's whole content; the stream is left at its
// end.
QString SouborFsVratHash(TStream *Stream);
