#pragma once
// The shell's utility unit: token splitting, Boolean and date texts, dotted version numbers,
// the two fixed number and date format sets, the quoted parameter list, the file, folder,
// stream and system helpers that start-up and the module loader share, and the requests to the
// main window (busy cursor, ticks, translation, deferred host commands, language scans).
#include "package/visual/ZpUDef.h"
#include "platform/Component.h"
#include "platform/DateUtils.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class TStream;
class TWinControl;
class TZpForm;
class TZpFrame;

// ---------------------------------------------------------------------------------------------
// Shared globals

// The "Temp" working folder (set at start-up); the default folder of TestReadOnly.
extern QString DiskDirTemp;
// The letters of the "/n:" switch as given; TestReadOnly appends "aml" to them.
extern QString ParamsUpdate;
// The two fixed format sets between which the shell switches with the user's language.
extern const TFormatSettings CZFormat;
extern const TFormatSettings ENFormat;
// The date-time format of log time stamps; the main window sets it from the user's setting.
extern QString sTimeLogFormat;

// The unit's start (the Czech format set) and end (the globals above cleared). Both run by
// themselves when the program starts and ends; tests call them to get the start state back.
void uDefInitialization();
void uDefFinalization();

// ---------------------------------------------------------------------------------------------
// Text

// Every "_" replaced by a blank.
QString Str_ToSpace(const QString &S);
// First: the text before the first blank; Rest: what follows that blank. Without a blank the
// whole text is First and Rest is empty. Nothing is trimmed.
void GetFirstStr(const QString &Source, QString &First, QString &Rest);
// Splits off the first token of the trimmed source. A token that begins with a double quote runs
// to its closing quote (a doubled quote inside stands for one) and may hold blanks; the
// character after the closing quote is dropped. Otherwise the token ends at the first blank.
void GetFirstParam(const QString &Source, QString &First, QString &Rest);
// True when some token of List (split with GetFirstParam) equals Text exactly.
bool StrInParams(const QString &Text, const QString &List);
// Removes the first occurrence of Quote and then the last remaining one.
QString DequotedStr(const QString &Text, QChar Quote);

QString BooleanToStr(bool Value); // "1" or "0"
// True for "1" and for "true", "ok", "yes" and "ano" in any letter case.
bool StrToBoolean(const QString &Text);
int BooleanToInt(bool Value);

// "yyyy-mm-dd" (characters 1-4, 6-7 and 9-10; the ones between are not looked at). Raises
// EConvertError for a part that is not a number or a date that does not exist.
TDateTime StrDateToDateTime(const QString &Text);
// "2025-02-07"
QString DateTimeToStrDate(TDateTime Value);
// "2025-02-07 13-05-09"
QString DateTimeToStrDateTime(TDateTime Value);

// ---------------------------------------------------------------------------------------------
// Versions: numbers separated by "."

// A part missing because the text ran out.
inline constexpr std::int32_t VerPartMissing = -999;
// A part that is not a number; also the result of a comparison that meets one.
inline constexpr std::int32_t VerPartInvalid = -2147483647;

// -1, 0 or 1 part by part (a missing part counts as VerPartMissing, so 1.2 < 1.2.0), or
// VerPartInvalid at the first part that is not a number.
std::int32_t VerComp(const QString &A, const QString &B);
// The first three parts; Second only when Major is a number, Third only when Second is one.
// Outputs that are not reached keep their values.
void CutVersion(const QString &Version, std::int32_t &Major, std::int32_t &Second, std::int32_t &Third);
// VerComp of the first two parts only.
std::int32_t VerCompMinor(const QString &A, const QString &B);

// ---------------------------------------------------------------------------------------------
// Format sets

// Make the Czech (English) set the process's current number and date settings.
void SetCZFormat();
void SetENFormat();

// ---------------------------------------------------------------------------------------------
// A list of "name:value" items kept as one text of double-quoted items separated by blanks:
// "a:1" "b:2". Names compare without regard to case.
class TParams : public TStringList
{
    ZP_CLASSNAME(TParams)
public:
    explicit TParams(const QString &Text = QString());
    // Replaces the items with those of the text form; parsing stops at the first empty token.
    void SetAsString(const QString &Text);
    // Items are written as they are: a double quote inside an item is not doubled.
    QString GetAsString() const;
    bool Exists(const QString &Name) const;
};

