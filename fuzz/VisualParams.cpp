// Texts from menu items, links and saved settings: the first word split off a command text, the
// command name looked up, and a settings size read at several DPIs, each without a crash and with
// results that fit the input.
#include "package/visual/ZpCore.h"
#include "package/visual/ZpFrame.h"
#include "package/visual/ZpUDef.h"

#include <QGuiApplication>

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
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    QString first, rest;
    GetFirstParam(text, first, rest, u'"');
    Check(first.size() + rest.size() <= text.size());
    Check(text.endsWith(rest));
    if (!rest.isEmpty())
        Check(text.size() - rest.size() - 1 >= 0 && text.at(text.size() - rest.size() - 1) == u' ');

    const TCSCMD code = FCECMD2Code(first);
    Check(int(code) < TCSCMDCount);
    if (code != cs_cmdNone)
        Check(Code2FCECMD(code).compare(first, Qt::CaseInsensitive) == 0);

    TZpCore *core = GetZpCore();
    for (int dpi : {96, 120, 144}) {
        TZpDPIInfo *e = core->GetDPIInfoForDPI(dpi);
        const int px = e->GetSettDPI962Pix(text, 17);
        // A written size reads back within a pixel (the nine decimals may round down).
        const int back = e->GetSettDPI962Pix(e->GetSettPix2DPI96(px), -1);
        Check(back == px || back == px - 1 || back == px + 1);
    }
    return 0;
}
