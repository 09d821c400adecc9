#pragma once
// "zephro://" links from web pages reach one running client: the program is the user's handler
// of the scheme, and of the running instances exactly one, the owner of the hand-over, opens the
// links. A process started for a link while an owner runs hands the link to it and ends before
// any window is shown. The owner can give its role away, an instance can take it from the
// indicator of the main window, and an instance that ends asks the others to take it over. Only
// the production database instance takes part, or any instance when debugging ("/n:d").
//
// The instances meet in a private folder of the user's runtime folder: each listens on a socket
// of its own there (what the original posted to every main window goes to each socket), and the
// owner holds the lock "ZephroURLMapFile" in it. A link travels as UTF-16 text of at most 499
// characters, cut when longer.
#include "platform/Messages.h"

#include <QString>

#include <cstdint>

// The registered message "ZEPHRO MESSAGE" (0 until the first registration).
extern UINT WM_ZEPHROMESSAGE;
// The name of the owner's lock, "ZephroURLMapFile".
extern const QString ZephroFileMapName;
// The release (1) and take-over (0) request between instances, WM_APP+31.
constexpr std::uint32_t cZephroRelease = 1;
constexpr std::uint32_t cZephroTakeOver = 0;
// The longest link handed over.
constexpr int cZephroLinkMax = 499;

// The folder the instances meet in ($XDG_RUNTIME_DIR/zephro); empty when it cannot be made
// private to this user (then nothing takes part).
QString ZephroLinkFolder();
// The production database instance, or debugging: the instance takes part in the hand-over.
bool ZephroLinkTakesPart();
// Whether Link is one the program takes: "zephro://", "http://" or "https://".
bool IsZephroLink(const QString &Link);

// Makes the program the user's handler of "zephro://" (a desktop entry and the default in
// mimeapps.list, the user's own files only); true when both were written.
bool RegisterZephroURL();
// Registers the scheme and tries to own the hand-over; true means a link was handed to the owner
// and this process must end. Refused (false) while this instance owns, and for an instance that
// is not production unless debugging.
bool RegisterZephroMessage();
// Gives up the hand-over when this instance owns it (errors ignored).
void CloseZephroMapFile();
// Sends Link (cut to 499 characters) to every running instance; the owner opens it.
void PostZephroMessage(const QString &Link);
// Asks every running instance to take over the hand-over (WM_APP+31, 0).
void ReRegisterZephro();
// Asks every running instance to give the hand-over up (WM_APP+31, 1).
void UnRegisterZephro();

// Starts listening for the other instances' messages (when not yet listening) without trying to
// own the hand-over: what a debugging instance does at start-up. False when it cannot listen.
bool StartZephroMessageListener();
// Stops listening (shutdown, before ReRegisterZephro, so that the request reaches only others).
void StopZephroMessageListener();
// The indicator's click: when this instance does not own the hand-over, every instance is asked
// to release it, messages are processed for ten pauses of 100 ms, this instance takes it (waiting
// a little for the old owner to let go) and asks the others to try after it, so they find it
// taken.
void TakeOverZephroMessage();
// Back to the start: no listener, no lock, not the owner (InitializeZephroVariables; tests).
void ResetZephroLink();
