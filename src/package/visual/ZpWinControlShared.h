#pragma once
// Internal to the control bases.
#include "package/visual/ZpWinControl.h"
#include "platform/Component.h"

#include <QString>

struct THintInfo;

namespace ZpControlBase {

// Loading or being destroyed: the events of the bases stay silent.
bool EventsMuted(const TComponent *Component);

// The hint of a control with links in its text: the link under the mouse (which OnAnchorHint
// may reword) shown LinkOffset from the cursor, else the first part of the decorated hint.
// Answers 0 when there is something to show, 1 when not.
LRESULT LinkOrDecoratedHint(TObject *Sender, THintInfo *Info, const QString &HotURL,
    const TAnchorHintEvent &OnAnchorHint, TPoint LinkOffset, const QString &Decorated);
// The mouse moved onto the link URL, or off every link (URL empty): the hot link, the hand
// cursor, the pending hint cancelled and the anchor events.
void TrackLinkUnderMouse(TControl *Control, const QString &URL, QString &HotURL, QString &OldHotURL,
    const TAnchorClickEvent &OnAnchorEnter, const TAnchorClickEvent &OnAnchorExit);

// The link of the caption's text at P; empty without a text or a link there.
QString CaptionLinkAt(TZpCaptionedComponentCaption *Caption, TPoint P);
// A release at P: on a link of the caption, HotURL takes it and OnAnchorClick fires, or without a
// handler the core opens it.
void ClickCaptionLink(TObject *Sender, TZpCaptionedComponentCaption *Caption, TPoint P, QString &HotURL,
    const TAnchorClickEvent &OnAnchorClick);

} // namespace ZpControlBase
