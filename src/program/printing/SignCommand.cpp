// The signing command of module libraries: a PDF from the module's stream or from the file store
// is signed, a stored one written back with its signature record, and the signature information
// answered.
#include "program/printing/SigningInstall.h"
#include "program/printing/fraCert.h"
#include "program/printing/uPodpisovaKniha.h"

#include "program/mainwindow/FormMainZephro.h"
#include "program/mainwindow/PrintSigningSeams.h"
#include "program/printing/dlgInputPIN.h"
#include "program/records/uPoslatZpravu.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/dm.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uTamsoDir.h"

#include "package/messaging/ZpZephro.h"
#include "platform/Streams.h"

#include <array>

namespace {

// The order matters: FillParams reads these keys by index, the first five into the first five
// slots of TPlacement and the sixth into its last slot.
const QStringList cPlacementKeys = {QStringLiteral("podpis_strana"), QStringLiteral("podpis_x"),
                                    QStringLiteral("podpis_y"),      QStringLiteral("podpis_sirka"),
                                    QStringLiteral("podpis_vyska"),  QStringLiteral("podpis_per_id")};

// Page, x, y, width, height, alignment x, alignment y, signer.
using TPlacement = std::array<int, 8>;

// Text that is no whole number gives -999, the mark this code uses for "not given": " 12 " gives
// 12, while "12.5" and empty text give -999.
int ParamInt(const TParams &P, const QString &Key)
{
    bool Ok = false;
    const int v = P.Values(Key).trimmed().toInt(&Ok);
    return Ok ? v : -999;
}

// Succeeds when all six keys exist, whatever their values: a key with unreadable text still counts
// and puts -999 in its slot. On false, Pl is left untouched. The parameters carry no alignment, so
// both alignment slots are 0.
bool FillParams(const TParams &P, TPlacement &Pl)
{
    for (const QString &Key : cPlacementKeys)
        if (!P.Exists(Key))
            return false;
    Pl = {ParamInt(P, cPlacementKeys[0]), ParamInt(P, cPlacementKeys[1]), ParamInt(P, cPlacementKeys[2]),
          ParamInt(P, cPlacementKeys[3]), ParamInt(P, cPlacementKeys[4]), 0, 0, ParamInt(P, cPlacementKeys[5])};
    return true;
}

bool Sign(Variant &GrPodpisID, TStream *St, bool Force, const TPlacement &Pl)
{
    return TZpFrameCert::SignPDF(GrPodpisID, St, Force, Pl[0], Pl[1], Pl[2], Pl[3], Pl[4], Pl[5], Pl[6], Pl[7]);
}

} // namespace

