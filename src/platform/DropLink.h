#pragma once
// Links dropped on a window: a control registered here accepts a dragged link (a URL, or plain
// text) with the copy or link action, and hands the dropped link to its handler as text.
#include <QString>

#include <functional>

class QMimeData;
class TWinControl;

using TDropLinkEvent = std::function<void(TWinControl *Target, const QString &Link)>;

// Registers Control as a drop target of links; an empty handler unregisters it.
void SetDropLinkTarget(TWinControl *Control, TDropLinkEvent OnDrop);
// The link that dropped data carries: its first URL, else its text without the surrounding
// blanks; empty when it has neither.
QString DroppedLink(const QMimeData *Data);
