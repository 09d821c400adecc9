// The identity provider's answers as the program and the server read them: the token endpoint's
// answer and the user info in the sign-in client, and the token introspection in the server's
// login by token. Any answer is read or refused with the client's error (the server's reason);
// numbers are range-checked before they are converted, so a person read is never negative and
// fits its field.
//
// The first byte: bits 0-1 pick the reader (token answer with or without a required refresh
// token, the client's user info, the server's introspection), bit 2 a content type other than
// JSON, bit 3 a status other than 200. The rest is the answer's body.
#include "driver/FuzzSupport.h"

#include "program/startup/OAuthClient.h"
#include "server/OidcLogin.h"

#include "platform/Exceptions.h"
#include "platform/HttpClient.h"

#include <cstdint>
#include <cstdlib>

namespace {
using fuzzsupport::Check;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    THttpResponse r;
    r.Status = (data[0] & 8) ? 400 : 200;
    r.ContentType = (data[0] & 4) ? QByteArray("text/html") : QByteArray("application/json; charset=utf-8");
    r.Body = QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] & 3) {
    case 0:
    case 1: {
        TOAuthClient::TTokenAnswer answer;
        try {
            if (TOAuthClient::ReadTokenAnswer(r, (data[0] & 3) == 0, answer))
                Check(r.Status == 200);
        } catch (const Exception &) {
        }
        break;
    }
    case 2: {
        std::int32_t person = 7, victim = 8;
        QString name = QStringLiteral("before");
        bool read = false;
        try {
            read = TOAuthClient::ReadUserInfoAnswer(r, person, victim, name);
        } catch (const Exception &) {
        }
        if (read)
            Check(person >= 0 && victim >= -1);
        else
            Check(person == 7 && victim == 8 && name == QStringLiteral("before"));
        break;
    }
    default: {
        QString why;
        const zs::TOidcOptions options{QStringLiteral("https://idp.example"), QString(), QStringLiteral("klient"), 10000};
        const std::optional<zs::TOidcToken> token = zs::OidcTokenOfIntrospection(options, r, why);
        Check(token ? token->Person >= 0 && why.isEmpty() : !why.isEmpty());
        break;
    }
    }
    return 0;
}
