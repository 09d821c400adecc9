/*
 * Lets a control take dropped links by means of an event filter installed on it. SetDropLinkTarget
 * creates the filter, which checks drag events with DroppedLink and, on a drop, hands the text to
 * the handler. Data without a link is left to the control's own handling.
 */
#include "platform/DropLink.h"

#include "platform/Controls.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// A child of its control, so it is destroyed with it; the object name is how SetDropLinkTarget
// finds it again.
class TDropLinkFilter : public QObject
{
public:
    TDropLinkFilter(TWinControl *Control, TDropLinkEvent OnDrop)
        : QObject(Control), FControl(Control), FOnDrop(std::move(OnDrop))
    {
        setObjectName(QStringLiteral("zpDropLink"));
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched != FControl)
            return false;
        switch (Event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Qt's drag enter and move events both derive from QDropEvent, so one cast serves
            // both.
            auto *E = static_cast<QDropEvent *>(Event);
            if (DroppedLink(E->mimeData()).isEmpty())
                return false;
            // A link is copied or linked, never moved away from its source.
            if (E->possibleActions() & Qt::LinkAction)
                E->setDropAction(Qt::LinkAction);
            else
                E->setDropAction(Qt::CopyAction);
            E->accept();
            return true;
        }
        case QEvent::Drop: {
            auto *E = static_cast<QDropEvent *>(Event);
            const QString Link = DroppedLink(E->mimeData());
            if (Link.isEmpty())
                return false;
            E->acceptProposedAction();
            if (FOnDrop)
                FOnDrop(FControl, Link);
            return true;
        }
        default:
            return false;
        }
    }

private:
    TWinControl *FControl;
    TDropLinkEvent FOnDrop;
};

} // namespace

// An invalid first URL falls through to the text; later URLs are not looked at.
QString DroppedLink(const QMimeData *Data)
{
    if (!Data)
        return QString();
    if (Data->hasUrls()) {
        const QList<QUrl> Urls = Data->urls();
        if (!Urls.isEmpty() && Urls.first().isValid())
            return Urls.first().toString();
    }
    if (Data->hasText())
        return Data->text().trimmed();
    return QString();
}

void SetDropLinkTarget(TWinControl *Control, TDropLinkEvent OnDrop)
{
    if (!Control)
        return;
    // The former filter is removed first, so a control has at most one and a drop is not reported
    // twice.
    if (QObject *Old = Control->findChild<QObject *>(QStringLiteral("zpDropLink"), Qt::FindDirectChildrenOnly)) {
        Control->removeEventFilter(Old);
        delete Old;
    }
    if (!OnDrop) {
        Control->setAcceptDrops(false);
        return;
    }
    auto *Filter = new TDropLinkFilter(Control, std::move(OnDrop));
    Control->installEventFilter(Filter);
    Control->setAcceptDrops(true);
}
