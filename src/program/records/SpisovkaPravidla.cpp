/*
 * Answers yes/no questions about documents, case files and print reports by opening a query on a
 * fresh TSpisovkaDm and turning its outcome into a bool, so the questions share no state. The
 * document questions fall to false when there is nothing to ask about, while the report switches
 * fall to true when their query cannot be opened. The same pattern fills in a document's subject
 * group and sends long notices in parts. StartAkce and StopAkce work as a pair on a caller's log,
 * linked only by the line index the first one returns.
 */
#include "program/records/SpisovkaPravidla.h"

#include "program/records/SpisovkaDbCteni.h"
#include "program/records/SpisovkaDm.h"
#include "program/records/SpisovkaEspisValues.h"
#include "program/startup/uTamso.h"

#include "platform/StringList.h"
#include "platform/Threads.h"

bool PatriDokumentDoNejakehoSpisu(int aDokumentDbId)
{
    // An id of -1 stands for a document without a database id, so no query is opened for it.
    if (aDokumentDbId == -1)
        return false;
    TSpisovkaDm q;
    return QueryOpenSpisPodleDokumentId(q.dm, Variant(aDokumentDbId));
}

bool ExistujeDokumentBarcode(const QString &aDokumentBarCode)
{
    if (aDokumentBarCode.isEmpty())
        return false;
    TSpisovkaDm q;
    return QueryOpenDokumentPodleBarcode(q.dm, Variant(aDokumentBarCode));
}

bool ExistujeSpisDokumentBarcode(const QString &aDokumentBarCode)
{
    if (aDokumentBarCode.isEmpty())
        return false;
    TSpisovkaDm q;
    return QueryOpenSpisPodleDokumentBarcode(q.dm, Variant(aDokumentBarCode));
}

bool DokumentUzNekdyPredanNaVypravnu(int aDokumentId)
{
    TSpisovkaDm q;
    // Both must hold: the query finds a row and its column is exactly 1. The default of -1 makes
    // an unreadable value count as not handed over.
    return QueryOpenDokumentNekdyUspesneVypraven(q.dm, Variant(aDokumentId)) &&
           GetIntField(q.dm, QStringLiteral("dokument_predan_vypravne"), -1) == 1;
}

void NactiVecnouSkupinuDokumentu(TDokument *aDokument)
{
    TSpisovkaDm q;
    // The query gets the whole document, so the caller fills in the plan and mark first, as
    // PfDokument does. When nothing is found, those values stay as they were.
    if (!QueryOpenVecnaSkupina(q.dm, aDokument))
        return;
    aDokument->SetVecnaSkupinaId(GetIntField(q.dm, QStringLiteral("vs_id"), -1));
    aDokument->SetVecnaSkupinaNazev(GetStrField(q.dm, QStringLiteral("vs_nazev"), QString()));
    aDokument->SetVecnaSkupinaSpisovyPlan(GetStrField(q.dm, QStringLiteral("vs_spisovy_plan"), QString()));
    aDokument->SetVecnaSkupinaSpisovyZnak(GetStrField(q.dm, QStringLiteral("vs_spisovy_znak"), QString()));
    aDokument->SetVecnaSkupinaSkartacniZnak(GetStrField(q.dm, QStringLiteral("vs_skartacni_znak"), QString()));
    aDokument->SetVecnaSkupinaSkartacniLhuta(GetIntField(q.dm, QStringLiteral("vs_skartacni_lhuta"), -1));
}

namespace {

// True unless the query ran: then whether the column is 1 (no row: false).
bool SpisovkaSestavaPrepinac(const QString &aDotaz, int aTiskovaSestavaID, const QString &aSloupec)
{
    TSpisovkaDm q;
    if (!FastQueryOpen(q.dm, aDotaz, qaViewDetail, {Variant("TISKOVA_SESTAVA_ID"), Variant(aTiskovaSestavaID)}))
        return true;
    return GetIntField(q.dm, aSloupec, -1) == 1;
}

} // namespace

bool SestavaVytvoritDokumentBezSpisu(int aTiskovaSestavaID)
{
    return SpisovkaSestavaPrepinac(QStringLiteral("Zephro_Espis_DokumentBezSpisu"), aTiskovaSestavaID,
                                   QStringLiteral("dokument_bez_spisu"));
}

bool SestavaPredatVlastnictviSpisu(int aTiskovaSestavaID)
{
    return SpisovkaSestavaPrepinac(QStringLiteral("Zephro_Espis_VlastnicviPredatSestava"), aTiskovaSestavaID,
                                   QStringLiteral("predat"));
}

int StartAkce(TStringList *aLog, const QString &aNazevAkce)
{
    return aLog->Add(QStringLiteral("[%1] %2").arg(GetTickCount()).arg(aNazevAkce));
}

void StopAkce(TStringList *aLog, int aIdx)
{
    if (aIdx < 0 || aIdx >= aLog->Count())
        return;
    QString s = aLog->Strings(aIdx);
    const qsizetype open = s.indexOf(QLatin1Char('['));
    if (open < 0)
        return;
    s = s.mid(open + 1);
    // Without a closing bracket there is no number.
    const qsizetype close = s.indexOf(QLatin1Char(']'));
    // This also protects finished lines: "[1000] Tisk" stopped at tick 1250 becomes "[250 ms]
    // Tisk", and a second stop finds "250 ms", which is no number, and changes nothing.
    if (close < 0)
        return;
    bool ok = false;
    const std::uint32_t start = s.left(close).toUInt(&ok);
    s = s.mid(close + 1);
    if (!ok || start == 0)
        return;
    // Unsigned subtraction stays right when the tick counter wraps past its 32-bit end between
    // start and stop.
    const std::uint32_t elapsed = GetTickCount() - start;
    aLog->SetStrings(aIdx, QStringLiteral("[%1 ms] %2").arg(elapsed).arg(s.trimmed()));
}

bool PosliZpravuProgramatorovi(const QString &aText, const QString &aPredmet, const QString &aShrnuti)
{
    constexpr int cCast = 4000;
    const bool viceCasti = aText.size() > cCast;
    const QString shrnuti = LeftWhole(aShrnuti, 4000);
    TSpisovkaDm q;
    bool r = false;
    QString zbytek = aText;
    // A text of 9000 plain characters goes out as 4000, 4000 and 1000, numbered 1 to 3 in the
    // subject. An empty text never enters the loop and gives false.
    for (int cislo = 1; !zbytek.isEmpty(); ++cislo) {
        // A part never ends inside a surrogate pair.
        const QString cast = LeftWhole(zbytek, cCast);
        // Cut by the real length of the part, which may be shorter than cCast; removing a fixed
        // 4000 could lose a character.
        zbytek.remove(0, cast.size());
        const QString predmet =
            LeftWhole(viceCasti ? aPredmet + QStringLiteral("- [%1]").arg(cislo) : aPredmet, 200);
        if (!QueryOpenPosliZpravuProgramatorovi(q.dm, predmet, shrnuti, cast))
            return false;
        r = GetStrField(q.dm, QStringLiteral("chyba"), QString()).isEmpty();
    }
    return r;
}
