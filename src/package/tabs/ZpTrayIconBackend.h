#pragma once
// What the tray icon shows itself through: the desktop's notification area (QSystemTrayIcon, a
// StatusNotifierItem where a watcher runs) or a test double. Add, Modify and Delete answer whether
// the desktop took the change; a desktop without a tray refuses Add.
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QMenu;

enum class TZpTrayActivation { Click, DoubleClick, MiddleClick, Context };

class TZpTrayIconBackend
{
public:
    virtual ~TZpTrayIconBackend() = default;
    // Puts the icon into the notification area.
    virtual bool Add(const QImage &Icon, const QString &Tip) = 0;
    // Changes the shown icon; false while it is not shown.
    virtual bool Modify(const QImage &Icon, const QString &Tip) = 0;
    // Takes the icon out.
    virtual bool Delete() = 0;
    // The menu the desktop shows for the icon (not owned; nullptr for none).
    virtual void SetMenu(QMenu *Menu) = 0;
    // A mouse action on the icon.
    std::function<void(TZpTrayActivation Activation)> OnActivated;
};

// The backend on QSystemTrayIcon.
std::unique_ptr<TZpTrayIconBackend> ZpCreateSystemTrayIconBackend();
