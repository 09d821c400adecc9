// The login dialog on its own: the database choice from the command line's preselection, the OK
// button, the trial wires' answers, the texts of a refused login, and logins on the main wire
// against zephro-server (refusals counted, the wire's password emptied unless "/server").
#include "LoginTestSupport.h"
#include "SessionServerFixture.h"
#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/ZephroHostDouble.h"
#include "package/controls/ZpComboBox.h"

#include "package/controls/ZpButtonEdit.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/messaging/RudeIOClientWire.h"
#include "package/visual/ZpWinControlTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using TDialogPtr = TFormPtr<TDialogLogin>;

TDialogPtr NewDialog()
{
    return MakeForm<TDialogLogin>();
}

} // namespace

// Production preselected: the two standard instances, production chosen, no test label; a
// non-production instance is added and chosen when it is not among them; a server of the user's
// own is an item of its own that keeps its address in use and the preselected instance's type.
TEST(LoginDialog, TheDatabaseComboFollowsThePreselection)
{
    TLoginGuard Guard;
    TMsgBoxResponder Boxes;
    struct
    {
        const char *Name;
        QStringList Args;
        QStringList Items;
        int Selected;
        bool TestLabel;
    } Cases[] = {
        {"production", {}, {QStringLiteral("produkční / production"), QStringLiteral("testovací / testing")}, 0, false},
        {"test", {QStringLiteral("/t")}, {QStringLiteral("produkční / production"), QStringLiteral("testovací / testing")},
         1, true},
        {"development",
         {QStringLiteral("/tv")},
         {QStringLiteral("produkční / production"), QStringLiteral("testovací / testing"),
          QStringLiteral("vývojová / development")},
         2,
         true},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        GetParamsZephro(C.Args);
        TDialogPtr D = NewDialog();
        QStringList Items;
        for (int I = 0; I < D->ZpComboBoxDB->Count(); ++I)
            Items << D->ZpComboBoxDB->ItemText(I);
        // The instance names may carry more than these words; each item starts with its own.
        ASSERT_EQ(Items.size(), C.Items.size()) << Items.join(u'|').toStdString();
        for (int I = 0; I < Items.size(); ++I)
            EXPECT_EQ(Items[I], C.Items[I]);
        EXPECT_EQ(D->ZpComboBoxDB->GetItemIndexPrg(), C.Selected);
        EXPECT_EQ(D->LabelTest->Visible(), C.TestLabel);
        EXPECT_EQ(D->LabelDBC->Visible(), C.TestLabel);
        EXPECT_EQ(D->LabelVer->Text(), ZephroVer);
        EXPECT_EQ(D->ActivePage(), D->PageSheetStatus);
    }

    GetParamsZephro({QStringLiteral("/s:10.1.2.3"), QStringLiteral("/tv")});
    TDialogPtr D = NewDialog();
    ASSERT_EQ(D->ZpComboBoxDB->Count(), 3);
    EXPECT_EQ(D->ZpComboBoxDB->GetItemIndexPrg(), 2);
    EXPECT_EQ(D->DatabaseTypeOfItem(2), sdCustom);
    EXPECT_EQ(D->ZpComboBoxDB->ItemText(2), gSelectedDatabase.GetInstanceName(sdCustom, false));
    D->ZpImBtnOKPress(nullptr);
    EXPECT_FALSE(gSelectedDatabase.IgnoreSelectedDatabaseServerAddress);
    EXPECT_EQ(gSelectedDatabase.SelectedDatabaseType, sdZUQVVyvojova);
    EXPECT_EQ(gSelectedDatabase.SelectedDatabaseServerAddress, QStringLiteral("10.1.2.3"));
    // Choosing a standard instance leaves the address of the user's own.
    // The user's choice: the item, then the combo's change event.
    D->ZpComboBoxDB->SetItemIndex(1);
    D->ZpComboBoxDBChange(D->ZpComboBoxDB);
    EXPECT_EQ(gSelectedDatabase.SelectedDatabaseType, sdZUQDTestovaci);
    D->ZpImBtnOKPress(nullptr);
    EXPECT_TRUE(gSelectedDatabase.IgnoreSelectedDatabaseServerAddress);
    EXPECT_EQ(gSelectedDatabase.SelectedDatabaseType, sdZUQDTestovaci);
}

