// The node stream of the tree view on arbitrary bytes: every read either succeeds or raises the
// stream's error, and leaves the tree whole (reading flag off, no update pending, the node count
// the window reports is the count of nodes a walk finds); what a tree writes reads back as the
// same nodes.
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

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

QByteArray Written(TCustomZpTreeView *T)
{
    TMemoryStream M;
    T->Items()->WriteData(&M);
    M.SetPosition(0);
    return M.ReadBytes(M.Size());
}

void Read(TCustomZpTreeView *T, const QByteArray &Bytes, bool UserState)
{
    TMemoryStream M;
    M.WriteBytes(Bytes);
    M.SetPosition(0);
    T->Items()->ReadData(&M, UserState);
}

void CheckWhole(TCustomZpTreeView *T)
{
    Check(!T->Reading());
    Check(T->Items()->UpdateCount() == 0);
    int Walked = 0;
    for (TZpTreeNode *N : *T->Items()) {
        (void)N;
        ++Walked;
    }
    Check(Walked == T->Items()->Count());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char arg0[] = "fuzz";
    static char *argv[] = {arg0, nullptr};
    static TForm *Form = nullptr;
    static TZpTreeView *A = nullptr, *B = nullptr;
    if (!Form) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv); // lives for the process
        TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
        GetZpCore();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        for (TZpTreeView **T : {&A, &B}) {
            *T = new TZpTreeView(Form);
            (*T)->SetParent(Form);
            (*T)->SetBounds(0, 0, 200, 80);
        }
    }
    if (size == 0)
        return 0;
    const bool UserState = data[0] & 1;
    const QByteArray Bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    bool Failed = false;
    try {
        Read(A, Bytes, UserState);
    } catch (const EZpTreeNode &) {
        Failed = true;
    } catch (const EZpTreeNodes &) {
        Failed = true;
    }
    CheckWhole(A);
    (void)Failed;
    // Whatever was read is a tree its own stream carries over node for node.
    Read(B, Written(A), false);
    CheckWhole(B);
    Check(B->Items()->Count() == A->Items()->Count());
    TZpTreeNodes::iterator NB = B->Items()->begin();
    for (TZpTreeNode *N : *A->Items()) {
        TZpTreeNode *M = *NB;
        Check(M && M->Text() == N->Text() && M->Data() == N->Data() && M->ImageIndex() == N->ImageIndex() &&
              M->StateIndex() == N->StateIndex() && M->Enabled() == N->Enabled() &&
              M->HasChildren() == N->HasChildren() && M->Count() == N->Count() && !M->Expanded());
        ++NB;
    }
    return 0;
}
