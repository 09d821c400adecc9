/*
 * Drives one QSystemTrayIcon for the tray icon component: pictures and tips go in through Add and
 * Modify, and the icon's activations come back through OnActivated.
 */
#include "package/tabs/ZpTrayIconBackend.h"

#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace {

class TSystemTrayIconBackend : public TZpTrayIconBackend
{
public:
    TSystemTrayIconBackend()
    {
        QObject::connect(&FIcon, &QSystemTrayIcon::activated, &FIcon, [this](QSystemTrayIcon::ActivationReason R) {
            // OnActivated is set from outside after construction and may still be empty; calling
            // an empty std::function would throw.
            if (!OnActivated)
                return;
            switch (R) {
            case QSystemTrayIcon::Trigger: OnActivated(TZpTrayActivation::Click); break;
            case QSystemTrayIcon::DoubleClick: OnActivated(TZpTrayActivation::DoubleClick); break;
            case QSystemTrayIcon::MiddleClick: OnActivated(TZpTrayActivation::MiddleClick); break;
            case QSystemTrayIcon::Context: OnActivated(TZpTrayActivation::Context); break;
            default: break;
            }
        });
    }

    bool Add(const QImage &Icon, const QString &Tip) override
    {
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            return false;
        // Image and tip are set before show, so the icon does not appear without a picture.
        Set(Icon, Tip);
        FIcon.show();
        return FIcon.isVisible();
    }
    bool Modify(const QImage &Icon, const QString &Tip) override
    {
        // A hidden icon refuses the change and stores nothing, so the caller has to Add first.
        if (!FIcon.isVisible())
            return false;
        Set(Icon, Tip);
        return true;
    }
    bool Delete() override
    {
        // Only hides: the QSystemTrayIcon and its menu stay for a later Add.
        FIcon.hide();
        return true;
    }
    void SetMenu(QMenu *Menu) override { FIcon.setContextMenu(Menu); }

private:
    void Set(const QImage &Icon, const QString &Tip)
    {
        FIcon.setIcon(QIcon(QPixmap::fromImage(Icon)));
        FIcon.setToolTip(Tip);
    }
    QSystemTrayIcon FIcon;
};

} // namespace

std::unique_ptr<TZpTrayIconBackend> ZpCreateSystemTrayIconBackend()
{
    return std::make_unique<TSystemTrayIconBackend>();
}
