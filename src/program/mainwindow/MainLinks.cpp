#include "program/mainwindow/FormMainZephro.h"

#include "program/startup/MsgBoxes.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ShellMessages.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/uDef.h"

#include "program/browser/uUrl.h"

#include "package/richtext/uHTML.h"
#include "package/visual/ZpFrame.h"
#include "platform/ShellOpen.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// A portal parameter list's address token that stays one token whatever the link holds: a blank
// or a quote in a link must not add "REDIR", "MODUL=" or "PER_ID=" tokens of its own.
QString URLToken(const QString &Address)
{
    QString A = Address;
    A.replace(u'"', QStringLiteral("\"\""));
    return QStringLiteral("\"URL=") + A + u'"';
}

// The module link's parameters: "=" becomes ":", "&" separates tokens, each token quoted. A quote
// inside a value is doubled, so that it stays inside its token.
QString LinkParams(const QString &Query)
{
    QString P = Query;
    P.replace(u'"', QStringLiteral("\"\""));
    P.replace(u'=', u':');
    P.replace(u'&', QStringLiteral("\" \""));
    return u'"' + P + u'"';
}

// An address that is not on the web (a local file, a script, inline data, any other scheme) in
// one of a link's values, or in its part after "=" or ":"; empty when there is none.
QString NonWebAddressIn(const QString &Query)
{
    static const QRegularExpression Address(QStringLiteral("^\\s*([A-Za-z][A-Za-z0-9+.-]*):(//|/|\\\\)?"));
    static const QStringList Schemes = {QStringLiteral("file"),   QStringLiteral("data"),  QStringLiteral("javascript"),
                                        QStringLiteral("vbscript"), QStringLiteral("blob"), QStringLiteral("about"),
                                        QStringLiteral("view-source"), QStringLiteral("chrome"), QStringLiteral("qrc")};
    for (const QString &Part : Query.split(QRegularExpression(QStringLiteral("[&+]")))) {
        const QString Value = URLDecode(Part);
        QStringList Candidates{Value};
        if (const qsizetype At = Value.indexOf(QRegularExpression(QStringLiteral("[=:]"))); At >= 0)
            Candidates << Value.mid(At + 1);
        for (const QString &C : Candidates) {
            const QRegularExpressionMatch M = Address.match(C);
            if (!M.hasMatch())
                continue;
            const QString Scheme = M.captured(1).toLower();
            if (Scheme == u"http" || Scheme == u"https")
                continue;
            if (!M.captured(2).isEmpty() || Schemes.contains(Scheme))
                return C.trimmed();
        }
    }
    return {};
}

} // namespace

void TFormMainZephro::cmdAppURL(const QString &Params, TRecLMB *DestMod)
{
    // A command text quotes a link that holds blanks ("cmdAppURL \"http://…/a b\"").
    QString Link = Params, Rest;
    if (Params.trimmed().startsWith(u'"'))
        GetFirstParam(Params, Link, Rest);
    OpenLink(Link, DestMod, false);
}

void TFormMainZephro::OpenOutsideLink(const QString &Link)
{
    OpenLink(Link, nullptr, true);
}

