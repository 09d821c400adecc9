/*
 * Fetches the published version text over HTTPS on a background thread, which keeps the result in
 * its own fields. StartAppVerThread takes the address and key header from the deployment in use
 * and creates the thread; Execute then runs SendSSLRequest and cuts the version out of the answer.
 * FreeAppVerThread ends a running request through the flag that the progress callback polls.
 */
#include "program/startup/uZephroVer.h"

#include "program/browser/uBrowserHttps.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/uZephro.h"

#include "platform/CodePage.h"
#include "platform/Streams.h"

TAppVerThread *AppVerThread = nullptr;

TAppVerThread::TAppVerThread(const QString &URL, const QList<QPair<QByteArray, QByteArray>> &Headers)
    : FURL(URL), FHeaders(Headers)
{
    Start();
}

void TAppVerThread::Ini()
{
    FData.clear();
    FVer.clear();
    FNewVer = false;
}

void TAppVerThread::Execute()
{
    QString Data;
    const bool Ok = SendSSLRequest(FURL, Data, FHeaders);
    FData = Data;
    const int Start = Data.indexOf(QStringLiteral("<VER>"));
    if (Start >= 0) {
        // Skips the five characters of "<VER>": for "<VER>1.2</VER>" From is 5, End is 8 and FVer
        // is "1.2".
        const int From = Start + 5;
        const int End = Data.indexOf(QStringLiteral("</VER>"), From);
        FVer = End >= 0 ? Data.mid(From, End - From) : QString();
    }
    // Reflects the request alone, so it can be true while FVer is empty.
    FNewVer.store(Ok);
}

bool SendSSLRequest(const QString &url, QString &Response, const QList<QPair<QByteArray, QByteArray>> &Headers)
{
    Response.clear();
    TThread *Self = TThread::CurrentThread();
    TBytesStream Body;
    std::int64_t Size = 0;
    std::int32_t Status = 0;
    const bool Ok = GETHttpsPageContentToStream(
        PROXY, PROXYSTR, url, Size, Status, &Body,
        [Self](std::int64_t, std::int64_t, bool &Cancel, TDateTime, TDateTime, std::int32_t, std::int32_t, std::int32_t,
               bool) { Cancel = Self && Self->Terminated(); },
        Headers);
    // After a failure Response stays empty, even if part of the body arrived.
    if (Ok)
        Response = QString::fromUtf8(Body.Bytes());
    return Ok;
}

QString VersionExportURL()
{
    const QString Host = gSelectedDatabase.DeploymentInUse().VersionExportHost;
    if (Host.isEmpty())
        return QString();
    return QStringLiteral("https://") + Host + QStringLiteral("/external/export.php?ot=xml&sn=zephro_verze&lg=zephro");
}

QList<QPair<QByteArray, QByteArray>> VersionExportHeaders()
{
    const QString Key = gSelectedDatabase.DeploymentInUse().VersionExportKey;
    if (Key.isEmpty())
        return {};
    return {{QByteArrayLiteral("X-Zephro-Export-Key"), Key.toUtf8()}};
}

void StartAppVerThread()
{
    // Comes before the switch test, so an earlier thread goes even when no new one starts.
    FreeAppVerThread();
    if (PARAMNOZEPHROUPDATE)
        return;
    const QString URL = VersionExportURL();
    if (!URL.isEmpty())
        AppVerThread = new TAppVerThread(URL, VersionExportHeaders());
}

void FreeAppVerThread()
{
    if (TAppVerThread *T = AppVerThread) {
        AppVerThread = nullptr;
        T->Terminate();
        // Execute uses the object's fields until it returns, so deletion has to wait.
        T->WaitFor();
        delete T;
    }
}
