#include "server/OidcLogin.h"

#include "platform/HttpClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace zs {

bool IsOAuthLogin(const QString &UserName)
{
    return UserName.startsWith(QStringView(cOAuthLoginPrefix), Qt::CaseInsensitive);
}

std::optional<std::int64_t> OidcPersonOf(const TOidcOptions &Options, const QString &UserName, const QString &Token,
                                         QString &Why)
{
    if (Options.Issuer.isEmpty()) {
        Why = QStringLiteral("no identity provider configured");
        return std::nullopt;
    }
    const QUrl Issuer(Options.Issuer);
    const QString Host = UserName.mid(QStringView(cOAuthLoginPrefix).size());
    if (Host.compare(Issuer.host(), Qt::CaseInsensitive) != 0) {
        Why = QStringLiteral("another identity provider");
        return std::nullopt;
    }
    if (Token.isEmpty()) {
        Why = QStringLiteral("no token");
        return std::nullopt;
    }
    QString Base = Options.Issuer;
    while (Base.endsWith(u'/'))
        Base.chop(1);
    THttpRequest Request;
    Request.Url = QUrl(Base + QStringLiteral("/auth/oidc/userinfo"));
    Request.Headers = {{"Authorization", "Bearer " + Token.toUtf8()}};
    Request.CaFile = Options.CaFile;
    Request.TimeoutMs = Options.TimeoutMs;
    const THttpResponse R = HttpRequest(Request);
    if (R.Status == 0) {
        Why = QStringLiteral("user info: ") + R.Error;
        return std::nullopt;
    }
    if (R.Status != 200 || !R.ContentType.trimmed().toLower().startsWith("application/json")) {
        Why = QStringLiteral("user info refused the token (%1)").arg(R.Status);
        return std::nullopt;
    }
    const QJsonValue Sub = QJsonDocument::fromJson(R.Body).object().value(QStringLiteral("sub"));
    bool Ok = false;
    qint64 Person = 0;
    if (Sub.isString())
        Person = Sub.toString().toLongLong(&Ok, 10);
    else if (Sub.isDouble() && Sub.toDouble() == double(qint64(Sub.toDouble()))) {
        Person = qint64(Sub.toDouble());
        Ok = true;
    }
    if (!Ok) {
        Why = QStringLiteral("user info without a person number");
        return std::nullopt;
    }
    return Person;
}

} // namespace zs
