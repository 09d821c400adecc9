/*
 * Builds a link from the clicked menu item's format and the button's key and sends it to the main
 * window. SetKey governs whether the button is enabled; the menu is owned here and lent to the
 * base class as its drop-down menu. SetMenuTitle empties that menu, so the title must be set
 * before the links are added.
 */
#include "package/controls/ZpLinkButton.h"

#include "package/foundation/ZpClipboard.h"
#include "package/foundation/ZpLng.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpPopupMenu.h"
#include "platform/SafeFormat.h"

#include <QLoggingCategory>
#include <QUrl>

namespace {
Q_LOGGING_CATEGORY(lcLinkButton, "zephro.linkbutton")
} // namespace

TCustomZpLinkButton::TCustomZpLinkButton(TComponent *AOwner)
    : TCustomZpImBtn(AOwner), FMenu(std::make_unique<TZpPopupMenu>(nullptr))
{
    SetCaption(sTxtOtevritV);
    SetHint(sTxtOtevritV);
    SetBounds(Left(), Top(), 50, 25);
    SetBtnStyle(absDropDown);
    SetImageIndex(638);
    SetTranslateType(trNone);
    SetKey(QString());
    FUniLinkFieldName = QStringLiteral("PER_ID");
    SetMenuTitle(cTxtLinkBtnMenuTitle);
    SetDropDownMenu(FMenu.get());
}

TCustomZpLinkButton::~TCustomZpLinkButton()
{
    // FMenu is destroyed before the base class part, so the base must let go of it here first.
    SetDropDownMenu(nullptr);
}

void TCustomZpLinkButton::SetKey(const QString &Value)
{
    FKey = Value;
    SetEnabled(!Value.isEmpty());
}

void TCustomZpLinkButton::SetMenuTitle(const QString &Value)
{
    FMenuTitle = Value;
    FMenu->Clear();
    FMenu->ItemFastAddTitle(Value);
}

void TCustomZpLinkButton::RefreshLinkInfo()
{
    GetZpCore()->PhotoInfo(this);
}

void TCustomZpLinkButton::OnClickItem(TObject *Sender)
{
    auto *Item = dynamic_cast<TMenuItemLink *>(Sender);
    if (!Item || FKey.isEmpty())
        return;
    const QString Format = Item->Link();
    if (Format == QLatin1String("-"))
        return;
    try {
        // Matched by prefix; the key is copied as it is, without encoding, and LastLink stays
        // unchanged.
        if (Format.startsWith(QLatin1String("clipboardkey"))) {
            ZpClipboardSetTEXT(FKey);
            return;
        }
        // The key enters the link encoded: it cannot change what the link says beside it.
        const QString Key = QString::fromLatin1(QUrl::toPercentEncoding(FKey, QByteArray(), "-._~"));
        // The listed characters are encoded too: the key "a-b/c" enters as "a%2Db%2Fc". LastLink
        // is set even when no main window takes the link.
        FLastLink = SafeFormat(Format, {Key});
        const HWND Main = GetApplicationMainFormHandle();
        TCustomForm *MainForm = GetApplicationMainForm();
        if (!Main || (MainForm && MainForm->ComponentState().Contains(csDestroying)))
            return;
        // utf16() is zero-terminated and lives until the send returns.
        const QString Link = FLastLink;
        SendMessage(Main, WM_ZP_LINK_QUEUE, 0, LPARAM(Link.utf16()));
        SendMessage(Main, WM_ZP_LINK_PROCESS, 0, 0);
    } catch (const std::exception &E) {
        // A standard exception ends here in the log and does not reach the caller of the click.
        qCWarning(lcLinkButton).noquote() << "The link" << Format << "of" << Name() << "failed:" << E.what();
    }
}