void TFormMainZephro::OpenLink(const QString &Link, TRecLMB *DestMod, bool FromOutside)
{
    const QString U = Link.toUpper();
    const QString L = Link.toLower();
    if (U.startsWith(QLatin1String("ZEPHRO"))) {
        QString Body = Link;
        if (Body.endsWith(u'/'))
            Body.chop(1);
        if (U.startsWith(QLatin1String("ZEPHRO:///")))
            ZpracujZephroLink(Body.mid(10), DestMod, FromOutside);
        else if (U.startsWith(QLatin1String("ZEPHRO://")))
            ZpracujZephroLink(Body.mid(9), DestMod, FromOutside);
        return;
    }
    // The institution's web pages under "/zephro/" carry module links too.
    const TZephroDeployment &D = gSelectedDatabase.DeploymentInUse();
    for (const QString &Domain : {D.WebDomain, D.WebDomainShort}) {
        if (Domain.isEmpty())
            continue;
        for (const QString &Host : {Domain, QStringLiteral("www.") + Domain}) {
            const QString Prefix = QStringLiteral("https://") + Host + QStringLiteral("/zephro/");
            if (L.startsWith(Prefix)) {
                ZpracujZephroLink(Link.mid(Prefix.size()), DestMod, FromOutside);
                return;
            }
        }
    }
    if (U.startsWith(QLatin1String("CMDAPP"))) {
        // A host command runs only when the program itself asked for it.
        if (FromOutside) {
            Msg_LinkNenalezen(Link);
            return;
        }
        QString Name, Rest;
        GetFirstParam(Link, Name, Rest);
        CallFceCMDMain(nullptr, FCECMD2Code(Name), Rest, nullptr);
        return;
    }
    if (U.startsWith(QLatin1String("MAILTO:"))) {
        ShellOpenLink(Link);
        return;
    }
    if (U.startsWith(QLatin1String("FTP://")) || U.startsWith(QLatin1String("FTPS://")) ||
        (L.startsWith(QLatin1String("http")) && !URLTestOrko(Link))) {
        cmdAppOpenPortal(URLToken(Link), nullptr);
        return;
    }
    if (!Link.contains(QLatin1String("://")) || URLTestOrko(Link)) {
        // A relative or an own link: the portal signs the user in on the way.
        QString R = URLDecode(Link);
        bool Relative = false, Redirect = false;
        if (R.toLower().startsWith(QLatin1String("http")) && URLTestOrko(R)) {
            qsizetype At = R.indexOf(QLatin1String("dabrelwiki/"));
            if (At < 0)
                At = R.indexOf(QLatin1String("wiki/"));
            if (At >= 0)
                R = R.mid(At);
            Relative = Redirect = true;
        } else if (Link.startsWith(u'/')) {
            Relative = true;
        }
        if (Relative)
            cmdAppOpenPortal((Redirect ? QStringLiteral("REDIR ") : QString()) + URLToken(R), nullptr);
        else
            cmdAppOpenPortal(URLToken(Link), nullptr);
        return;
    }
    ShellOpenLink(Link);
}

void TFormMainZephro::ZpracujZephroLink(const QString &Body, TRecLMB *DestMod, bool FromOutside)
{
    // A link from outside opens only web addresses: a local page in the embedded browser could
    // read the user's other local files.
    if (FromOutside) {
        const qsizetype Start = Body.indexOf(QRegularExpression(QStringLiteral("[?+]")));
        if (const QString Bad = Start < 0 ? QString() : NonWebAddressIn(Body.mid(Start + 1)); !Bad.isEmpty()) {
            MsgError(TrA(QStringLiteral("Odkaz z jiného programu nelze otevřít: smí vést jen na webovou adresu (http, "
                                        "https), ne na %s."),
                         QStringList{Text2HTML(Bad, false)}));
            return;
        }
    }
    QString Module, P;
    if (const qsizetype Q = Body.indexOf(u'?'); Q >= 0) {
        Module = Body.left(Q);
        P = LinkParams(Body.mid(Q + 1));
    } else if (const qsizetype Plus = Body.indexOf(u'+'); Plus < 0) {
        Module = Body;
    } else {
        Module = Body.left(Plus);
        P = LinkParams(Body.mid(Plus + 1));
        P.replace(u'+', QStringLiteral("\" \""));
    }
    Module.remove(u'/');
    if (Module.isEmpty())
        return;
    // A blank or a quote in the name would put tokens of the link's own among the module's.
    bool Plain = true;
    for (QChar C : Module)
        Plain = Plain && !C.isSpace() && C != u'"';
    if (!Plain || !cmdModGoto(Module + u' ' + P, DestMod))
        Msg_ModulZLinkuNelzeSpustit();
}

bool TFormMainZephro::ShellOpenLink(const QString &Link)
{
    // Only web, file-transfer and mail links go to the desktop: any other scheme (or a bare path)
    // would let a link run or open whatever the desktop associates with it.
    const QUrl Url(Link, QUrl::TolerantMode);
    const QString Scheme = Url.scheme().toLower();
    static const QStringList Allowed = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                        QStringLiteral("ftps"), QStringLiteral("mailto")};
    if (!Url.isValid() || !Allowed.contains(Scheme)) {
        MsgError(TrA(QStringLiteral("Odkaz nelze otevřít: Zephro předává jiným programům jen webové odkazy "
                                    "(http, https, ftp, ftps) a odkazy na e-mail.")) +
                 QStringLiteral("<br>") + Text2HTML(Link, false));
        return false;
    }
    return ShellOpen(Url);
}
