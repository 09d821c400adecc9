// The print records' one-line texts as modules and the server hand them over, and the report
// list's texts. The first byte picks the reader, the rest is its text: the print parameters, the
// print information, the signature information and the actual values (each read, written, and
// what it wrote read back to the same text, with their typed views and dates), the lookup reading
// and the cutting into items, the report list's first-item split, and its category paths in the
// dialog's tree. Whatever the text, nothing crashes; a record that refuses its text raises the
// conversion error; the cuts and the paths keep their promises.
#include "driver/FuzzGui.h"
#include "driver/FuzzSupport.h"

#include "program/printing/DlgReportList.h"
#include "program/printing/PrintInfo.h"
#include "program/printing/PrintParams.h"
#include "program/printing/PrintValuesActual.h"
#include "program/startup/uDef.h"

#include "package/lists/ZpTreeView.h"
#include "package/visual/ZpCore.h"
#include "platform/Exceptions.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"

#include <cstdint>
#include <cstdlib>

// Font caches that fontconfig keeps for the life of the process.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

using fuzzsupport::Check;

// A record read from a text writes a text that reads back into the same record.
template <class TRecord> void RoundTrip(const QString &Text)
{
    QString Written;
    try {
        Written = TRecord(Text).GetAsString();
    } catch (const EConvertError &) {
        return;
    }
    Check(TRecord(Written).GetAsString() == Written);
}

void Dates(const auto &R)
{
    for (const auto Get : {&std::remove_cvref_t<decltype(R)>::GetSubjekt_DatumNarozeni_AsDateTime,
                           &std::remove_cvref_t<decltype(R)>::GetDokument_DatumDoruceni_AsDateTime})
        try {
            const TDateTime D = (R.*Get)();
            Check(PrintDateToDateTime(DateTimeToPrintDate(D)) == D);
        } catch (const EConvertError &) {
        }
    (void)R.GetSubjekt_TypSubjektu_AsEnum();
    (void)R.GetSubjekt_Jina_Adresa_AsBoolean();
    (void)R.GetZasilka_DoruceniZpusob_AsEnum();
}

void Lookup(const QString &Text)
{
    const TPrintLookup L(Text);
    for (const char *Key : {"tiskarna:", "pocet_kopii:", "podepsano:", "x:", ":"}) {
        (void)L.Value(Key);
        (void)L.Bool(Key);
        (void)L.IntDef(Key, -1);
        try {
            (void)L.Int(Key, 0);
        } catch (const EConvertError &) {
        }
    }
    // The items are cut as the rest would be cut item by item.
    const QStringList Items = PrintTextItems(Text);
    QString Rest = Text;
    int N = 0;
    while (!Trim(Rest).isEmpty() && N <= Items.size()) {
        QString Item;
        GetFirstParam(Rest, Item, Rest);
        Check(N < Items.size() && Items.at(N) == Item);
        ++N;
    }
    Check(N == Items.size());
}

void ReportListItems(const QString &Text)
{
    QString Rest = Text, Item;
    qsizetype Left = Rest.size() + 1;
    while (!Rest.trimmed().isEmpty()) {
        FirstParam(Rest, Item, Rest);
        // Every step takes something off.
        Check(Rest.size() < Left);
        Left = Rest.size();
    }
}

TZpTreeView &CategoryTree()
{
    static TZpTreeView *Tree = nullptr;
    if (!Tree) {
        fuzzsupport::EnsureGuiApplication();
        TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
        GetZpCore();
        auto *Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        Tree = new TZpTreeView(Form);
        Tree->SetParent(Form);
        Tree->SetBounds(0, 0, 200, 150);
    }
    return *Tree;
}

// Rows of the report list, one category path a line.
void Categories(const QString &Text)
{
    TZpTreeView &Tree = CategoryTree();
    Tree.Items()->Clear();
    for (const QString &Path : Text.split(u'\n')) {
        TZpTreeNode *Node = GetNodeByText(&Tree, Path);
        const QStringList Parts = Path.split(u'|');
        Check(Node && Node->Level() == Parts.size() - 1 && Node->Text().compare(Parts.last(), Qt::CaseInsensitive) == 0);
        // The same path finds the same node.
        Check(GetNodeByText(&Tree, Path) == Node);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString Text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 7) {
    case 0:
        RoundTrip<TPrintParams>(Text);
        try {
            Dates(TPrintParams(Text));
        } catch (const EConvertError &) {
        }
        break;
    case 1:
        RoundTrip<TPrintInfo>(Text);
        break;
    case 2:
        RoundTrip<TSignInfo>(Text);
        break;
    case 3:
        RoundTrip<TPrintValuesActual>(Text);
        try {
            const TPrintValuesActual V(Text);
            Dates(V);
            (void)V.SignOffsetY();
        } catch (const EConvertError &) {
        }
        break;
    case 4:
        Lookup(Text);
        break;
    case 5:
        ReportListItems(Text);
        break;
    default:
        Categories(Text);
    }
    return 0;
}
