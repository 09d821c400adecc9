#include "program/mainwindow/FormMainZephro.h"

#include "program/startup/DmZephro.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"

#include "package/messaging/ZpZephro.h"
#include "package/visual/ZpFrame.h"
#include "platform/Variants.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QUrl>

namespace {

// A portal parameter list read token by token; a later address token overrides an earlier one.
struct TPortalParams
{
    QString Address, PerId, StudiumId, Modul;
    bool Redir = false, ExtApp = false, ExtUrl = false;

    explicit TPortalParams(const QString &Params)
    {
        // "URL" + the connected instance's name applies only while that instance is connected.
        const QString InstanceName =
            QStringLiteral("URL") + (dmZephro ? dmZephro->InstanceDB.toUpper() : QString());
        QString Left = Params, T;
        while (!Left.trimmed().isEmpty()) {
            GetFirstParam(Left, T, Left);
            const qsizetype Eq = T.indexOf(u'=');
            const QString Name = Eq >= 0 ? T.left(Eq) : QString();
            if (Eq >= 0 && (Name == u"URL" || Name == InstanceName))
                Address = T.mid(Eq + 1);
            else if (T.startsWith(QLatin1String("REDIR")))
                Redir = true;
            else if (T.startsWith(QLatin1String("EXTAPP")))
                ExtApp = true;
            else if (T.startsWith(QLatin1String("EXTURL")))
                ExtUrl = true;
            else if (T.startsWith(QLatin1String("PER_ID")))
                PerId = T.mid(7);
            else if (T.startsWith(QLatin1String("STUDIUM_ID")))
                StudiumId = T.mid(11);
            else if (T.startsWith(QLatin1String("MODUL")))
                Modul = T.mid(6);
        }
        if (Address.startsWith(u'/') && Modul.isEmpty())
            Redir = true;
    }
    // The portal gets a sign-in key with the address.
    bool SignsIn() const
    {
        return !ExtUrl && (Redir || TFormMainZephro::URLTestOrko(Address) || !Modul.isEmpty());
    }
};

// A query value that must stay one value of the portal's address: the characters that would end
// it or start another parameter, the escape character and blanks are percent-encoded.
QString PortalQueryValue(const QString &Text)
{
    QString Out;
    Out.reserve(Text.size());
    for (QChar C : Text) {
        if (C == u'&' || C == u'#' || C == u'?' || C == u'%' || C == u'+' || C.isSpace()) {
            for (const char B : QString(C).toUtf8())
                Out += QStringLiteral("%%1").arg(uint(static_cast<unsigned char>(B)), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            Out += C;
        }
    }
    return Out;
}

// The base address and the address: the result always stays on the base's host (or on the
// institution's own, when the address is one of its full addresses).
QString JoinPortal(const QString &Base, const QString &Address)
{
    if (Address.contains(QLatin1String("://")) && TFormMainZephro::URLTestOrko(Address))
        return Address;
    if (Address.isEmpty() || Address.startsWith(u'/') || Address.startsWith(u'?'))
        return Base + Address;
    return Base + u'/' + Address;
}

// A text that GetFirstParam gives back as one token.
QString OneToken(const QString &Text)
{
    bool Plain = !Text.startsWith(u'"');
    for (QChar C : Text)
        Plain = Plain && !C.isSpace();
    if (Plain)
        return Text;
    QString T = Text;
    T.replace(u'"', QStringLiteral("\"\""));
    return u'"' + T + u'"';
}

} // namespace

bool TFormMainZephro::URLTestOrko(const QString &URL)
{
    // The host is compared, not the whole text: "evil.example/?orko.example" is not the
    // institution's, and a key handed to it would be lost.
    const QString A = URL.trimmed().toLower();
    QString Host;
    if (A.contains(QLatin1String("://"))) {
        Host = QUrl(A, QUrl::TolerantMode).host();
    } else {
        Host = A.left(A.indexOf(QRegularExpression(QStringLiteral("[/?#]"))));
        if (Host.contains(u'@'))
            Host = Host.mid(Host.lastIndexOf(u'@') + 1);
        Host = Host.left(Host.indexOf(u':'));
    }
    if (Host.endsWith(u'.'))
        Host.chop(1);
    if (Host.isEmpty())
        return false;
    const TZephroDeployment &D = gSelectedDatabase.DeploymentInUse();
    for (const QString &Domain : {D.WebDomain, D.WebDomainShort})
        if (!Domain.isEmpty() && (Host == Domain || Host.endsWith(u'.' + Domain)))
            return true;
    return false;
}

QString TFormMainZephro::OpenPortal_AddURLParam(const QString &URL, const QString &Param)
{
    const qsizetype Q = URL.indexOf(u'?');
    if (Q < 0)
        return URL + u'?' + Param;
    return URL.left(Q + 1) + Param + u'&' + URL.mid(Q + 1);
}

QString TFormMainZephro::OpenPortal(const QString &Params)
{
    TPortalParams P(Params);
    if (P.ExtUrl || !P.SignsIn())
        return P.Address;
    const QString Given = P.Address;
    QString Base;
    const bool Relative = !P.Address.isEmpty() && !P.Address.startsWith(u'/') && P.Redir && !URLTestOrko(P.Address);
    if (P.ExtApp) {
        Base = DBInstanceToWebAddr(QStringLiteral("CDBX"));
        if (Relative)
            P.Address = Base + u'/' + P.Address;
    } else {
        Base = DBInstanceToWebAddr();
        if (Relative)
            P.Address = DBInstanceToWebRedirAddr() + u'/' + P.Address;
    }
    if (P.Redir)
        P.Address = QStringLiteral("/login?lstype=redir&redirbto=") + PortalQueryValue(P.Address);
    QString S = JoinPortal(Base, P.Address);
    // A key signs in whoever gets it: it goes only to the portal's and the applications' own
    // hosts, over https; any other address opens as it is, unsigned.
    if (!SignInKeyMayGoTo(S))
        return Given;
    QString K1, K2;
    if (P.ExtApp) {
        K1 = GetQueryValueS(QStringLiteral("Zephro_OpenPortalCDBX"), qaCreate,
                            {Variant("XXXUID"), Variant(0), Variant("XXXSID"), Variant(0)}, QString(), true);
    } else {
        K1 = GetQueryValueS(QStringLiteral("Zephro_OpenPortal"), qaViewDetail, {}, QString(), true);
        // A key the server did not give is not registered (nothing would sign in with it).
        if (!K1.isEmpty()) {
            int LastID = 0;
            FastQueryExecWithLastID(QStringLiteral("Zephro_OpenPortal"), qaCreate, LastID,
                                    {Variant("XXXUID"), Variant(0), Variant("XXXSID"), Variant(0), Variant("KLIC"),
                                     Variant(K1)});
            if (!P.Modul.isEmpty()) {
                K2 = GetQueryValueS(QStringLiteral("Zephro_OpenPortalModul"), qaViewDetail, {}, QString(), true);
                FastQueryExec(QStringLiteral("Zephro_OpenPortalModul"), qaCreate,
                              {Variant("XXXUID"), Variant(0), Variant("PER_ID"), Variant(P.PerId),
                               Variant("STUDIUM_ID"), Variant(P.StudiumId), Variant("KLIC"), Variant(K2)});
            }
        }
    }
    if (K1.isEmpty()) {
        MsgError(TrA(QStringLiteral("Došlo k chybě při předání přihlášení!")));
        return QString();
    }
    if (!P.Modul.isEmpty())
        S = OpenPortal_AddURLParam(S, QStringLiteral("sn=") + PortalQueryValue(P.Modul) + QStringLiteral("&allokpzj=") + K2);
    return OpenPortal_AddURLParam(S, QStringLiteral("allokpp=") + K1);
}

bool TFormMainZephro::SignInKeyMayGoTo(const QString &Address)
{
    const QUrl U(Address, QUrl::StrictMode);
    if (!U.isValid() || U.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || !U.userInfo().isEmpty())
        return false;
    QString Host = U.host().toLower();
    if (Host.endsWith(u'.'))
        Host.chop(1);
    const TZephroDeployment &D = gSelectedDatabase.DeploymentInUse();
    for (const QString &Own : {QUrl(D.PortalAddress).host(), D.BrowserAppHost, D.BrowserAppHostShort})
        if (!Own.isEmpty() && Host == Own.toLower())
            return true;
    return false;
}

void TFormMainZephro::cmdAppOpenPortal(const QString &Params, TRecLMB *DestMod)
{
    if (bInternalWebBrowser || IsRemoteDesktopServer()) {
        const QString Address = OpenPortal(Params);
        if (!Address.isEmpty())
            (void)cmdModGoto(QStringLiteral("exBrowser ") + OneToken(Address), DestMod);
        return;
    }
    cmdAppOpenPortalEx(Params, DestMod);
}

void TFormMainZephro::cmdAppOpenPortalEx(const QString &Params, TRecLMB *)
{
    // Asked before every sign-in that the outside browser would carry (not only before REDIR).
    if (bOpenPortalExInfo && TPortalParams(Params).SignsIn()) {
        const QString Title = TrA(QStringLiteral("Otevření webového prohlížeče"));
        // One text with the institution's name in it, so that it is translated as one.
        const QString Text =
            TrA(QStringLiteral("Po otevření externího webového prohlížeče se provede <b>automatické přihlášení</b> do "
                               "centrálního informačního systému %s.<br><br>Po skončení práce v prohlížeči se "
                               "<b>nezapoměňte odhlásit</b>."),
                QStringList{gSelectedDatabase.DeploymentInUse().InstitutionName});
        bool ShowNextTime = bOpenPortalExInfo;
        bool GoOn = false;
        if (ShowInfo) {
            GoOn = ShowInfo(Title, Text, ShowNextTime, 60);
        } else {
            const int Answer = MsgConfirmationYesEver(Text, Title);
            GoOn = Answer == 6 || Answer == 14;
            if (Answer == 14)
                ShowNextTime = false;
        }
        bOpenPortalExInfo = ShowNextTime;
        if (!GoOn)
            return;
    }
    const QString Address = OpenPortal(Params);
    if (!Address.isEmpty())
        ShellOpenLink(Address);
}

void TFormMainZephro::cmdAppOpenPortalBrowser(const QString &Params, TRecLMB *DestMod)
{
    cmdCustom(mtAppOpenPortalBrowser, OpenPortal(Params), DestMod);
}

void TFormMainZephro::cmdAppHelp(const QString &Params, TRecLMB *DestMod)
{
    const QString Text = Params.trimmed().isEmpty() ? sZephroHelpLink : Params;
    if (Text.toUpper().contains(QLatin1String("WIKI")))
        cmdAppOpenPortal(Text, DestMod);
    else
        (void)cmdModGoto(QStringLiteral("exBrowser ") + Text, DestMod);
}

void TFormMainZephro::cmdModHelp(const QString &Params, TRecLMB *DestMod)
{
    QString Text = sZephroHelpLink;
    if (TRecLMB *R = GetActiveFrameRec(DestMod))
        Text = R->HelpLink + R->HelpParams + Params;
    cmdAppHelp(Text, DestMod);
}

void TFormMainZephro::cmdModHelpLink(const QString &Params, TRecLMB *DestMod)
{
    if (TRecLMB *R = GetActiveFrameRec(DestMod))
        R->HelpLink = Params;
}

void TFormMainZephro::cmdModHelpParams(const QString &Params, TRecLMB *DestMod)
{
    if (TRecLMB *R = GetActiveFrameRec(DestMod))
        R->HelpParams = Params;
}