// OK only with a name and a password; Enter in the name moves on to the password.
TEST(LoginDialog, OkNeedsBothFields)
{
    TLoginGuard Guard;
    TMsgBoxResponder Boxes;
    GetParamsZephro({});
    TDialogPtr D = NewDialog();
    struct
    {
        const char *Name;
        const char *Password;
        bool Ok;
    } Cases[] = {{"", "", false}, {"novak", "", false}, {"", "heslo", false}, {"novak", "heslo", true}};
    for (const auto &C : Cases) {
        D->EditName->SetText(QString::fromUtf8(C.Name));
        D->EditPassword->SetText(QString::fromUtf8(C.Password));
        // What the edits' change events run (a text set in code raises none).
        D->EditNameChange(D->EditPassword);
        EXPECT_EQ(D->ZpImBtnOK->Enabled(), C.Ok) << C.Name << "/" << C.Password;
    }
    QChar Enter(u'\r');
    D->EditNameKeyPress(D->EditName, Enter);
    EXPECT_EQ(Enter, QChar(0));
}

// The trial wires' answers: the number of users (9999 when not a number) and the database state
// shown in the header.
TEST(LoginDialog, TrialWiresAnswersFillThePool)
{
    TLoginGuard Guard;
    TMsgBoxResponder Boxes;
    GetParamsZephro({QStringLiteral("/tv")});
    TDialogPtr D = NewDialog();
    TTamsoInfoRec &Pool = gSelectedDatabase.TamsoInfoArr;
    Pool.SetLength(2);
    TComponent Sender(nullptr);
    Sender.SetTag(1);
    D->ClientWireMsg0CodedMessage(&Sender, 1002, QStringLiteral("abc"));
    EXPECT_EQ(Pool.PocetUzivatelu[1], 9999);
    D->ClientWireMsg0CodedMessage(&Sender, 1002, QStringLiteral("17"));
    EXPECT_EQ(Pool.PocetUzivatelu[1], 17);
    D->ClientWireMsg0CodedMessage(&Sender, 1012, QStringLiteral("1"));
    EXPECT_TRUE(Pool.DBIsOk[1]);
    EXPECT_FALSE(Pool.DBIsOk[0]);
    EXPECT_EQ(D->LabelDBC->Text(), QStringLiteral("DBC: 1"));
    D->ClientWireMsg0CodedMessage(&Sender, 1012, QStringLiteral("<b>0"));
    EXPECT_FALSE(Pool.DBIsOk[1]);
    EXPECT_EQ(D->LabelDBC->Text(), QStringLiteral("DBC: &lt;b&gt;0"));
    Pool.SetLength(0);
}

// The search chooses the best server as soon as every open trial wire has told both its user
// number and its database state, with the same choice its tick would make; while an open wire
// has not answered both, or when the search is not running, the tick decides.
TEST(LoginDialog, TheBestServerIsChosenOnceEveryOpenTrialWireHasAnswered)
{
    struct TAnswer
    {
        std::intptr_t Wire;
        std::int32_t Id;
        const char *Msg;
    };
    struct TCase
    {
        const char *Name;
        std::vector<bool> Open;
        bool Searching;
        std::vector<TAnswer> Answers;
        std::int32_t Best; // -1: nothing chosen yet
    };
    const TCase Cases[] = {
        {"only the second has answered", {true, true}, true, {{1, 1002, "17"}, {1, 1012, "1"}}, -1},
        {"the first has not told its database", {true, true}, true,
         {{0, 1002, "5"}, {1, 1002, "3"}, {1, 1012, "1"}}, -1},
        {"both answered: fewer users win", {true, true}, true,
         {{1, 1002, "17"}, {1, 1012, "1"}, {0, 1002, "5"}, {0, 1012, "1"}}, 0},
        {"fewer users but no database", {true, true}, true,
         {{0, 1002, "5"}, {0, 1012, "0"}, {1, 1002, "17"}, {1, 1012, "1"}}, 1},
        {"a server that missed the probe is not waited for", {true, false}, true,
         {{0, 1002, "5"}, {0, 1012, "1"}}, 0},
        {"all answered, none ready", {true, true}, true,
         {{0, 1002, "5"}, {0, 1012, "0"}, {1, 1002, "17"}, {1, 1012, "0"}}, -1},
        {"the search is not running", {true, true}, false,
         {{0, 1002, "5"}, {0, 1012, "1"}, {1, 1002, "17"}, {1, 1012, "1"}}, -1},
    };
    TLoginGuard Guard;
    TMsgBoxResponder Boxes;
    GetParamsZephro({QStringLiteral("/tv")});
    TTamsoInfoRec &Pool = gSelectedDatabase.TamsoInfoArr;
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        TDialogPtr D = NewDialog();
        Pool.SetLength(C.Open.size());
        Pool.BestServerIdx = -1;
        for (std::size_t i = 0; i < C.Open.size(); ++i)
            Pool.ClMsgLogged[i] = C.Open[i];
        D->TimerMissTamso->SetEnabled(C.Searching);
        for (const TAnswer &A : C.Answers) {
            TComponent Sender(nullptr);
            Sender.SetTag(A.Wire);
            D->ClientWireMsg0CodedMessage(&Sender, A.Id, QString::fromUtf8(A.Msg));
            // The search looks between messages; the last answer decides.
            if (&A != &C.Answers.back()) {
                D->ChooseBestWhenAllAnswered();
                EXPECT_EQ(Pool.BestServerIdx, -1);
            }
        }
        D->ChooseBestWhenAllAnswered();
        EXPECT_EQ(Pool.BestServerIdx, C.Best);
        // Chosen: the search is over and the version check begins, as after the tick's choice.
        EXPECT_EQ(D->TimerMissTamso->Enabled(), C.Searching && C.Best < 0);
        EXPECT_EQ(D->TimerAppServer->Enabled(), C.Best >= 0);
    }
    Pool.SetLength(0);
}

