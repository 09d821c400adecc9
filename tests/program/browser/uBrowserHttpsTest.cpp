// The download client against a loopback HTTPS server with the test CA's certificate: the proxy
// texts, the content type, the progress figures of a download and of a cancelled one, and a
// server whose certificate the client does not trust.
#include "program/browser/uBrowserHttps.h"

#include "fixtures/HttpsTestServer.h"
#include "fixtures/TestCertificates.h"
#include "platform/Streams.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each text goes through HttpsProxyFromText and then through two clients. A port that is absent,
// not a number or above 65535 falls back to 3128, while an explicit 0 or an empty host means no
// proxy. In a list of tagged entries the HTTPS one wins whatever its place, so both orders of h1
// and h2 give h2:443.
TEST(HttpsProxyText, HostsAndPortsOfTheProxyTexts)
{
    struct TCase
    {
        const char *Text;
        bool Used;
        const char *Host;
        std::uint16_t Port;
    } Cases[] = {
        {"h", true, "h", 3128},
        {"h:x", true, "h", 3128},
        {"h:0", false, "", 0},
        {"h:8080", true, "h", 8080},
        {"[::1]:3128", true, "::1", 3128},
        {"[::1]", true, "::1", 3128},
        {"HTTP:h1:80 HTTPS:h2:443", true, "h2", 443},
        {"HTTPS:h2:443 HTTP:h1:80", true, "h2", 443},
        {":0", false, "", 0},
        {":8080", false, "", 0},
        {"", false, "", 0},
        {"h:99999", true, "h", 3128},
    };
    for (const TCase &C : Cases) {
        QString Host;
        // Starts at 1, a value no row expects, so the rows with port 0 pass only if the function
        // also writes the port when it returns false.
        std::uint16_t Port = 1;
        EXPECT_EQ(HttpsProxyFromText(QString::fromLatin1(C.Text), Host, Port), C.Used) << C.Text;
        EXPECT_EQ(Host, QString::fromLatin1(C.Host)) << C.Text;
        EXPECT_EQ(Port, C.Port) << C.Text;
        // The client goes through the proxy only when it is asked to.
        const TSimpleHTTPClient With(true, QString::fromLatin1(C.Text)), Without(false, QString::fromLatin1(C.Text));
        EXPECT_EQ(With.ProxyHost(), QString::fromLatin1(C.Host)) << C.Text;
        EXPECT_EQ(Without.ProxyHost(), QString()) << C.Text;
    }
}

TEST(HttpsProxyText, ContentTypeAndCharset)
{
    // The charset value comes back in lower case and keeps its quotes, but the parameter name is
    // matched by case: "Charset=utf-8" yields no charset. Blanks around the header and after the
    // semicolon are dropped.
    const std::tuple<const char *, const char *, const char *> Cases[] = {
        {" text/html; charset=UTF-8 ", "text/html", "utf-8"},
        {"application/zip", "application/zip", ""},
        {"text/html;charset=windows-1250", "text/html", "windows-1250"},
        {"text/html; Charset=utf-8", "text/html", ""},
        {"text/html; charset=\"utf-8\"", "text/html", "\"utf-8\""},
        {"", "", ""},
    };
    for (const auto &[Header, Type, Charset] : Cases) {
        // The charset starts as "x" so that a header without one has to clear it.
        QString T, C = QStringLiteral("x");
        SplitContentType(Header, T, C);
        EXPECT_EQ(T, QLatin1String(Type)) << Header;
        EXPECT_EQ(C, QLatin1String(Charset)) << Header;
    }
}

// One progress call as the callback received it, without the cancel flag. The callbacks fill it by
// position, so the field order must stay in step with their push_back lists; swapping two fields
// of the same type would still compile.
struct TCall
{
    std::int64_t TotalB, CurrentB;
    TDateTime Elapsed, Duration;
    std::int32_t MaxMB, AktMB, Percent;
    bool Final;
};

// Rounds B / 1 MiB to the nearest whole number, a half to the even one.
std::int32_t MiBHalfEven(std::int64_t B)
{
    // Integer arithmetic keeps the half exact: 1.5 MiB gives Whole 1 and Rest 524288, and the odd
    // 1 goes up to 2, while 2.5 MiB stays at 2.
    const std::int64_t Whole = B / 1048576, Rest = B % 1048576;
    if (Rest * 2 > 1048576 || (Rest * 2 == 1048576 && Whole % 2 == 1))
        return std::int32_t(Whole + 1);
    return std::int32_t(Whole);
}

