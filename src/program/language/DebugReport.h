#pragma once
// The diagnostic report: one HTML page that tells support everything about the client's
// environment and connection (versions, server, user, machine, folders, disks, displays, printer,
// link registration, browser engines, a round trip through the server file store, help links,
// the last keep-alive, the error and query-server logs), then the server datasets open on every
// client wire; and the small environment helpers it is made of.
//
// The page never holds a secret of the session: the password switches of the command line are
// masked, and every secret the session holds (typed password, PIN, the server's password hash,
// sign-in tokens) is replaced by "???" wherever it would appear. Names, captions, paths and
// values are HTML-escaped; log lines keep only the markup that the purifier permits.
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>

class TRudeIONativeClientWire;
class TZpForm;
class TZpImageList;

// The text the section builders build line by line (so that a failing step leaves what came
// before it).
extern QString sDebug;

// The whole page: "<HTML><BODY>", the basic and the dataset sections, "</BODY></HTML>". A section
// that raises leaves its text so far and a red bold line; the page is closed in any case.
QString GetDebugReport(TZpForm *aParentForm);
// The basic section (the form gives the core font and the DPI of the icon sizes).
QString GetDebugInfoBasic(TZpForm *aParentForm);
// The server datasets of the main wire and of the wires kept after reconnects, newest first.
QString GetDebugInfoDM();
// Every icon of the form's 16-pixel core list with its index, ten to a line.
QString GetDebugInfoIcons(TZpForm *aParentForm);

// The two sections as GetDebugReport calls them (tests put failing ones here).
struct TDebugReportSections
{
    std::function<QString(TZpForm *)> Basic;
    std::function<QString()> DM;
};
TDebugReportSections &DebugReportSections();

// One wire's lines of the dataset section.
QString DebugInfoWire(TRudeIONativeClientWire *Wire);
// The name of a query action by its low byte: "view", "create" …; "??" for another.
QString DebugQueryActionName(std::int32_t Action);

// A text that may hold a secret of the session (a log line, the server's notes) without it: each
// secret becomes "???" (also in its escaped form), a short one only where it stands as a word of
// its own. The report applies it to such texts before they go in, never to the report itself.
QString ScrubSessionSecrets(const QString &Text);

// ---- environment helpers

// The canonical name of this machine as the name service resolves it; empty when that fails.
QString GetName();
// "(" the "/n:" letters ") " then every command-line argument and a blank; the password and PIN
// switches ("/p:", "/pin:", "/qpin:", with "/" or "-", in any case) keep only their switch.
QString GetParametry();
// The screen's horizontal / vertical pixels per inch.
QString GetPPI();
QString GetPPI2();
// The computer's name (at most 255 characters); empty on failure.
QString GetComputerNetName();
// The default printer: its name, driver and device; empty when none; "ERROR!" on an error.
QString GetDefaultPrinter();
// The name of the account the program runs as; "Unknown" when it cannot be read.
QString GetUserFromWindows();
// The operating system and its details.
QString TestWindows();
// The server's database instance name ("Zephro_GetInstanceName"); "???" when it fails.
QString GetInstanceName();
// "DARK" when the desktop's palette is dark, else "LIGHT".
QString GetDarkMode();
// ", %d MB": the size of every file below the folder in whole MiB.
QString DirSize(const QString &Directory);
// The size of every file below the folder (links not followed).
std::int64_t GetDirectorySize(const QString &Directory);
// Total and available physical memory, and this process's resident set, in bytes.
std::uint64_t MemoryAll();
std::uint64_t MemoryAvail();
std::uint64_t MemoryUsed();
// The test of the Internet Explorer engine; there is none here: "IE ERROR".
QString GetDebugInfoIE();

// The picture of an image list that the debug window copies or saves: 50 pixels per column of 32
// icons, 578 high, white, each icon with its index beside it. Null for no list.
QImage DebugImageListBitmap(TZpImageList *List);
