// The export dialog's template chooser asks the server's export templates through the module's
// frame: the list of a group (message 314) and one template's text (message 315).
#include "program/mainwindow/FormMainZephro.h"

#include "program/language/Lng.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"

#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/visual/ZpLabeledEditControl.h"

namespace {

const QString cExportQuery = QStringLiteral("Zephro_ExportniSablony");

// One token of the list: in double quotes, inner ones doubled, and a blank after it.
QString ExportListToken(const QString &Value)
{
    QString V = Value;
    V.replace(u'"', QStringLiteral("\"\""));
    return u'"' + V + QStringLiteral("\" ");
}

} // namespace

void TFormMainZephro::cmdGetExportList(const QString &Params, TRecLMB *DestMod)
{
    TdmZpFrame *dm = new TdmZpFrame();
    DoStartWorking(crHourGlass);
    struct TEnd
    {
        TdmZpFrame *&dm;
        ~TEnd()
        {
            DMCloseFreeAndNil(dm);
            DoStopWorking();
        }
    } End{dm};
    TRecLMB *R = GetActiveFrameRec(DestMod);
    if (!R || !R->Frame)
        return;
    QString Group, Unit;
    GetFirstStr(Params, Group, Unit);
    auto Tr = [this](const QString &Text) { return LngZephro ? LngZephro->PrelozKonstantu(Text) : Text; };
    // The number of tokens per template comes first.
    QString Answer = QStringLiteral("\"5\" ");
    if (FastQueryOpen(dm, cExportQuery, qaView,
                      {Variant("SKUPINA"), Variant(Group), Variant("ORGUNITID"), Variant(Unit.trimmed()),
                       Variant("LIB_NAME"), Variant(R->Lib)})) {
        const QString Nazev = Tr(QStringLiteral("název")), Kategorie = Tr(QStringLiteral("kategorie")),
                      Popis = Tr(QStringLiteral("popis")), Vlozil = Tr(QStringLiteral("vložil")),
                      Zmenil = Tr(QStringLiteral("změnil"));
        // Another user's template: its texts go into the description as text, never as markup.
        auto Field = [dm](const char *Name) {
            return ConvertStrToBeHTMLSafe(GetStrField(dm, QString::fromLatin1(Name), QString()));
        };
        auto Labelled = [](const QString &Label, const QString &Value) {
            return QStringLiteral("<b>") + Label + QStringLiteral(":</b><br>") + Value + QStringLiteral("<br>");
        };
        for (dm->smResultSet->First(); !dm->smResultSet->Eof(); dm->smResultSet->Next()) {
            // An empty value goes as one blank: two quotes in a row read as a quote character.
            auto Value = [dm](const char *Name) {
                const QString V = GetStrField(dm, QString::fromLatin1(Name), QString());
                return V.isEmpty() ? QStringLiteral(" ") : V;
            };
            const QString Description =
                Labelled(Nazev, Field("nazev")) + Labelled(Kategorie, Field("kategorie")) +
                Labelled(Popis, Field("popis")) +
                Labelled(Vlozil, GetStrDateField(dm, QStringLiteral("vlozeno"), QString()) + QStringLiteral(", ") +
                                     Field("vlozil")) +
                Labelled(Zmenil, GetStrDateField(dm, QStringLiteral("zmeneno"), QString()) + QStringLiteral(", ") +
                                     Field("zmenil"));
            Answer += ExportListToken(Value("exportni_sablona_id")) + ExportListToken(Value("nazev")) +
                      ExportListToken(Value("kategorie")) + ExportListToken(Value("soubor")) +
                      ExportListToken(Description);
        }
    }
    cmdCustom(mtExportList, Answer, R);
}

void TFormMainZephro::cmdGetExportTemplate(const QString &Params, TRecLMB *DestMod)
{
    TRecLMB *R = GetActiveFrameRec(DestMod);
    if (!R || !R->Frame)
        return;
    const QString Template =
        GetQueryValueS(cExportQuery, qaViewDetail, {Variant("EXPORTNI_SABLONA_ID"), Variant(Params.trimmed())},
                       QString(), true);
    cmdCustom(mtExportTemplate, Template, R);
}