class HttpsDownload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SharedTestCertificates().Ok());
        ASSERT_TRUE(Server.Ok());
        // This setting outlives the fixture, so TearDown clears it again. It has to be in place
        // before a test's client connects, since the server's certificate is signed by this CA.
        HttpsCaFile = SharedTestCertificates().CaCert();
        Body.resize(3 * 1048576);
        for (qsizetype I = 0; I < Body.size(); ++I)
            Body[I] = char((I * 7) & 0xFF);
    }
    void TearDown() override { HttpsCaFile.clear(); }
    // Every figure of every call as the download's rules define them.
    void CheckCalls(const std::vector<TCall> &Calls)
    {
        // A failed ASSERT leaves only this helper, not the calling test, but it does keep front()
        // from being called on an empty vector.
        ASSERT_FALSE(Calls.empty());
        EXPECT_EQ(Calls.front().CurrentB, 0);
        EXPECT_FALSE(Calls.front().Final);
        for (const TCall &C : Calls) {
            EXPECT_GE(C.TotalB, C.CurrentB);
            // The percentage is cut, not rounded: 1048576 of 3145728 bytes gives 33. An unknown or
            // empty total gives 0 instead of a division by zero.
            EXPECT_EQ(C.Percent, C.TotalB > 0 ? std::int32_t(C.CurrentB * 100 / C.TotalB) : 0);
            EXPECT_EQ(C.MaxMB, MiBHalfEven(C.TotalB));
            EXPECT_EQ(C.AktMB, MiBHalfEven(C.CurrentB));
            EXPECT_GE(C.Elapsed, 0.0);
            // Duration is the estimated whole time, scaled from the cut percentage: at 33 percent
            // it is Elapsed * 100 / 33. Below one percent there is no estimate and it stays 0.
            if (C.Percent > 0)
                EXPECT_DOUBLE_EQ(C.Duration, C.Elapsed * 100 / C.Percent);
            else
                EXPECT_EQ(C.Duration, 0.0);
        }
        // The last call is left out because its flag depends on the outcome; each test checks it
        // for itself.
        for (size_t I = 0; I + 1 < Calls.size(); ++I)
            EXPECT_FALSE(Calls[I].Final) << "call " << I;
    }
    THttpsTestServer Server{SharedTestCertificates()};
    QByteArray Body;
};

TEST_F(HttpsDownload, TheFiguresOfADownloadEndWithOneFinalCall)
{
    Server.SetPage("/big.zip", {Body, "application/zip; charset=UTF-8"});
    TBytesStream Out;
    Out.WriteBuffer("old", 3);
    std::vector<TCall> Calls;
    std::int64_t Size = 0;
    std::int32_t Status = 0;
    QString Type, Charset;
    TSimpleHTTPClient Client(false, QString());
    ASSERT_TRUE(Client.Get(Server.Origin() + QStringLiteral("/big.zip"), &Out, Size, Status, Type, Charset,
                           [&](std::int64_t T, std::int64_t C, bool &, TDateTime E, TDateTime D, std::int32_t MaxMB,
                               std::int32_t AktMB, std::int32_t P, bool F) {
                               // Recorded before the throw, so the call that raises is counted
                               // too.
                               Calls.push_back({T, C, E, D, MaxMB, AktMB, P, F});
                               // A callback that raises does not stop the download.
                               if (Calls.size() == 2)
                                   throw Exception(QStringLiteral("the callback's own failure"));
                           }));
    EXPECT_EQ(Status, 200);
    EXPECT_EQ(Size, Body.size());
    EXPECT_TRUE(Out.Bytes() == Body) << "the body replaces what the stream held";
    EXPECT_EQ(Type, QStringLiteral("application/zip"));
    EXPECT_EQ(Charset, QStringLiteral("utf-8"));
    CheckCalls(Calls);
    // The second call raised, so a third one shows that progress reports went on after it.
    EXPECT_GE(Calls.size(), 3u);
    const TCall &Last = Calls.back();
    EXPECT_TRUE(Last.Final);
    EXPECT_EQ(Last.TotalB, Body.size());
    EXPECT_EQ(Last.CurrentB, Body.size());
    EXPECT_EQ(Last.Percent, 100);
    EXPECT_EQ(Last.MaxMB, 3);
    EXPECT_EQ(Last.AktMB, 3);
    EXPECT_DOUBLE_EQ(Last.Duration, Last.Elapsed);
}

