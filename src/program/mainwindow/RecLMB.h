#pragma once
// The main window's record of one open module: its frame or dialog, its tab, library, version and
// translation table, and the notices it still has to get. Frames talk to the main window through
// the record (CallFceCMD). The module loading and hosting code fills the rest of the record.
#include "package/visual/ZpFrame.h"
#include "platform/Component.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TLng;
class TZpForm;
class TZpTaskBarPanelItem;

// The kind of an open module.
enum TExType { extModul, extFrame, extDialog, extBrowser };

// A record is valid while its mark holds this value; it is 0 while the record is destroyed.
inline constexpr std::uint64_t cRecordOK = 0x9876543212345678ULL;

class TIni;
class TRecLMB;

// An owning list of open-module records: deleting a record from it frees the record.
using TListLMB = std::vector<std::unique_ptr<TRecLMB>>;

class TRecLMB : public TObject
{
    ZP_CLASSNAME(TRecLMB)
public:
    // Takes the next module number of the run (MIDCounter).
    TRecLMB();
    // Hides and frees the frame, then the dialog, the children, the settings and the translation
    // table.
    ~TRecLMB() override;
    TRecLMB(const TRecLMB &) = delete;
    TRecLMB &operator=(const TRecLMB &) = delete;

    std::uint64_t RecordOK = cRecordOK;
    std::int32_t MID = 0;
    QString Name;
    TZpFrame *Frame = nullptr;   // owned
    TZpForm *Dialog = nullptr;   // owned
    TZpTaskBarPanelItem *Tabc = nullptr;
    QString Caption, CaptionIni, CaptionIniEn;
    QString Description, DescriptionIni;
    QString Lib;                 // the library's file name
    QString Ver = QStringLiteral("0.0.0.0");
    QString HelpLink, HelpParams;
    QString LastPrintedFileName, LastPrintedReportName, LastFaculty;
    bool StartOk = false;        // the after-create step passed
    QString Faculty;
    TExType exType = extModul;
    TListLMB ListLMB;            // the sub-frames opened inside this module
    TListLMB *ParentListLMB = nullptr;
    TRecLMB *ParentLMB = nullptr; // the opener
    std::int32_t StartFromMID = -1;
    std::unique_ptr<TIni> Ini;   // module = Lib without ".so", parameter "*"
    std::int32_t ImageIndex = -1;
    QString Hash;
    std::unique_ptr<TLng> Lng;   // the module's translation table
    bool OptVUID = false, OptLang = false;
    QString DetailID;
    // Tell the frame of the reconnection when the module is shown next.
    bool DBReconnect = false;

    // A host command of the record's frame: the frame's main window runs it with this record as
    // its sender. Nothing without a frame or a main window.
    void CallFceCMD(TCSCMD Fce, const QString &Params, TObject *ObjParam);
    // The frame's string settings in the record's store; line breaks are kept as #1 (LF) and
    // #2 (CR), as the store keeps one line per key.
    QString LoadStrSetting(const QString &Key);
    void SaveStrSetting(const QString &Key, const QString &Value);
};

// The tree of open modules: top-level modules and dialogs; sub-frames lie in their opener's list.
extern TListLMB ListLMB;

// A text that a module library handed over, as a copy in memory of the program's own. A string
// a module built from a literal only points at the library's image, which goes when the library
// is unloaded; whatever the program keeps of it (logs, captions, hints, settings, versions) must
// not go with it.
QString ModuleTextCopy(const QString &Text);
