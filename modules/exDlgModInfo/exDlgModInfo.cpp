// The module information dialog that the module bar's information button opens (with "Od:Zephro
// Modul:<library>"): the module's name in the menu, its version on the server, its library file
// and that file's hash, read from the server for the library named.
#include "modules/ModuleSupport.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/dataset/ZpDatasetParams.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/visual/ZpForm.h"
#include "package/visual/ZpFrame.h"
#include "package/visual/ZpPanel.h"
#include "platform/Application.h"
#include "platform/Messages.h"
#include "platform/StringList.h"

#include <QStringList>

namespace {

// The main window binds the carriers of a new query to its main wire when told of them.
constexpr UINT cWmDmCreate = 0x802E;

class TModInfoFrame : public TZpFrame
{
public:
    ~TModInfoFrame() override { LeaveWire(Query); }

    explicit TModInfoFrame(TComponent *AOwner) : TZpFrame(AOwner), Query(new TRudeIOServerMethodDataSet(this))
    {
        SetName(QStringLiteral("exDlgModInfo"));
        SetCaption(QStringLiteral("Informace o modulu"));
        // The dialog closes with its button, Enter or Esc.
        auto *Bar = new TZpPanel(this);
        Bar->SetName(QStringLiteral("PanelButtons"));
        Bar->SetParent(this);
        Bar->SetAlign(alBottom);
        Bar->SetHeight(GetDPIpix(44));
        Bar->SetBevelOuter(bvNone);
        auto *Ok = new TZpImBtn(this);
        Ok->SetName(QStringLiteral("ZpImBtnOK"));
        Ok->SetParent(Bar);
        Ok->SetCaption(QStringLiteral("Ok"));
        Ok->SetModalResult(mrOk);
        Ok->SetDefault(true);
        Ok->SetCancel(true);
        Ok->SetAlign(alRight);
        Ok->SetWidth(GetDPIpix(100));
        Ok->SetAlignWithMargins(true);
        Ok->Margins()->SetMargins(0, GetDPIpix(6), GetDPIpix(16), GetDPIpix(10));
        Info = new TZpLabel(this);
        Info->SetName(QStringLiteral("LabelInfo"));
        Info->SetParent(this);
        Info->SetHTMLEnabled(true);
        Info->SetAutoSize(false);
        // The whole dialog, so that the lines (the hash is the longest) have its width at every DPI.
        Info->SetAlign(alClient);
        Info->SetAlignWithMargins(true);
        Info->Margins()->SetMargins(GetDPIpix(20), GetDPIpix(16), GetDPIpix(20), GetDPIpix(8));
        OnDBRefresh = [this](TObject *) { Show(); };
    }

    // The library named by the parameter "Modul:" ("Zephro": the program itself, no module).
    QString Library() const
    {
        for (int i = 0; i < Params()->Count(); ++i) {
            const QString P = Params()->Strings(i);
            if (P.startsWith(QLatin1String("Modul:"), Qt::CaseInsensitive)) {
                QString Lib = P.mid(6);
                for (const char *Ext : {".so", ".dll"})
                    if (Lib.endsWith(QLatin1String(Ext), Qt::CaseInsensitive))
                        Lib.chop(int(qstrlen(Ext)));
                return Lib;
            }
        }
        return QString();
    }

    // The first value of a query on the server; empty when there is none.
    QString Value(const QString &Name, int Action, const QStringList &Pairs, const QString &Field,
                  const std::function<bool(TZpDataSet *)> &Row = {})
    {
        if (HWND Main = Application->MainFormHandle())
            ::SendMessage(Main, cWmDmCreate, WPARAM(static_cast<TObject *>(Query)), 0);
        Query->Close();
        TZpParams *P = Query->Params();
        NamedQueryParams(P, Name, Action);
        P->CreateParam(ftInteger, QStringLiteral("XXXUID"), ptInput)->SetAsInteger(0);
        for (int i = 0; i + 1 < Pairs.size(); i += 2)
            P->CreateParam(ftWideString, Pairs[i], ptInput)->SetAsString(Pairs[i + 1]);
        if (!Query->RudeClientWire())
            return QString();
        QString Out;
        try {
            Query->Open();
            for (Query->First(); Query->Active() && !Query->Eof(); Query->Next())
                if (!Row || Row(Query))
                    if (TZpField *F = Query->FindField(Field)) {
                        Out = F->AsString();
                        break;
                    }
        } catch (const Exception &) {
            // Not known to the server: the line shows a dash.
        }
        Query->Close();
        return Out;
    }

    void Show()
    {
        const QString Lib = Library();
        const QString Dash = QStringLiteral("–");
        auto Line = [](const QString &Caption, const QString &Text) {
            return QStringLiteral("<b>%1:</b> %2<br>").arg(Caption, Text.toHtmlEscaped());
        };
        QString Name, Version, Hash, File;
        if (Lib.isEmpty() || Lib.compare(QLatin1String("Zephro"), Qt::CaseInsensitive) == 0) {
            Name = QStringLiteral("Zephro");
        } else {
            Name = Value(QStringLiteral("Zephro_Menu6"), 64, {QStringLiteral("LANG_CODE"), QStringLiteral("cs")},
                         QStringLiteral("module_name"), [&](TZpDataSet *D) {
                             TZpField *F = D->FindField(QStringLiteral("Filename"));
                             return F && F->AsString().compare(Lib, Qt::CaseInsensitive) == 0;
                         });
            Version = Value(QStringLiteral("Zephro_GetModVer"), 80, {QStringLiteral("MODUL"), Lib}, QStringLiteral("ver"));
            Hash = Value(QStringLiteral("Zephro_GetModHash64"), 80, {QStringLiteral("MODUL"), Lib}, QStringLiteral("hash"));
            File = Lib + QStringLiteral(".so");
        }
        auto Or = [&](const QString &S) { return S.isEmpty() ? Dash : S; };
        Info->SetText(Line(QStringLiteral("Modul"), Or(Name)) + Line(QStringLiteral("Verze"), Or(Version)) +
                      Line(QStringLiteral("Knihovna"), Or(File)) + Line(QStringLiteral("Hash (SHA-256)"), Or(Hash)));
    }

    TRudeIOServerMethodDataSet *Query;
    TZpLabel *Info = nullptr;
};

} // namespace

ZP_MODULE_EXPORT void GetVer(QString *Ver)
{
    *Ver = ZpModuleVersion(reinterpret_cast<const void *>(&GetVer));
}

ZP_MODULE_EXPORT std::uint8_t GetType()
{
    return 2;
}

ZP_MODULE_EXPORT void CreateDialog(TZpForm **Dialog)
{
    auto *F = new TZpForm(nullptr);
    F->SetCaption(QStringLiteral("Informace o modulu"));
    F->SetClientWidth(F->GetDPIpix(600));
    F->SetClientHeight(F->GetDPIpix(130));
    *Dialog = F;
}

ZP_MODULE_EXPORT void CreateFrame(TWinControl *Parent, TZpFrame **Frame)
{
    auto *F = NewFrame<TModInfoFrame>(nullptr);
    F->SetParent(Parent);
    *Frame = F;
}
