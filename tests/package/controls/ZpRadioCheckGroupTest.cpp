// Radio buttons, the group operations and the settings string of check and radio groups.
#include "CheckTestSupport.h"

using namespace CheckTest;

namespace {

class RadioCheckGroupTest : public TCheckFormTest
{
protected:
    // Radio buttons of group 0 with the values given (a null value for an empty string).
    std::vector<TZpRadioButton *> Radios(std::initializer_list<const char *> Values)
    {
        std::vector<TZpRadioButton *> L;
        int i = 0;
        for (const char *V : Values) {
            auto *R = Make<TZpRadioButton>(10, 10 + 24 * i, QStringLiteral("Možnost %1").arg(i + 1), 0);
            R->SetName(QStringLiteral("Radio%1").arg(++i));
            R->SetValue(*V ? Variant(QString::fromUtf8(V)) : Null());
            L.push_back(R);
        }
        return L;
    }
};

} // namespace

TEST_F(RadioCheckGroupTest, RadioButtonsOfAGroupExcludeEachOtherAndLoneOnesDoNot)
{
    auto *A = Make<TZpRadioButton>(10, 10, QStringLiteral("A"), -1);
    auto *B = Make<TZpRadioButton>(10, 40, QStringLiteral("B"), -1);
    ClickMark(A);
    ClickMark(B);
    EXPECT_TRUE(A->GetChecked(0));
    EXPECT_TRUE(B->GetChecked(0));

    auto *C = Make<TZpRadioButton>(10, 70, QStringLiteral("C"), 3);
    auto *D = Make<TZpRadioButton>(10, 100, QStringLiteral("D"), 3);
    auto *Other = Make<TZpCheckBox>(10, 130, QStringLiteral("E"), 3);
    Other->SetChecked(0, true);
    C->SetChecked(0, true);
    D->SetChecked(0, true);
    EXPECT_FALSE(C->GetChecked(0));
    EXPECT_TRUE(Other->GetChecked(0));
    ClickMark(C);
    EXPECT_TRUE(C->GetChecked(0));
    EXPECT_FALSE(D->GetChecked(0));
    // The user cannot uncheck a radio button.
    C->SetChecked(1, false);
    EXPECT_TRUE(C->GetChecked(0));
}

TEST_F(RadioCheckGroupTest, SpaceChecksAndOnACheckedButtonStillFiresBothEvents)
{
    auto L = Radios({"a", "b"});
    TEvents E;
    E.Watch(L[1]);
    Space(L[1]);
    EXPECT_TRUE(L[1]->GetChecked(0));
    EXPECT_EQ(E.Clicks, 1);
    EXPECT_EQ(E.Changes, 1);
    Space(L[1]);
    EXPECT_TRUE(L[1]->GetChecked(0));
    EXPECT_FALSE(L[0]->GetChecked(0));
    EXPECT_EQ(E.Clicks, 2);
    EXPECT_EQ(E.Changes, 2);
    // Entry values: the group follows when the entered state comes back.
    L[1]->SetValueToEnter();
    L[0]->SetChecked(0, true);
    EXPECT_TRUE(L[1]->GetGroupModified());
    L[1]->SetEnterToValue();
    EXPECT_TRUE(L[1]->GetChecked(0));
    EXPECT_FALSE(L[0]->GetChecked(0));
}

TEST_F(RadioCheckGroupTest, CheckedValuesReadAsListsInListsAndText)
{
    auto L = Three(false, false, false);
    TZpCheckBox *A = L[0];
    EXPECT_EQ(A->GetInParams(QString()), QStringLiteral("''"));
    EXPECT_EQ(A->GetInParams(QStringLiteral("NULL")), QStringLiteral("NULL"));
    L[0]->SetValue(Variant(QStringLiteral("a")));
    L[2]->SetValue(Variant(QStringLiteral("b")));
    L[0]->SetChecked(0, true);
    L[2]->SetChecked(0, true);
    EXPECT_EQ(A->GetInParams(QStringLiteral("NULL")), QStringLiteral("'a','b'"));
    // A quote inside a value cannot end the literal.
    L[2]->SetValue(Variant(QStringLiteral("b' OR '1'='1")));
    EXPECT_EQ(A->GetInParams(QString()), QStringLiteral("'a','b'' OR ''1''=''1'"));

    L[1]->SetValue(Null());
    EXPECT_EQ(A->GetAllValuesAsString(QString(), QStringLiteral("<"), QStringLiteral(">")),
        QStringLiteral("<a><b' OR '1'='1>"));
    EXPECT_EQ(A->GetAllValuesAsString(QStringLiteral("; "), QString(), QString()), QStringLiteral("a; b' OR '1'='1"));
    EXPECT_EQ(A->GetAllValues().size(), 3u);
    // The own value first, then the others in list order.
    EXPECT_EQ(L[2]->GetCheckedValuesAsString(QStringLiteral(","), QString(), QString()),
        QStringLiteral("b' OR '1'='1,a"));
    EXPECT_TRUE(A->IsAnyItemChecked());
    EXPECT_TRUE(A->AreAllThisValuesChecked({Variant(QStringLiteral("a"))}));
    EXPECT_TRUE(A->AreAllThisValuesChecked({}));
    EXPECT_FALSE(A->AreAllThisValuesChecked({Variant(QStringLiteral("a")), Variant(QStringLiteral("c"))}));
    EXPECT_TRUE(A->IsAnyOfThisValuesChecked({Variant(QStringLiteral("c")), Variant(QStringLiteral("a"))}));
    EXPECT_FALSE(A->IsAnyOfThisValuesChecked({}));
    EXPECT_EQ(A->GetGroupItemCount(), 3);
}