// Works in one of two modes. With an input stream, or with blank parameters, the stream's PDF is
// signed and nothing is written to the store; otherwise soubor_fs_id names a stored file, which is
// read, signed and written back. Exceptions of the two caught kinds end here as a false result,
// and SignInfoAsString is then filled as well.
bool TZpFrameCert::cmdSignPDF(const QString &Params, TStream *st, TStream *StOut, QString &SignInfoAsString)
{
    const TParams P(Params);
    Variant GrPodpisID = Null();
    std::int32_t PodpisId = -999;
    bool Signed = false;
    // Each failing path goes through here, so that the caller gets false together with an empty
    // output and cannot take an unsigned copy for a signed one.
    auto Drop = [StOut, &Signed] {
        Signed = false;
        if (StOut)
            StOut->SetSize(0);
    };
    try {
        const bool HasStream = st && st->GetSize() > 0;
        if (st || Trim(Params).isEmpty()) {
            TPlacement Pl{};
            if (HasStream && StOut) {
                // Sign is handed just StOut, so the input has to be copied there first.
                StrToStream(StreamToStr(st), StOut);
                // A full placement in the parameters is signed with Force on; without one, Force
                // is off and the page, position, size and signer are passed as -999.
                if (FillParams(P, Pl))
                    Signed = Sign(GrPodpisID, StOut, true, Pl);
                else
                    Signed = Sign(GrPodpisID, StOut, false, {-999, -999, -999, -999, -999, 0, 0, -999});
            }
            if (!Signed)
                Drop();
        } else {
            const int SouborFsId = ParamInt(P, QStringLiteral("soubor_fs_id"));
            const int ZpravaId = ParamInt(P, QStringLiteral("zprava_id"));
            TPlacement Pl{};
            // One missing key is enough to take the whole placement from the attachment's record
            // instead.
            if (!FillParams(P, Pl)) {
                // These values stay in force when the query fails or does not give exactly one
                // row: that is just traced, and signing goes on.
                Pl = {-999, -999, -999, -999, -999, 0, 0, -999};
                TdmZpFrame *dm = new TdmZpFrame();
                struct TFree
                {
                    // Holds a reference to the pointer, so the query module is closed and freed at
                    // the end of this block, also when a field read throws.
                    TdmZpFrame *&Dm;
                    ~TFree() { DMCloseFreeAndNil(Dm); }
                } Free{dm};
                if (!FastQueryOpen(dm, QStringLiteral("OrkoZprava_NazevSouboruFSaDetailTSE"), qaViewDetail,
                                   {Variant("XXXUID"), Variant(0), Variant("PRILOHA_ID"), Variant(SouborFsId)}))
                    SignTrace(QStringLiteral("2020-06-04 08-58-00 Chyba dotazu při čtení informací o příloze!"));
                else if (!DMCheck(dm) || dm->smResultSet->RecordCount() != 1)
                    SignTrace(QStringLiteral("2020-06-04 08-59-00 Chyba při čtení informací o příloze!"));
                else
                    Pl = {GetIntField(dm, QStringLiteral("podpis_strana"), -999),
                          GetIntField(dm, QStringLiteral("podpis_x"), -999),
                          GetIntField(dm, QStringLiteral("podpis_y"), -999),
                          GetIntField(dm, QStringLiteral("podpis_sirka"), -999),
                          GetIntField(dm, QStringLiteral("podpis_vyska"), -999),
                          GetIntField(dm, QStringLiteral("podpis_zarovnani_x"), 0),
                          GetIntField(dm, QStringLiteral("podpis_zarovnani_y"), 0),
                          GetIntField(dm, QStringLiteral("podpis_per_id"), -999)};
            }
            if (SouborFsId == -999 || !StOut) {
                Drop();
            } else {
                const QString FsName =
                    GetQueryValueS(QStringLiteral("OrkoZprava_NazevSouboruFSaDetailTSE"), qaViewDetail,
                                   {Variant("XXXUID"), Variant(0), Variant("PRILOHA_ID"), Variant(SouborFsId)},
                                   QStringLiteral("-999"), true);
                QByteArray Data;
                // A non-zero result is a failed read; an empty file is treated the same way, since
                // there is nothing to sign.
                if (SouborFsFastReadFile(FsName, SouborFsVratAdresu(SouborFsId), Data) != 0 || Data.isEmpty()) {
                    Drop();
                } else {
                    StrToStream(Data, StOut);
                    GrPodpisID = Null();
                    Signed = Sign(GrPodpisID, StOut, true, Pl);
                    // Without zprava_id the stored file itself is updated; with it, the attachment
                    // of that message is rewritten. If either write fails, the signed output is
                    // dropped too, so the caller does not hold a signed document that was not
                    // stored.
                    if (Signed && ZpravaId == -999) {
                        bool Ok = false;
                        // Ok stays false for a Null ID and for text that is no number, and the
                        // call below then passes -1; "17" is passed as 17.
                        const int GrId = VarIsNull(GrPodpisID) ? -1 : VarToStr(GrPodpisID).toInt(&Ok);
                        if (!FS_AktualizujPodepsanySoubor(StOut, SouborFsId, gSignCertName, PodpisId,
                                                          Ok ? GrId : -1, -1))
                            Drop();
                    } else if (Signed) {
                        if (!PrepisPrilohu(StOut, ZpravaId, SouborFsId, gSignCertName, true, GrPodpisID, PodpisId))
                            Drop();
                    } else {
                        Drop();
                    }
                }
            }
        }
    } catch (const Exception &e) {
        Drop();
        // The user learns why nothing was signed (a refused PIN, a token taken out...).
        if (SigningHost().ShowError)
            SigningHost().ShowError(e.Message);
    } catch (const std::exception &e) {
        Drop();
        if (SigningHost().ShowError)
            SigningHost().ShowError(QString::fromLocal8Bit(e.what()));
    }
    // Copying and signing move the position, so it is set back for the caller to read from the
    // start.
    if (StOut)
        StOut->SetPosition(0);
    // PodpisId still at -999 means no signature record was reported, and it is answered as empty
    // text. The certificate name is given just in the state sigsYesStore.
    SignInfoAsString = SignInfoText(Signed, PodpisId == -999 ? QString() : QString::number(PodpisId),
                                    VarIsNull(GrPodpisID) ? QString() : VarToStr(GrPodpisID),
                                    QString::number(gSignPerID), gSignState == sigsYesStore ? gSignCertName : QString());
    return Signed;
}

namespace {

// Adapts the static command to the interface that the main window holds. The Boolean result is
// discarded here, so callers of the interface learn the outcome from SignInfo.
class TPdfSigner : public IZpPdfSigner
{
public:
    ~TPdfSigner() override
    {
        FinalizeCertificateStorages();
        // The window goes: nothing may call into it any more.
        SigningHost() = TSigningHost();
    }
    void cmdSignPDF(const QString &Params, TStream *InStream, TStream *OutStream, QString &SignInfo) override
    {
        TZpFrameCert::cmdSignPDF(Params, InStream, OutStream, SignInfo);
    }
};

} // namespace

void InstallSigning(TFormMainZephro &Main)
{
    Main.ConfigFrameMakers[7] = [](TComponent *Owner) -> TZpFrame * { return NewFrame<TZpFrameCert>(Owner); };
    // Must come before the callbacks are set: if a signer is already installed, this assignment
    // destroys it, and its destructor clears the whole SigningHost.
    Main.PdfSigner = std::make_unique<TPdfSigner>();
    TSigningHost &H = SigningHost();
    // The callbacks capture Main by reference and must not outlive it; the signer's destructor
    // clears them.
    H.SetSignState = [&Main](int State, bool InError) { Main.SetSignState(State, InError ? 1 : 0); };
    H.OpenCertSettings = [&Main] { Main.cmdAppDlgSign(QString(), nullptr); };
    // Pin goes both ways: its incoming text is shown in the edit, and it is replaced when the user
    // confirms with OK.
    H.AskPin = [](const QString &Caption, const QString &Label, QString &Pin) {
        return TDialogInputPIN::zobraz_input_box(Caption, Label, Pin);
    };
    H.ShowError = [](const QString &Text) { MsgError(Text); };
}