TEST_F(HttpsDownload, ACancelledDownloadHasNoFinalCall)
{
    // The server holds the answer after its first MiB until the client has cancelled.
    Server.SetPage("/big.zip", {Body, "application/zip", 1048576});
    TBytesStream Out;
    std::vector<TCall> Calls;
    std::int64_t Size = 0;
    std::int32_t Status = 0;
    const bool Ok = GETHttpsPageContentToStream(
        false, QString(), Server.Origin() + QStringLiteral("/big.zip"), Size, Status, &Out,
        [&](std::int64_t T, std::int64_t C, bool &Cancel, TDateTime E, TDateTime D, std::int32_t MaxMB, std::int32_t AktMB,
            std::int32_t P, bool F) {
            Calls.push_back({T, C, E, D, MaxMB, AktMB, P, F});
            // The server sends the rest only after Release, so the cancel is requested while two
            // thirds of the body are still held back.
            if (C >= 1048576) {
                Cancel = true;
                Server.Release();
            }
        });
    // Frees the held answer also when the download ended before the callback saw a full MiB.
    Server.Release();
    EXPECT_FALSE(Ok);
    CheckCalls(Calls);
    for (const TCall &C : Calls)
        EXPECT_FALSE(C.Final);
    EXPECT_LT(Out.Size(), Body.size());
}

TEST_F(HttpsDownload, PagesAsTextAndAServerThatIsNotTrusted)
{
    Server.SetPage("/ver.xml", {QByteArray("<VER>1.2 \xC4\x8D</VER>"), "text/xml; charset=utf-8"});
    // Byte E8 in windows-1250 is the same letter as C4 8D in UTF-8, so both pages must decode to
    // it by their own charset.
    Server.SetPage("/ansi.txt", {QByteArray("\xE8"), "text/plain; charset=windows-1250"});
    QString Text;
    EXPECT_TRUE(GETHttpsPageContentAsStr(false, QString(), Server.Origin() + QStringLiteral("/ver.xml"), Text));
    EXPECT_EQ(Text, QString::fromUtf8("<VER>1.2 \xC4\x8D</VER>"));
    EXPECT_TRUE(GETHttpsPageContentAsStr(false, QString(), Server.Origin() + QStringLiteral("/ansi.txt"), Text));
    EXPECT_EQ(Text, QString::fromUtf8("\xC4\x8D"));
    // Text still holds the letter from the page before, so the empty result shows that a failure
    // clears it.
    EXPECT_FALSE(GETHttpsPageContentAsStr(false, QString(), Server.Origin() + QStringLiteral("/none"), Text));
    EXPECT_EQ(Text, QString());

    // A server with a certificate of a foreign authority: the client raises, the wrappers fail.
    TTestCertificates Foreign;
    ASSERT_TRUE(Foreign.Ok());
    // HttpsCaFile still names the shared CA from SetUp, which did not sign this server's
    // certificate.
    THttpsTestServer Other(Foreign);
    ASSERT_TRUE(Other.Ok());
    Other.SetPage("/ver.xml", {QByteArray("<VER>9</VER>"), "text/xml"});
    TBytesStream Out;
    std::int64_t Size = 0;
    std::int32_t Status = 0;
    QString Type, Charset;
    TSimpleHTTPClient Client(false, QString());
    EXPECT_THROW(Client.Get(Other.Origin() + QStringLiteral("/ver.xml"), &Out, Size, Status, Type, Charset, {}),
                 ESimpleHTTPClientError);
    Text = QStringLiteral("x");
    EXPECT_FALSE(GETHttpsPageContentAsStr(false, QString(), Other.Origin() + QStringLiteral("/ver.xml"), Text));
    EXPECT_EQ(Text, QString());
    // Neither attempt may get as far as the page: the connection is refused before the server
    // starts on it.
    EXPECT_EQ(Other.Started("/ver.xml"), 0);
}

} // namespace
