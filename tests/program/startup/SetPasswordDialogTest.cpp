// The change-password dialog against zephro-server: the store button follows the rules and the
// repetition, a password the server refuses shows its message and stays unstored, a good one is
// stored, blocks the one-time password and is the only one that logs in afterwards.
#include "LoginTestSupport.h"
#include "TamsoTestSupport.h"

#include "program/startup/dlgSetPassword.h"

#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tamsotest;

namespace {

using TSetPasswordPtr = TFormPtr<TDialogSetPassword>;

TSetPasswordPtr NewDialog()
{
    TSetPasswordPtr D = MakeForm<TDialogSetPassword>();
    D->Show();
    return D;
}

void Type(TDialogSetPassword &D, const QString &First, const QString &Second)
{
    // What typing runs (a text set in code raises no change event).
    D.ZpEditNewPas1->SetText(First);
    D.ZpEditNewPas1Change(D.ZpEditNewPas1);
    D.ZpEditNewPas2->SetText(Second);
    D.ZpEditNewPas2Change(D.ZpEditNewPas2);
}

// A user of its own per test (the server lives as long as the test program), logged in with a
// one-time password.
class TSetPasswordTest : public TTamsoTest
{
protected:
    void SetUp() override
    {
        TTamsoTest::SetUp();
        static int Counter = 0;
        Login = QStringLiteral("svoboda%1").arg(++Counter);
        ASSERT_TRUE(Server().AddUser(Login, OneTime)) << Server().Error().toStdString();
        ExecSql(Db(), QStringLiteral("UPDATE users SET one_time_password = 1 WHERE login = '%1'").arg(Login));
        UserWire = LoggedInWire(Login, OneTime);
        ASSERT_TRUE(UserWire);
        Host.Wire = UserWire.get();
    }
    qint64 OneTimeFlag() const
    {
        return QueryInt(Db(), QStringLiteral("SELECT one_time_password FROM users WHERE login = '%1'").arg(Login));
    }

    const QString OneTime = QStringLiteral("Jednorazove-heslo-1");
    QString Login;
    std::unique_ptr<TRudeIONativeClientWire> UserWire;
};

} // namespace

TEST_F(TSetPasswordTest, TheStoreButtonFollowsTheRulesAndTheRepetition)
{
    TSetPasswordPtr D = NewDialog();
    EXPECT_FALSE(D->ZpImBtnOK->Enabled());
    const struct
    {
        const char *What;
        QString First, Second;
        bool Enabled;
    } Cases[] = {
        {"too short", QStringLiteral("Abc1"), QStringLiteral("Abc1"), false},
        {"good but different", QStringLiteral("Abcdefgh23"), QStringLiteral("Abcdefgh24"), false},
        {"good and equal", QStringLiteral("Abcdefgh23"), QStringLiteral("Abcdefgh23"), true},
        {"risky and equal", QStringLiteral("Abcd_efgh23"), QStringLiteral("Abcd_efgh23"), true},
        {"two groups of fifteen", QStringLiteral("abcdefgh2345678"), QStringLiteral("abcdefgh2345678"), true},
        {"a Czech letter", QStringLiteral("Abcdéfgh23"), QStringLiteral("Abcdéfgh23"), false},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        Type(*D, C.First, C.Second);
        EXPECT_EQ(D->ZpImBtnOK->Enabled(), C.Enabled);
    }
    // The two-group password's list still shows the failed groups line.
    EXPECT_TRUE(D->ZpLabelInformation->Text().contains(
        QStringLiteral("<ico src=\"idx:95\">Heslo obsahuje zakázaný znak! Např. české znaky.")));
    Type(*D, QStringLiteral("abcdefgh2345678"), QStringLiteral("abcdefgh2345678"));
    EXPECT_TRUE(D->ZpLabelInformation->Text().contains(QStringLiteral(
        "<ico src=\"idx:95\">Heslo neobsahuje znaky z minimálně tři skupin! (malá, velká, číslice, znaky)")));
    EXPECT_TRUE(D->ZpLabelInformation->Text().startsWith(QStringLiteral("<b>Jak zvolit nové heslo:</b>")));
    // Shown in plain text and masked again.
    D->ZpCheckBoxZobrazovatHesla->SetCheckedPlain(true);
    D->ZpCheckBoxZobrazovatHeslaChange(D->ZpCheckBoxZobrazovatHesla);
    EXPECT_TRUE(D->ZpEditNewPas1->PasswordChar().isNull());
    EXPECT_TRUE(D->ZpEditNewPas2->PasswordChar().isNull());
    D->ZpCheckBoxZobrazovatHesla->SetCheckedPlain(false);
    D->ZpCheckBoxZobrazovatHeslaChange(D->ZpCheckBoxZobrazovatHesla);
    EXPECT_EQ(D->ZpEditNewPas1->PasswordChar(), QChar(u'*'));
}

TEST_F(TSetPasswordTest, ARefusedPasswordStaysUnstoredAGoodOneReplacesTheOneTimePassword)
{
    TSetPasswordPtr D = NewDialog();
    // The server refuses a password that holds the login name.
    const QString WithLogin = QStringLiteral("X-") + Login + QStringLiteral("-25");
    Type(*D, WithLogin, WithLogin);
    ASSERT_TRUE(D->ZpImBtnOK->Enabled());
    D->ZpImBtnOK->Press();
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Text, QStringLiteral("<b>Orko heslo se nepodařilo nastavit!</b><br>"
                                                  "Heslo nesmí obsahovat přihlašovací jméno."));
    EXPECT_EQ(D->ModalResult(), mrNone);
    EXPECT_TRUE(D->ZpEditNewPas1->Text().isEmpty());
    EXPECT_TRUE(D->ZpEditNewPas2->Text().isEmpty());
    EXPECT_EQ(OneTimeFlag(), 1);
    EXPECT_TRUE(LoggedInWire(Login, OneTime));

    const QString Good = QStringLiteral("Nove.Heslo-2025");
    Type(*D, Good, Good);
    D->ZpImBtnOK->Press();
    ASSERT_EQ(Boxes.Boxes.size(), 2u);
    EXPECT_EQ(Boxes.Boxes[1].Text, QStringLiteral("Orko heslo bylo nastaveno."));
    EXPECT_EQ(D->ModalResult(), mrOk);
    EXPECT_EQ(OneTimeFlag(), 0);
    EXPECT_FALSE(LoggedInWire(Login, OneTime));
    EXPECT_TRUE(LoggedInWire(Login, Good));
    // Stored as a salted hash.
    EXPECT_TRUE(QueryValue(Db(), QStringLiteral("SELECT password_hash FROM users WHERE login = '%1'").arg(Login))
                    ->startsWith(QStringLiteral("pbkdf2-sha256$")));
}

TEST_F(TSetPasswordTest, LeavingEndsWithTwo)
{
    TSetPasswordPtr D = NewDialog();
    EXPECT_EQ(D->ZpImBtn1->ModalResult(), mrCancel);
    EXPECT_EQ(D->Caption(), QStringLiteral("Nastavení hesla"));
}
