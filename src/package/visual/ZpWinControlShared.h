#pragma once
// Internal to the control bases: what the windowless and the windowed twin share (hint
// decoration, the settings rule, the hover timer, the registry of hint sources).
#include "package/visual/ZpUDef.h"
#include "platform/Component.h"
#include "platform/Controls.h"

#include <QString>

#include <cstdint>
#include <functional>

class TTimer;

namespace ZpControlBase {

// Loading, reading, writing, being destroyed or designed: the hint goes without identity.
bool HidesIdentity(const TComponent *Component);
// Loading or being destroyed: events stay silent.
bool EventsMuted(const TComponent *Component);
bool HintInHTMLMode(THintHTMLEnabledMode Mode, const QString &RawHint);
// Each part of the raw hint with AddIdent applied; the one part when both parts agree.
QString DecorateHint(const QString &RawHint, const std::function<void(QString &)> &AddIdent);
// The identity prefix in front of HintStr when Component runs, the package hint window is
// installed and HintStr is not empty; Ident is Self's number in the registry (given on first use).
void AddIdentity(const TComponent *Component, TObject *Self, std::uint64_t &Ident, QString &HintStr);
// Self leaves the registry of hint sources.
void ReleaseIdentity(std::uint64_t Ident);
// Whether a frame must store the settings: with the actual string equal to the default,
// whether a stored string exists (which is emptied); else whether the stored one differs (which
// then takes the actual one).
bool SettingsMustSave(const QString &Actual, const QString &Default, QString &Settings);
// (Re)starts the 50 ms hover timer (owned by Owner) with Tick.
void StartHoverTimer(TControl *Owner, TTimer *&Timer, TNotifyEvent Tick);
void FreeTimer(TTimer *&Timer);
// Whether the mouse cursor lies outside Control's bounds (its parent's client coordinates).
bool MouseOutsideBounds(TControl *Control);

} // namespace ZpControlBase