// ---------------------------------------------------------------------------------------------
// Files, folders, streams and the system

// The path with a trailing "/" added when it has none; an empty path gives "/".
QString AddSlash(const QString &Path);
// Empties a temporary folder: only a folder whose path contains "TEMP" in any letter case is
// touched. Sub-folders are emptied and removed, then every file is deleted; each failure is
// ignored. A symbolic link is removed itself, never followed, also when it is Folder itself.
// With Remove the folder goes as well.
void KillDirectory(const QString &Folder, bool Remove);
// True when no file can be created in Folder (empty: DiskDirTemp); the trial file is removed
// again. A true result appends "aml" to ParamsUpdate.
bool TestReadOnly(const QString &Folder = QString());
// The MIME type of a file extension ("png" or ".png"); empty when unknown.
QString GetMimeType(const QString &Extension);
// The whole stream from its start; empty for none.
QByteArray StreamToStr(TStream *Stream);
// The stream becomes exactly the bytes, positioned at 0.
void StrToStream(const QByteArray &S, TStream *Stream);
// The standard Base64 text of the MD5 digest of the file's bytes; a missing file hashes as
// empty content.
QString FileHash(const QString &FileName);
// Whether Ctrl (Shift) is held down in the current input message.
bool IsCTRL();
bool IsSHIFT();
// Pixels of the screen converted to the 96-DPI base.
double PixDPIWrite(int Pixels);
// Depth-first search of the windowed controls below Parent: by exact name, or by window handle
// given as decimal text (nothing for a text that is not a number).
TWinControl *GetControlByName(TWinControl *Parent, const QString &Name);
TWinControl *GetControlByHandle(TWinControl *Parent, const QString &HandleText);

// ---------------------------------------------------------------------------------------------
// Requests to the main window. Each goes to the main window while it exists and is not being
// destroyed (ZephroHost.h) and does nothing otherwise.

// A busy period with the cursor (a TCursor: -11 the hourglass, -19 the application start);
// every start is matched by one stop.
void DoStartWorking(int Cursor);
void DoStopWorking();
// The hourglass for a scope: started when made, stopped when it goes.
class TBusy
{
public:
    TBusy();
    ~TBusy();
    TBusy(const TBusy &) = delete;
    TBusy &operator=(const TBusy &) = delete;
};
// A timed operation that the main window writes to its debug log; ticks nest, and a recursive
// one stays open around the ones started inside it.
void DoStartTick(const QString &Text, bool Recursive);
void DoStopTick();
// The translation of a Czech source text from the dictionary the selector names; the source
// text itself without a main window or a translation.
QString Tr(const QString &Text, TTranslateModul Modul, const QString &Name = QString());
// Tr from the shell's dictionary.
QString TrA(const QString &Text, const QString &Name = QString());
// The translation (shell's, or with TrG the global dictionary) filled in with Args by the safe
// formatter; "" when the translated format does not fit the arguments.
QString TrA(const QString &Text, const QStringList &Args, const QString &Name = QString());
QString TrG(const QString &Text, const QStringList &Args, const QString &Name = QString());
// Hands a host command (its name, a blank and its parameters) to the main window, which runs it
// once the messages waiting before it are done.
void FceCMDPost(const QString &Command);
// Asks the main window to scan a live package form or module frame for translatable texts;
// anything else is not sent.
void LngScanHlavniFormFrame(TWinControl *Control);
// A throw-away instance of the class fires its language-scan event; the instance is freed also
// when the event raises. A frame is made on a hidden form of its own.
using TZpFrameClass = TClassOf<TZpFrame, TComponent *>;
using TZpFormClass = TClassOf<TZpForm, TComponent *>;
void LngScanZpFrame(const TZpFrameClass &FrameClass);
void LngScanZpForm(const TZpFormClass &FormClass);
// The current date and time in sTimeLogFormat.
QString GetStrNow();
// A text of the server shown in markup: its markup characters as text, its lines kept.
QString ServerText(const QString &Text);
