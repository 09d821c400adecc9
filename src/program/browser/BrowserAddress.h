#pragma once
// What both browser frames decide without a page: the address a typed text opens, the sign-in
// state a keep-alive page reports, and where a page's request for a new window goes.
#include <QString>

#include <cstdint>

class TZephroDeployment;

enum TBrowserState { brsNone, brsBack, brsForward, brsBrowse, brsRefresh, brsGoto };
enum TPredaPrihlaseni { ppOK, ppUnkw, ppError, ppWait };

// The first half of the address pattern; the path half follows it.
extern const char16_t *const webExpr;
// The settings key of the keep-sign-in switch.
inline const QString cIniUdrzovatSpojeni = QStringLiteral("cIniUdrzovatSpojeni");

// The address the box text opens: an address as typed (the institution's web sites forced to
// HTTPS), "about:blank", or else a web search for the text; encoded unless it holds a "%". The Edge
// frame also puts "https://" before an address without "://".
QString BrowserResolveAddress(const QString &BoxText, const TZephroDeployment &Deployment, bool EdgeFrame);

// The sign-in state of a keep-alive page's text (empty: the page was not there yet).
TPredaPrihlaseni KeepAliveState(const QString &PageText);

// The requests for a new window, as flags of the page's request.
constexpr std::uint32_t nwmfUserInited = 0x2;
constexpr std::uint32_t nwmfFirst = 0x4;
constexpr std::uint32_t nwmfUserRequested = 0x80;
constexpr std::uint32_t nwmfForceWindow = 0x10000;
constexpr std::uint32_t nwmfSuggestWindow = 0x40000;
constexpr std::uint32_t nwmfForceTab = 0x100000;

enum class TNewWindowTarget { NewModule, PopupDialog, SameFrame };
TNewWindowTarget NewWindowTarget(std::uint32_t Flags);
// The flags of the engine's kinds of request: a link to a new tab, a new tab or window that the
// user asked for (a modifier key or the middle button), and a script's window with features.
std::uint32_t NewWindowFlags(int WebWindowType);