// The header's database line, as the user sees it on the shown dialog: nothing until a trial
// wire's answer comes (the search runs only once the user has logged in), then the answer.
TEST(LoginDialog, TheHeaderShowsTheDatabaseStateOnlyOnceItIsTold)
{
    TLoginGuard Guard;
    TMsgBoxResponder Boxes;
    GetParamsZephro({QStringLiteral("/tv")});
    TDialogPtr D = NewDialog();
    TTamsoInfoRec &Pool = gSelectedDatabase.TamsoInfoArr;
    Pool.SetLength(1);
    D->Show();
    Application->ProcessMessages();
    // Ink in the line's place on the dialog's own pixels: pixels that stand out of the header's
    // fade (read at the line's right end, which no text reaches). An inactive dialog greys it.
    auto Ink = [&D] {
        D->Repaint();
        const QImage Img = BaseTest::Grab(D.get());
        const QPoint At = D->LabelDBC->mapTo(D.get(), QPoint(0, 0));
        int Dark = 0;
        const int Right = std::min(At.x() + D->LabelDBC->Width(), Img.width()) - 1;
        for (int y = At.y(); y < At.y() + D->LabelDBC->Height() && y < Img.height(); ++y)
            for (int x = At.x(); x < Right; ++x)
                Dark += std::abs(qGray(Img.pixel(x, y)) - qGray(Img.pixel(Right, y))) > 40;
        return Dark;
    };
    ASSERT_TRUE(D->LabelDBC->Visible());
    EXPECT_TRUE(D->LabelDBC->Text().isEmpty());
    EXPECT_EQ(Ink(), 0) << "no placeholder before an answer";
    TComponent Sender(nullptr);
    Sender.SetTag(0);
    D->ClientWireMsg0CodedMessage(&Sender, 1012, QStringLiteral("1"));
    EXPECT_EQ(D->LabelDBC->Text(), QStringLiteral("DBC: 1"));
    EXPECT_GT(Ink(), 10) << "the answer shows at once";
    D->Hide();
    Pool.SetLength(0);
}

