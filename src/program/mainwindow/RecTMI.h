#pragma once
// One item of the module menu: a module library, a built-in browser page or an internal command
// of the main window, with the version and hash the menu knows of its library. The module menu
// fills the records from the server; the module loader reads and updates them.
#include "program/mainwindow/RecLMB.h"

#include "platform/Exceptions.h"

#include <QString>

#include <cstdint>

class TMenuItem;

ZP_DECLARE_EXCEPTION(ERecTMIException, Exception);

struct TRecTMI
{
    std::uint64_t RecordOK = cRecordOK;
    TExType exType = extModul;
    std::int32_t ID_TreeMenuItem = -1;
    std::int32_t ID_Parent = -1;
    std::int32_t Icon_Index = -1;
    std::int32_t ID_LibMessage = -1;
    std::int32_t ID_Library = -1;
    std::int32_t Uni_Load = -1; // instances that may be open at once; -1: may not be opened
    std::int32_t Rank = -1;
    std::int32_t Visible = 1;
    std::int32_t Internal = 0;
    QString Text;        // the start parameters (blank-separated, quotes allowed)
    QString Caption;
    QString CaptionEn;
    QString Description;
    QString FileName;    // the library's file name without its extension
    QString Ver;         // the version the menu knows
    QString DLLVer;      // the version the loaded library reports
    QString HelpLink;
    QString WinFileName; // the library's file name in "Lib"
    TMenuItem *MI = nullptr;
    QString Hash;        // the library's hash as the server knows it ("soubor_hash_64")
    bool OptVUID = false;
    bool OptLang = false;

    // A new record: valid, extModul, -1 in the id and count fields, visible, not internal.
    void ClearRec() { *this = TRecTMI(); }
};

// Whether Rec is valid; otherwise ERecTMIException "Zephro PRecTMI is not ok in " + Where is
// raised and caught at once (the exception log records it) and the answer is false.
bool RecTMIValid(const TRecTMI *Rec, const QString &Where);
