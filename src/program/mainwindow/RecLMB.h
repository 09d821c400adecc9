#pragma once
// The main window's record of one open module: its frame or dialog, its tab, library, version and
// translation table, and the notices it still has to get. Frames talk to the main window through
// the record (CallFceCMD). The module loading and hosting code fills the rest of the record.
#include "package/visual/ZpFrame.h"
#include "platform/Component.h"

#include <QString>

#include <cstdint>
#include <memory>

class TLng;
class TZpForm;
class TZpTaskBarPanelItem;

// The kind of an open module.
enum TExType { extModul, extFrame, extDialog, extBrowser };

// A record is valid while its mark holds this value; it is 0 while the record is destroyed.
inline constexpr std::uint64_t cRecordOK = 0x9876543212345678ULL;

class TRecLMB : public TObject
{
    ZP_CLASSNAME(TRecLMB)
public:
    // Takes the next module number of the run (MIDCounter).
    TRecLMB();
    // Frees the frame, the dialog and the translation table.
    ~TRecLMB() override;
    TRecLMB(const TRecLMB &) = delete;
    TRecLMB &operator=(const TRecLMB &) = delete;

    std::uint64_t RecordOK = cRecordOK;
    std::int32_t MID = 0;
    QString Name;
    TZpFrame *Frame = nullptr;   // owned
    TZpForm *Dialog = nullptr;   // owned
    TZpTaskBarPanelItem *Tabc = nullptr;
    QString Caption;
    QString Description;
    QString Lib;                 // the library's file name
    QString Ver = QStringLiteral("0.0.0.0");
    TExType exType = extModul;
    std::unique_ptr<TLng> Lng;   // the module's translation table
    // Tell the frame of the reconnection when the module is shown next.
    bool DBReconnect = false;

    // A host command of the record's frame: the frame's main window runs it with this record as
    // its sender. Nothing without a frame or a main window.
    void CallFceCMD(TCSCMD Fce, const QString &Params, TObject *ObjParam);
};