// A refused login shows the server's two texts, escaped; answer -7 without the red heading.
TEST(LoginDialog, RefusalTexts)
{
    struct
    {
        int Id;
        const char *Cz;
        const char *En;
        const char *Shown;
    } Cases[] = {
        {-7, "Účet je zablokován", "Account locked", "<b>Účet je zablokován </b><br> Account locked"},
        {-1, "Špatné heslo", "Wrong password",
         "<font color=red size=+1><b>Chyba přihlášení! </b>/ Error login!<br><b>Špatné heslo </b>/ Wrong password"},
        {-1, "<img src=x>", "a & b\nc",
         "<font color=red size=+1><b>Chyba přihlášení! </b>/ Error login!<br><b>&lt;img src=x&gt; </b>/ a &amp; b<br>c"},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(TDialogLogin::LoginErrorText(C.Id, QString::fromUtf8(C.Cz), QString::fromUtf8(C.En)),
                  QString::fromUtf8(C.Shown));
}

// Logins on the main wire against zephro-server: each refusal is told on the login page with the
// password emptied and the fourth brings the box about repeated failures; the wire forgets the
// password after every attempt unless "/server"; a verified login asks for the hash.
class TLoginDialogServer : public TSessionServerFixture
{
protected:
    void SetUp() override
    {
        TSessionServerFixture::SetUp();
        gSelectedDatabase.Deployment = &Deployment;
        GetParamsZephro({QStringLiteral("/tv")});
        SelectedTamsoAddress = Server->Address();
        SelectedTamsoPort = Server->Port();
    }

    TLoginGuard Guard;
    TZephroHostDouble Host;
    TMsgBoxResponder Boxes;
};

TEST_F(TLoginDialogServer, RefusalsAreCountedAndThePasswordNeverStaysOnTheWire)
{
    TdmZephro Dm(nullptr);
    TDialogPtr D = NewDialog();
    auto Many = [&] {
        int N = 0;
        for (const auto &B : Boxes.Boxes)
            N += B.Text.contains(QStringLiteral("neplatn"), Qt::CaseInsensitive);
        return N;
    };
    for (int Attempt = 1; Attempt <= 4; ++Attempt) {
        SCOPED_TRACE(Attempt);
        Dm.RecreateClientWire();
        D->EditName->SetText(QStringLiteral("novak"));
        D->EditPassword->SetText(QStringLiteral("spatne-heslo"));
        D->Login(ltNormal);
        EXPECT_EQ(LoginTimeOutSec, 120);
        EXPECT_FALSE(Dm.Verified);
        EXPECT_TRUE(D->LabelError->Visible());
        EXPECT_TRUE(D->LabelError->Text().startsWith(QStringLiteral("<font color=red size=+1><b>Chyba přihlášení!")));
        EXPECT_TRUE(D->EditPassword->Text().isEmpty());
        EXPECT_TRUE(Dm.ClientWire()->Password().isEmpty());
        EXPECT_TRUE(D->ZpImBtnCancel->Enabled());
        EXPECT_FALSE(D->ZpImBtnOK->Enabled());
        EXPECT_FALSE(D->EditName->ReadOnly());
        EXPECT_EQ(Many(), Attempt >= 4 ? 1 : 0);
    }
    EXPECT_FALSE(Host.Calls.contains(QStringLiteral("GetHash")));

    for (const bool Server_ : {false, true}) {
        SCOPED_TRACE(Server_);
        SERVER = Server_;
        Dm.RecreateClientWire();
        D->EditName->SetText(QStringLiteral("novak"));
        D->EditPassword->SetText(Server->Options().Password);
        D->Login(ltNormal);
        ASSERT_TRUE(Dm.Verified);
        EXPECT_TRUE(ClientIsLogged);
        EXPECT_FALSE(D->LabelError->Visible());
        EXPECT_EQ(D->ModalResult(), mrOk);
        EXPECT_EQ(Dm.ClientWire()->Password().isEmpty(), !Server_);
    }
    EXPECT_EQ(Host.Calls.count(QStringLiteral("GetHash")), 2);
    // A refused password never comes back as a box of its own: only the repeated-failures one.
    EXPECT_EQ(Boxes.Boxes.size(), 1u);
}

// A server that cannot be reached: the "[1]" text, not counted as a failed attempt.
TEST_F(TLoginDialogServer, AnUnreachableServerIsNoFailedAttempt)
{
    TdmZephro Dm(nullptr);
    TDialogPtr D = NewDialog();
    SelectedTamsoPort = TLoopbackListener::RefusedPort();
    for (int Attempt = 1; Attempt <= 4; ++Attempt) {
        Dm.RecreateClientWire();
        D->EditName->SetText(QStringLiteral("novak"));
        D->EditPassword->SetText(QStringLiteral("heslo"));
        D->Login(ltNormal);
        EXPECT_TRUE(D->LabelError->Text().contains(QStringLiteral("Chyba při připojování! [1]")));
        EXPECT_TRUE(Dm.ClientWire()->Password().isEmpty());
    }
    EXPECT_TRUE(Boxes.Boxes.empty());
}
