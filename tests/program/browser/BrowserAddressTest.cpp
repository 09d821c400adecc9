// What the browser frames decide without a page: the address a typed text opens, the sign-in
// state of a keep-alive page and where a page's request for a new window goes.
#include "program/browser/BrowserAddress.h"
#include "program/startup/ZephroDeployment.h"

#include <QWebEnginePage>

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <random>

namespace {

struct TResolveCase
{
    const char *Typed;
    const char *Frame;  // the frame with its own history
    const char *Engine; // the frame that leaves the history to the engine
};

// The address pattern is read without backtracking and takes the texts it took before: on texts
// made at random of letters, digits, dots, colons, slashes and the like, and on long near misses.
TEST(BrowserAddress, ThePatternTakesWhatItTookBefore)
{
    const QString Letters = QStringLiteral("_a-zăāąáâàäãåĉċčćçđďéčēěęêëėĕğģĝġħĥíîďěīįĩĵķłĺľļŀńňņñóŏôöőōňõŕřŗşšśŝ"
    u"șŧţťûũůųúūŭüůűŵýŷÿźżž");
    // The pattern as it was written: a repetition of runs and of path parts.
    const QRegularExpression Before(
        QStringLiteral("^(?i)(((ftp|http|https|zephro)://)|(file:///))?([") + Letters +
        QStringLiteral("\\d\\-]+(([\\.]?[ _a-z\\d\\-]+)|(:/))+)(:\\d+)?((/[\\~]?[ ") + Letters +
        QStringLiteral("\\d\\(\\)\\@\\-\\#\\%\\&\\?\\!\\:\\=\\^\\+\\\\\\.\\,\\;\\[\\]\\$\\/~]*)+)*$"));
    ASSERT_TRUE(Before.isValid()) << Before.errorString().toStdString();
    const TZephroDeployment D;
    const QString Search = BrowserResolveAddress(QStringLiteral("x"), D, false).left(20);
    const auto Opens = [&](const QString &Text) { return !BrowserResolveAddress(Text, D, false).startsWith(Search); };
    const char16_t *const Pieces[] = {u"a", u"b8", u"8", u".", u".", u":", u"/", u"/", u"~", u" ", u"\u00e9", u"-",
                                      u"_", u"!", u"<", u"http://", u"file:///", u":80", u"Q"};
    std::mt19937 Rng(145);
    int Matched = 0;
    for (int Round = 0; Round < 20000; ++Round) {
        QString Text;
        for (int n = 1 + int(Rng() % 10); n > 0; --n)
            Text += QString::fromUtf16(Pieces[Rng() % std::size(Pieces)]);
        // The box text is trimmed first.
        const bool Match = Before.match(Text.trimmed().toLower()).hasMatch();
        Matched += Match;
        ASSERT_EQ(Opens(Text), Match) << Text.toStdString();
    }
    EXPECT_GT(Matched, 1000);
    // Texts that took the old reading seconds, or made the engine give up and search for an
    // address: a host of digits with a port opens.
    EXPECT_TRUE(Opens(QString(60, u'8') + u':' + QString(60, u'8')));
    EXPECT_FALSE(Opens(QStringLiteral("a.b") + QString(3000, u'/') + u'<'));
    EXPECT_TRUE(Opens(QStringLiteral("a.b") + QString(3000, u'/')));
    EXPECT_FALSE(Opens(QString(3000, u'8') + u'<'));
    // The text that a fuzz run found taking a quarter of a second: a search.
    EXPECT_FALSE(Opens(QString(29, u'8') + u':' + QString(85, u'8') + QStringLiteral("&") + QChar(0) + QStringLiteral("\b7`")));
}

TEST(BrowserAddress, TypedTextsBecomeAddressesOrSearches)
{
    const TZephroDeployment D;
    const TResolveCase Cases[] = {
        {"about:blank", "about:blank", "about:blank"},
        {"  About:Blank ", "About:Blank", "About:Blank"},
        // A single character, or a question mark or plus sign without a path: a search.
        {"x", "https://www.google.com/search?q=x&lr=lang_cs", "https://www.google.com/search?q=x&lr=lang_cs"},
        {"a+", "https://www.google.com/search?q=a%2B&lr=lang_cs", "https://www.google.com/search?q=a%2B&lr=lang_cs"},
        {"co je?", "https://www.google.com/search?q=co+je%3F&lr=lang_cs",
         "https://www.google.com/search?q=co+je%3F&lr=lang_cs"},
        // The search text is one value of the query, its separators and "%" encoded in it.
        {"a&b=c", "https://www.google.com/search?q=a%26b%3Dc&lr=lang_cs",
         "https://www.google.com/search?q=a%26b%3Dc&lr=lang_cs"},
        {"50% sleva", "https://www.google.com/search?q=50%25+sleva&lr=lang_cs",
         "https://www.google.com/search?q=50%25+sleva&lr=lang_cs"},
        {"\xC4\x8D", "https://www.google.com/search?q=%C4%8D&lr=lang_cs",
         "https://www.google.com/search?q=%C4%8D&lr=lang_cs"},
        // Two words of letters match the pattern and open as an address.
        {"hello world", "hello+world", "https://hello+world"},
        // The institution's web sites always over HTTPS; its application hosts and others as typed.
        {"HTTP://www.orko.example/x", "https://www.orko.example/x", "https://www.orko.example/x"},
        {"www.ork.example/x", "https://www.ork.example/x", "https://www.ork.example/x"},
        {"http://is.orko.example/x", "http://is.orko.example/x", "http://is.orko.example/x"},
        {"http://example.org/x", "http://example.org/x", "http://example.org/x"},
        {"example.org/x", "example.org/x", "https://example.org/x"},
        {"ftp://example.org/f", "ftp://example.org/f", "ftp://example.org/f"},
        // A port after the host keeps the text an address.
        {"127.0.0.1:8080/a.html", "127.0.0.1:8080/a.html", "https://127.0.0.1:8080/a.html"},
        {"http://localhost:8080/", "http://localhost:8080/", "http://localhost:8080/"},
        // An address with an escape is not encoded again; others are.
        {"example.org/a%20b", "example.org/a%20b", "https://example.org/a%20b"},
        {"example.org/\xC4\x8D", "example.org/%C4%8D", "https://example.org/%C4%8D"},
    };
    for (const TResolveCase &C : Cases) {
        const QString Typed = QString::fromUtf8(C.Typed);
        EXPECT_EQ(BrowserResolveAddress(Typed, D, false), QString::fromUtf8(C.Frame)) << C.Typed;
        EXPECT_EQ(BrowserResolveAddress(Typed, D, true), QString::fromUtf8(C.Engine)) << C.Typed;
    }
}

TEST(BrowserAddress, KeepAlivePageTexts)
{
    EXPECT_EQ(KeepAliveState(QString()), ppWait);
    EXPECT_EQ(KeepAliveState(QStringLiteral("<p>Session prodloužena do 12:00</p>")), ppOK);
    EXPECT_EQ(KeepAliveState(QStringLiteral("Uživatel musí být přihlášen.")), ppUnkw);
    // Both texts: the prolonged session wins.
    EXPECT_EQ(KeepAliveState(QStringLiteral("Uživatel musí být přihlášen. Session prodloužena")), ppOK);
    EXPECT_EQ(KeepAliveState(QStringLiteral("Chyba 500")), ppError);
}

TEST(BrowserAddress, NewWindowTargets)
{
    const std::pair<std::uint32_t, TNewWindowTarget> Flags[] = {
        {0x86, TNewWindowTarget::NewModule},       {0x10006, TNewWindowTarget::NewModule},
        {0x100006, TNewWindowTarget::NewModule},   {0x40086, TNewWindowTarget::PopupDialog},
        {0x40000, TNewWindowTarget::PopupDialog},  {0x6, TNewWindowTarget::SameFrame},
        {0x82, TNewWindowTarget::SameFrame},       {0x84, TNewWindowTarget::SameFrame},
    };
    for (const auto &[F, Target] : Flags)
        EXPECT_EQ(NewWindowTarget(F), Target) << std::hex << F;
    // The engine's kinds of request: a script's window with features is the pop-up; a new tab or
    // window that the user asked for is a new module; a plain link to a new tab stays here.
    EXPECT_EQ(NewWindowTarget(NewWindowFlags(QWebEnginePage::WebDialog)), TNewWindowTarget::PopupDialog);
    EXPECT_EQ(NewWindowTarget(NewWindowFlags(QWebEnginePage::WebBrowserWindow)), TNewWindowTarget::NewModule);
    EXPECT_EQ(NewWindowTarget(NewWindowFlags(QWebEnginePage::WebBrowserBackgroundTab)), TNewWindowTarget::NewModule);
    EXPECT_EQ(NewWindowTarget(NewWindowFlags(QWebEnginePage::WebBrowserTab)), TNewWindowTarget::SameFrame);
}

} // namespace
