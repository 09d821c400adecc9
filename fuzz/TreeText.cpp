// The tree view's text form on arbitrary bytes (a file the user opens: one line a node, a tab a
// level, in the encoding its byte order mark names): any text loads or raises the tree's error,
// leaves the tree whole, and what a loaded tree writes loads back to the same text.
#include "driver/FuzzSupport.h"

#include "package/lists/ZpTreeView.h"
#include "package/visual/ZpCore.h"
#include "platform/Forms.h"
#include "platform/Streams.h"

#include <QApplication>

#include <cstdint>
#include <cstdlib>

// Font caches that fontconfig keeps for the life of the process.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

using fuzzsupport::Check;

QByteArray Written(TCustomZpTreeView *T)
{
    TMemoryStream m;
    T->SaveToStream(&m);
    m.SetPosition(0);
    return m.ReadBytes(m.Size());
}

void Load(TCustomZpTreeView *T, const QByteArray &Bytes)
{
    TMemoryStream m;
    m.WriteBytes(Bytes);
    m.SetPosition(0);
    T->LoadFromStream(&m);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char arg0[] = "fuzz";
    static char *argv[] = {arg0, nullptr};
    static TForm *form = nullptr;
    static TZpTreeView *a = nullptr, *b = nullptr;
    if (!form) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv); // lives for the process
        TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
        GetZpCore();
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 300, 200);
        for (TZpTreeView **t : {&a, &b}) {
            *t = new TZpTreeView(form);
            (*t)->SetParent(form);
            (*t)->SetBounds(0, 0, 200, 80);
        }
    }
    bool loaded = true;
    try {
        Load(a, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const EZpTreeViewError &) {
        loaded = false;
    }
    Check(a->Items()->UpdateCount() == 0);
    int walked = 0;
    for (TZpTreeNode *n : *a->Items()) {
        (void)n;
        ++walked;
    }
    Check(walked == a->Items()->Count());
    if (!loaded)
        return 0;
    const QByteArray text = Written(a);
    Load(b, text);
    Check(b->Items()->Count() == a->Items()->Count());
    Check(Written(b) == text);
    return 0;
}
