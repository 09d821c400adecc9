#include "program/browser/BrowserAddress.h"

#include "program/browser/uUrl.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/uDef.h"

#include <QRegularExpression>
#include <QWebEnginePage>

const char16_t *const webExpr =
    u"^(?i)(((ftp|http|https|zephro)://)|(file:///))?([_a-zăāąáâàäãåĉċčćçđďéčēěęêëėĕğģĝġħĥíîďěīįĩĵķłĺľļŀńňņñóŏôöőōňõŕřŗşšśŝ"
    u"șŧţťûũůųúūŭüůűŵýŷÿźżž\\d\\-]+(([\\.]?[ _a-z\\d\\-]++)|(:/))+)";

namespace {

// The path: "/" and any of its characters, "/" and "~" among them. (Written as a repetition of
// "/", an optional "~" and such characters, a failing text had as many readings as ways to cut
// its slashes: a backtracking engine took seconds; the runs of the host's parts are possessive
// for the same reason. Either way the same texts match.)
const char16_t *const webExprPath =
    u"(/[ _a-zăāąáâàäãåĉċčćçđďéčēěęêëėĕğģĝġħĥíîďěīįĩĵķłĺľļŀńňņñóŏôöőōňõŕřŗşšśŝșŧţťûũůųúūŭüůűŵýŷÿźżž\\d\\(\\)\\@"
    u"\\-\\#\\%\\&\\?\\!\\:\\=\\^\\+\\\\\\.\\,\\;\\[\\]\\$\\/~]*+)?$";

const QRegularExpression &BrowserAddressPattern()
{
    // A port after the host ("localhost:8080/") is part of an address too.
    static const QRegularExpression Pattern(QString::fromUtf16(webExpr) + QStringLiteral("(:\\d+)?") +
                                            QString::fromUtf16(webExprPath));
    return Pattern;
}

bool BrowserContainsLower(const QString &Text, const QString &Part)
{
    return !Part.isEmpty() && Text.toLower().contains(Part.toLower());
}

} // namespace

QString BrowserResolveAddress(const QString &BoxText, const TZephroDeployment &D, bool EdgeFrame)
{
    const QString Trimmed = BoxText.trimmed();
    QString Address;
    const QRegularExpressionMatch M = BrowserAddressPattern().match(Trimmed.toLower());
    if (M.hasMatch()) {
        Address = Trimmed;
        const bool AppHost = BrowserContainsLower(Address, D.BrowserAppHost) || BrowserContainsLower(Address, D.BrowserAppHostShort);
        const bool OwnSite = BrowserContainsLower(Address, D.WebDomain) || BrowserContainsLower(Address, D.WebDomainShort);
        if (!AppHost && OwnSite) {
            if (Address.toLower().contains(QLatin1String("http:")))
                Address.replace(Address.toLower().indexOf(QLatin1String("http:")), 5, QStringLiteral("https:"));
            else if (!Address.toLower().contains(QLatin1String("https:")))
                Address.prepend(QStringLiteral("https://"));
        }
    } else if (Trimmed.toLower() == QLatin1String("about:blank")) {
        Address = Trimmed;
    } else {
        // The text is one value of the search's query: encoded on its own, so that its "&", "="
        // and "%" stay in the value, and the address is not encoded again.
        return TrA(D.BrowserSearchAddress, QStringList{URLEncodeQueryValue(Trimmed)});
    }
    if (EdgeFrame && !Address.contains(QLatin1String("://")) && Address.toLower() != QLatin1String("about:blank"))
        Address.prepend(QStringLiteral("https://"));
    return IsURLEncoded(Address) ? Address : URLEncode(Address);
}

TPredaPrihlaseni KeepAliveState(const QString &PageText)
{
    if (PageText.isEmpty())
        return ppWait;
    if (PageText.contains(QStringLiteral("Session prodloužena")))
        return ppOK;
    if (PageText.contains(QStringLiteral("Uživatel musí být přihlášen")))
        return ppUnkw;
    return ppError;
}

TNewWindowTarget NewWindowTarget(std::uint32_t Flags)
{
    const bool Started = (Flags & nwmfUserInited) && (Flags & nwmfFirst);
    if (Started && !(Flags & nwmfSuggestWindow) && (Flags & (nwmfUserRequested | nwmfForceWindow | nwmfForceTab)))
        return TNewWindowTarget::NewModule;
    if (Flags & nwmfSuggestWindow)
        return TNewWindowTarget::PopupDialog;
    return TNewWindowTarget::SameFrame;
}

std::uint32_t NewWindowFlags(int WebWindowType)
{
    const std::uint32_t Base = nwmfUserInited | nwmfFirst;
    switch (WebWindowType) {
    case QWebEnginePage::WebBrowserWindow: return Base | nwmfUserRequested | nwmfForceWindow;
    case QWebEnginePage::WebBrowserBackgroundTab: return Base | nwmfUserRequested | nwmfForceTab;
    case QWebEnginePage::WebDialog: return Base | nwmfSuggestWindow;
    default: return Base;
    }
}