TEST_F(RadioCheckGroupTest, CheckedValuesAreWrittenFromListsAndText)
{
    auto L = Three(false, false, false);
    L[0]->SetValue(Variant(QStringLiteral("x")));
    L[1]->SetValue(Variant(5));
    L[2]->SetValue(Variant(QStringLiteral("")));
    struct TCase
    {
        const char *Text;
        std::vector<bool> After;
    };
    const TCase Cases[] = {
        {"x,y,", {true, false, false}},  // no empty piece after the last separator
        {"5", {false, true, false}},     // one piece, a number compared as text
        {"x,,5", {true, true, true}},    // an empty piece between two separators
        {"", {false, false, false}},
    };
    for (const TCase &C : Cases) {
        L[1]->SetCheckedValuesAsString(QString::fromUtf8(C.Text), QStringLiteral(","));
        EXPECT_EQ(States(L), C.After) << C.Text;
    }
    L[0]->SetCheckedValues({Variant(5), Variant(QStringLiteral("x"))});
    EXPECT_EQ(States(L), (std::vector<bool>{true, true, false}));
}

TEST_F(RadioCheckGroupTest, TheCheckedValueIsTheLastCheckedOtherMembers)
{
    auto L = Radios({"a", "b", "c"});
    EXPECT_EQ(VarToStr(L[0]->CheckedValue()), QStringLiteral("a"));
    L[2]->SetChecked(0, true);
    EXPECT_EQ(VarToStr(L[0]->CheckedValue()), QStringLiteral("c"));
    // The own value when no other member is checked, checked or not.
    EXPECT_EQ(VarToStr(L[2]->CheckedValue()), QStringLiteral("c"));
    L[0]->SetCheckedValueOfGroup(Variant(QStringLiteral("b")));
    EXPECT_TRUE(L[1]->GetChecked(0));
    EXPECT_FALSE(L[2]->GetChecked(0));

    // Several checked members (check boxes): the last one in list order wins.
    auto B = Three(true, false, true);
    EXPECT_EQ(VarToStr(B[1]->GetCheckedValue()), QStringLiteral("v3"));
    EXPECT_EQ(VarToStr(B[2]->GetCheckedValue()), QStringLiteral("v1"));
}

TEST_F(RadioCheckGroupTest, GroupStatesAreSetForEveryMember)
{
    auto L = Radios({"a", "b"});
    auto *Stranger = Make<TZpRadioButton>(200, 10, QStringLiteral("X"), 7);
    L[0]->SetGroupReadOnly(true);
    L[1]->SetGroupEnabled(false);
    EXPECT_TRUE(L[1]->ReadOnly());
    EXPECT_FALSE(L[0]->Enabled());
    EXPECT_FALSE(Stranger->ReadOnly());
    EXPECT_TRUE(Stranger->Enabled());
    // Without a parent the control is its own group.
    TZpRadioButton Loose(nullptr);
    Loose.SetValue(Variant(1));
    Loose.SetChecked(0, true);
    EXPECT_EQ(Loose.GetGroupItemCount(), 1);
    EXPECT_EQ(Loose.GetInParams(QString()), QStringLiteral("'1'"));
}

TEST_F(RadioCheckGroupTest, TheSettingsStringHoldsTheCheckedValuesQuoted)
{
    auto L = Radios({"a", "b \"c\"", ""});
    EXPECT_EQ(L[0]->iGetSettingsStr(), QStringLiteral("*"));
    L[1]->SetChecked(0, true);
    EXPECT_EQ(L[0]->iGetSettingsStr(), QStringLiteral("\"b \"\"c\"\"\" "));
    L[0]->Settings_UpdateDefault();
    // A null value is written and found by the member's name.
    L[2]->SetChecked(0, true);
    EXPECT_EQ(L[0]->iGetSettingsStr(), QStringLiteral("\"Radio3\" "));
    L[0]->Settings_Set(QStringLiteral("\"b \"\"c\"\"\" "));
    EXPECT_TRUE(L[1]->GetChecked(0));
    L[0]->Settings_Set(QStringLiteral("Radio3"));
    EXPECT_TRUE(L[2]->GetChecked(0));
    L[0]->Settings_Set(QStringLiteral("*"));
    for (TZpRadioButton *R : L)
        EXPECT_FALSE(R->GetChecked(0));
    // Empty: the default settings again.
    L[0]->Settings_Set(QString());
    EXPECT_TRUE(L[1]->GetChecked(0));

    // Check boxes of a group keep several; a box outside any group only itself.
    auto B = Three(true, false, true);
    EXPECT_EQ(B[1]->iGetSettingsStr(), QStringLiteral("\"v1\" \"v3\" "));
    B[1]->Settings_Set(QStringLiteral("v2 \"v3\" unknown"));
    EXPECT_EQ(States(B), (std::vector<bool>{false, true, true}));
    auto *Alone = Make<TZpCheckBox>(200, 200, QStringLiteral("Sám"), -1);
    Alone->SetName(QStringLiteral("Alone"));
    EXPECT_EQ(Alone->iGetSettingsStr(), QStringLiteral("*"));
    Alone->SetChecked(0, true);
    EXPECT_EQ(Alone->iGetSettingsStr(), QStringLiteral("\"Alone\" "));
    EXPECT_EQ(States(B), (std::vector<bool>{false, true, true}));
}
