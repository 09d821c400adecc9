#pragma once
// The query data module: one server method for command queries and one server result set for
// queries that return rows, both put on the main client wire by the main window when the module
// is created; and the identifiers of the shell's window messages.
#include "program/startup/ZephroHost.h"

#include "platform/Component.h"
#include "platform/Messages.h"

#include <QString>

#include <cstdint>

class TRudeIOExecServerMethod;
class TRudeIOServerMethodDataSet;

// The shell's window messages (the application's first message number 0x8000 plus an offset).
// WM_DOSTARTWORKING, WM_DOSTOPWORKING, WM_DOSTARTTICK, WM_DOSTOPTICK, WM_CMDAPPEnqueueCommand and
// WM_CMDAPPQueueActive and the session's messages (WM_DBERROR ... WM_DEBUGADDLOG) are declared with
// the main window's seam (ZephroHost.h).
constexpr UINT WM_cmdModClose = 0x8001;
constexpr UINT WM_cmdAppShow = 0x8002;
constexpr UINT WM_cmdAppAnimON = 0x8003;
constexpr UINT WM_cmdAppAnimOFF = 0x8004;
constexpr UINT WM_cmdAppAnimEXEC = 0x8005;
constexpr UINT WM_cmdQUERY_ERROR = 0x8006;
constexpr UINT WM_POSTCARDREAD = 0x8011;
constexpr UINT WM_POSTBARCODEREAD = 0x8012;
constexpr UINT WM_APPCLOSE = 0x8014;
constexpr UINT WM_APPDLGCLOSE = 0x8016;
constexpr UINT WM_MODCLOSE = 0x8017;
constexpr UINT WM_DLLFREE = 0x8018;
constexpr UINT WM_REGISTERZEPHRO = 0x801F;
constexpr UINT WM_CMDAPPREALIGN = 0x8020;
constexpr UINT WM_CMDAPPREPAINT = 0x8021;
constexpr UINT WM_ADDDEBUGPOST = 0x8025;
constexpr UINT WM_RESIZETASKBAR = 0x8027;
constexpr UINT WM_CLOSELOCK = 0x8029;
constexpr UINT WM_OPENZEPHROLINK = 0x802A;
constexpr UINT WM_cmdModClose2 = 0x802B;
constexpr UINT WM_DMCREATE = 0x802E;
constexpr UINT WM_DMDESTROY = 0x802F;
constexpr UINT WM_PHOTO = 0x8030;
constexpr UINT WM_SERVER_ECHO = 0x8032;
static_assert(WM_DOSTARTWORKING == 0x8019 && WM_DOSTOPWORKING == 0x801A && WM_DOSTARTTICK == 0x801D &&
              WM_DOSTOPTICK == 0x801E && WM_CMDAPPEnqueueCommand == 0x802C && WM_CMDAPPQueueActive == 0x802D);

// The activity messages: the colour in the first argument (not used by the main window).
struct TWMcmdAnimON
{
    std::uint32_t Msg = WM_cmdAppAnimON;
    QString par;
};
struct TWMcmdAnimOFF
{
    std::uint32_t Msg = WM_cmdAppAnimOFF;
    QString par;
};
struct TWMcmdAnimEXEC
{
    std::uint32_t Msg = WM_cmdAppAnimEXEC;
    QString par;
};
// WM_cmdQUERY_ERROR: the result code, and a zero-terminated UTF-16 text valid during the send.
struct TWMcmdQUERY_ERROR
{
    std::uint32_t Msg = WM_cmdQUERY_ERROR;
    std::int32_t Result = 0;
    const char16_t *Text = nullptr;
};

// The colours sent with the activity messages.
constexpr std::int32_t cAnimExecColor = 0xFF0000;  // blue: writing
constexpr std::int32_t cAnimFetchColor = 0x00FF00; // lime: reading
constexpr std::int32_t cAnimIdleColor = 0xA0A0A0;  // grey: idle

// The small data module of one query call. Created without an owner and freed by the caller
// (normally with DMCloseFreeAndNil). The main window answers WM_DMCREATE by putting its main client
// wire on both carriers; without a main window the module has no wire.
class TdmZpFrame : public TComponent
{
    ZP_CLASSNAME(TdmZpFrame)
public:
    explicit TdmZpFrame(TComponent *AOwner = nullptr);
    ~TdmZpFrame() override;

    TRudeIOExecServerMethod *smExec = nullptr;
    TRudeIOServerMethodDataSet *smResultSet = nullptr;
    // Set whenever smExec has received its parameters back.
    bool fpost = false;

private:
    void DataModuleCreate();
    void DataModuleDestroy();
    void smExecBeforeExecute(TObject *Sender);
    void smExecAfterExecute(TObject *Sender);
    void smExecReceiveParams(TObject *Sender);
    void smResultSetBeginFetchData(TObject *Sender);
    void smResultSetEndFetchData(TObject *Sender);
};

// True when dm is given, its result set exists and has a client wire, and that wire is active.
bool CheckDMZephro(TdmZpFrame *dm);
// Closes the result set (when there is one), frees dm also when closing raised, and empties the
// reference.
void DMCloseFreeAndNil(TdmZpFrame *&dm);
