// Markup arrives from the server and from translations; every text must decode and get its break
// search without a crash, with results that fit together.
#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpCore.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// Font caches that fontconfig keeps for the life of the process.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void CheckResults(const THTMLTextString &t)
{
    const size_t n = size_t(t.PlainText().size());
    Check(t.StyleArray().size() == n);
    for (const TStyleObj *s : t.StyleArray())
        Check(s != nullptr);
    Check(t.BreakClassArr().size() == n && t.BreakActionArr().size() == n && t.BreakLenIdxArr().size() == n);
    if (n == 0) {
        Check(t.LineStartArray().empty());
        return;
    }
    Check(t.BreakActionArr().back() == baExplicit);
    Check(t.LineStartArray().front() == 0 && size_t(t.LineStartArray().back()) == n);
    for (size_t i = 1; i < t.LineStartArray().size(); ++i)
        Check(t.LineStartArray()[i] > t.LineStartArray()[i - 1] &&
              t.BreakActionArr()[size_t(t.LineStartArray()[i] - 1)] == baExplicit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char arg0[] = "fuzz";
    static char *argv[] = {arg0, nullptr};
    if (!QGuiApplication::instance()) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv); // lives for the process
        TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
    }
    if (size == 0)
        return 0;
    const bool accel = data[0] & 1;
    const int cut = data[0] >> 1;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    THTMLString markup(nullptr, text, accel);
    markup.SetCorrectPlainTextLength(cut);
    const int safe = markup.GetCorrectPlainTextLength();
    // A cut never ends inside markup, so it lies at or beyond the asked length.
    Check(cut == 0 ? safe == 0 : safe >= std::min(cut, int(text.size())) && safe <= text.size());
    markup.Prepare();
    CheckResults(markup);

    TTextString plain(nullptr, text, accel);
    plain.Prepare();
    CheckResults(plain);
    return 0;
}
