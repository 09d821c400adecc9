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
        Next = new TZpLabel(this);
        Next->SetParent(this);
        Next->SetHTMLEnabled(true);
        Next->SetAutoSize(false);
        Next->SetBounds(GetDPIpix(32), GetDPIpix(168), GetDPIpix(640), GetDPIpix(24));
        LinkGrid = Link(QStringLiteral("LinkDemoGrid"), QStringLiteral("exDemoGrid"), 196);
        LinkForm = Link(QStringLiteral("LinkDemoForm"), QStringLiteral("exDemoForm"), 224);
        OnAfterCreate = [this](TObject *) { Open(); };
        OnDBRefresh = [this](TObject *) { Open(); };
        // The page speaks the language the user switched to.
        OnMessage = [this](TObject *, int Id, const QString &) {
            if (Id == mtLngChange)
                ShowTexts();
        };
    }

    // A line with a link that opens Module through the main window (its text comes with the others).
    TZpLabel *Link(const QString &Name, const QString &Module, int Top)
    {
        auto *L = new TZpLabel(this);
        L->SetName(Name);
        L->SetParent(this);
        L->SetHTMLEnabled(true);
        L->SetAutoSize(false);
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
        NamedQueryParams(P, QStringLiteral("Global_GetUserData"), 80);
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
        ServerAddress = Wire ? QStringLiteral("%1:%2").arg(Wire->Address()).arg(Wire->Port()) : QString();
        ShowTexts();
    }

    // The page's texts in the user's language.
    void ShowTexts()
    {
        Welcome->SetText(QStringLiteral("<font size=5>") + Tr(QStringLiteral("Vítejte v Zephru")) +
                         (UserName.isEmpty() ? QString() : QStringLiteral(", <b>") + UserName.toHtmlEscaped() + QStringLiteral("</b>")) +
                         QStringLiteral("</font><br>") + Tr(QStringLiteral("Moduly spustíte z menu, z vyhledávání nebo odkazy níže.")));
        Server->SetText(!ServerAddress.isEmpty()
                            ? Tr(QStringLiteral("Připojeno k serveru <b>%s</b>"), QStringList{ServerAddress.toHtmlEscaped()})
                            : Tr(QStringLiteral("Bez spojení se serverem")));
        Next->SetText(Tr(QStringLiteral("<b>Kam dál</b>")));
        auto LinkText = [this](const QString &Caption, const QString &About) {
            return QStringLiteral("<font color=#1565C0><u>%1</u></font> – %2").arg(Tr(Caption), Tr(About));
        };
        LinkGrid->SetText(LinkText(QStringLiteral("Seznam osob"), QStringLiteral("všechny osoby, jejich export")));
        LinkForm->SetText(LinkText(QStringLiteral("Nová osoba"), QStringLiteral("zapsat novou osobu")));
    }

    TRudeIOServerMethodDataSet *User;
    TZpLabel *Welcome = nullptr, *Server = nullptr, *Next = nullptr, *LinkGrid = nullptr, *LinkForm = nullptr;
    QString UserName, ServerAddress;
};

} // namespace

ZP_MODULE_ENTRY_POINTS(TLoginFrame, 0)
