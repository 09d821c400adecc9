// Web addresses, typed texts and dropped links. The first byte picks what the rest is: an address
// encoded and decoded (and what was encoded decoded back), a text typed into a browser frame's
// address box, a keep-alive page's text, a link dropped on a window (as a URL list, as text, or
// both), an address checked for the institution's web domains and given a portal parameter.
// Whatever the text, nothing crashes, each input takes well under a quarter of a second (a pattern
// that backtracks is a finding; in the libFuzzer build), and encoding then decoding an address
// gives it back with "+" for each blank.
#include "driver/FuzzSupport.h"

#include "program/browser/BrowserAddress.h"
#include "program/browser/uUrl.h"
#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/ZephroDeployment.h"

#include "platform/DropLink.h"

#include <QMimeData>
#include <QUrl>

#include <cstdint>
#include <cstdlib>

namespace {

using fuzzsupport::Check;

void FuzzEncoding(const QString &Text)
{
    (void)IsURLEncoded(Text);
    (void)IsURLUnsafe(Text);
    (void)URLDecode(Text);
    const QString Encoded = URLEncode(Text);
    bool Surrogates = false;
    for (const QChar C : Text)
        Surrogates = Surrogates || C.isSurrogate();
    // Redirect and "file:" addresses pass unchanged, and code units of a pair are escaped one by
    // one (no UTF-8 for either): everything else comes back.
    if (!Surrogates && !Text.contains(QStringLiteral("redirbto="), Qt::CaseInsensitive) &&
        !Text.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        Check(URLDecode(Encoded) == QString(Text).replace(u' ', u'+'));
}

void FuzzTyped(const QString &Text)
{
    static const TZephroDeployment Deployment;
    for (const bool Edge : {false, true}) {
        const QString Address = BrowserResolveAddress(Text, Deployment, Edge);
        Check(!Address.isEmpty() || Text.trimmed().isEmpty());
    }
}

void FuzzDropped(const QByteArray &Bytes, std::uint8_t Kind)
{
    QMimeData Data;
    const QString Text = QString::fromUtf8(Bytes);
    if (Kind & 1) {
        QList<QUrl> Urls;
        for (const QString &Line : Text.split(u'\n'))
            Urls << QUrl(Line);
        Data.setUrls(Urls);
    }
    if (Kind & 2)
        Data.setText(Text);
    const QString Link = DroppedLink(&Data);
    Check(Link == Link.trimmed() || (Kind & 1));
}

void FuzzDomains(const QString &Text)
{
    (void)TFormMainZephro::URLTestOrko(Text);
    const qsizetype Blank = Text.indexOf(u' ');
    (void)TFormMainZephro::OpenPortal_AddURLParam(Blank < 0 ? Text : Text.left(Blank), Blank < 0 ? QString() : Text.mid(Blank + 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray Rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString Text = QString::fromUtf8(Rest);
    const fuzzsupport::TTimeLimit Limit(250);
    switch (data[0] % 5) {
    case 0:
        FuzzEncoding(Text);
        break;
    case 1:
        FuzzTyped(Text);
        break;
    case 2:
        (void)KeepAliveState(Text);
        break;
    case 3:
        FuzzDropped(Rest, std::uint8_t(data[0] >> 3));
        break;
    default:
        FuzzDomains(Text);
    }
    Limit.Check();
    return 0;
}
