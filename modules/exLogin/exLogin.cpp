// The welcome page that opens after the login: the user's name from the server, the server the
// program is connected to, and links to the two demo modules.
#include "modules/ModuleSupport.h"

#include "package/controls/ZpLabel.h"
#include "package/dataset/ZpDatasetParams.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/visual/ZpFrame.h"
#include "platform/Application.h"
#include "platform/Messages.h"

namespace {

// The main window binds the carriers of a new query to its main wire when told of them.
constexpr UINT cWmDmCreate = 0x802E;

class TLoginFrame : public TZpFrame
{
public:
    ~TLoginFrame() override { LeaveWire(User); }

    explicit TLoginFrame(TComponent *AOwner) : TZpFrame(AOwner), User(new TRudeIOServerMethodDataSet(this))
    {
        SetName(QStringLiteral("exLogin"));
        SetColor(TColor(0xFFFFFF));
        Welcome = new TZpLabel(this);
        Welcome->SetName(QStringLiteral("LabelWelcome"));
        Welcome->SetParent(this);
        Welcome->SetHTMLEnabled(true);
        Welcome->SetAutoSize(false);
        Welcome->SetBounds(GetDPIpix(32), GetDPIpix(28), GetDPIpix(640), GetDPIpix(96));
        Server = new TZpLabel(this);
        Server->SetName(QStringLiteral("LabelServer"));
        Server->SetParent(this);
        Server->SetHTMLEnabled(true);
        Server->SetAutoSize(false);
        Server->SetBounds(GetDPIpix(32), GetDPIpix(124), GetDPIpix(640), GetDPIpix(24));
        auto *Next = new TZpLabel(this);
        Next->SetParent(this);
        Next->SetHTMLEnabled(true);
        Next->SetAutoSize(false);
        Next->SetText(QStringLiteral("<b>Kam dál</b>"));
        Next->SetBounds(GetDPIpix(32), GetDPIpix(168), GetDPIpix(640), GetDPIpix(24));
        LinkGrid = Link(QStringLiteral("LinkDemoGrid"), QStringLiteral("Seznam osob"),
                        QStringLiteral("všechny osoby, jejich export"), QStringLiteral("exDemoGrid"), 196);
        LinkForm = Link(QStringLiteral("LinkDemoForm"), QStringLiteral("Nová osoba"),
                        QStringLiteral("zapsat novou osobu"), QStringLiteral("exDemoForm"), 224);
        OnAfterCreate = [this](TObject *) { Open(); };
        OnDBRefresh = [this](TObject *) { Open(); };
    }

    // A line with a link that opens Module through the main window.
    TZpLabel *Link(const QString &Name, const QString &Caption, const QString &About, const QString &Module, int Top)
    {
        auto *L = new TZpLabel(this);
        L->SetName(Name);
        L->SetParent(this);
        L->SetHTMLEnabled(true);
        L->SetAutoSize(false);
        L->SetText(QStringLiteral("<font color=#1565C0><u>%1</u></font> – %2").arg(Caption, About));
        L->SetBounds(GetDPIpix(48), GetDPIpix(Top), GetDPIpix(520), GetDPIpix(24));
        L->SetCursor(crHandPoint);
        L->OnClick = [this, Module](TObject *) { FceCMD(cs_cmdModGoto, Module); };
        return L;
    }

    // The user's names from the server; the page says whom it greets and where.
    void Open()
    {
        if (HWND Main = Application->MainFormHandle())
            ::SendMessage(Main, cWmDmCreate, WPARAM(static_cast<TObject *>(User)), 0);
        User->Close();
        TZpParams *P = User->Params();
        P->Clear();
        P->CreateParam(ftWideString, QStringLiteral("QUERY_NAME"), ptInput)->SetAsString(QStringLiteral("Global_GetUserData"));
        P->CreateParam(ftInteger, QStringLiteral("QUERY_ACTION"), ptInput)->SetAsInteger(80);
        P->CreateParam(ftInteger, QStringLiteral("QUERY_RESULT"), ptInputOutput)->SetAsInteger(0);
        P->CreateParam(ftWideString, QStringLiteral("QUERY_ERROR"), ptInputOutput)->SetAsString(QString());
        P->CreateParam(ftInteger, QStringLiteral("XXXUID"), ptInput)->SetAsInteger(0);
        QString Name;
        TRudeIONativeClientWire *Wire = User->RudeClientWire();
        if (Wire) {
            User->Open();
            if (User->Active() && !User->Eof())
                if (TZpField *F = User->FindField(QStringLiteral("descr_pr")))
                    Name = F->AsString();
        }
        UserName = Name;
        Welcome->SetText(QStringLiteral("<font size=5>Vítejte v Zephru") +
                         (Name.isEmpty() ? QString() : QStringLiteral(", <b>") + Name.toHtmlEscaped() + QStringLiteral("</b>")) +
                         QStringLiteral("</font><br>Moduly spustíte z menu, z vyhledávání nebo odkazy níže."));
        Server->SetText(Wire ? QStringLiteral("Připojeno k serveru <b>%1:%2</b>").arg(Wire->Address().toHtmlEscaped()).arg(Wire->Port())
                             : QStringLiteral("Bez spojení se serverem"));
    }

    TRudeIOServerMethodDataSet *User;
    TZpLabel *Welcome = nullptr, *Server = nullptr, *LinkGrid = nullptr, *LinkForm = nullptr;
    QString UserName;
};

} // namespace

ZP_MODULE_ENTRY_POINTS(TLoginFrame, 0)
