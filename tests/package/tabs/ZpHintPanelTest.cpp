// The hint panel: the application's hint reaches it as a hint action through the main form; the
// ten-entry history, line breaks, the identity prefix of package hints (looked up among the live
// controls), the OnHint handler and the history's index checks.
#include "PanelsTestSupport.h"

#include "package/tabs/ZpHintPanel.h"
#include "platform/Forms.h"

using namespace PanelsTest;

namespace {

// Drives one hint panel through the application object: a test sets the application's hint, the
// change travels through the main form, and the panel's caption and history are then read back.
// The form, the hint and the hint-initialized flag outlive a single step, so SetUp and TearDown
// have to be kept as a matching pair.
class HintPanelTest : public TPanelsTest
{
protected:
    void SetUp() override
    {
        // The base runs first because the form it provides is handed to the application on the
        // next line.
        TPanelsTest::SetUp();
        GuiApplication()->SetMainForm(Form.get());
        Panel = Make<TZpHintPanel>();
        Panel->SetBounds(0, 0, 400, 20);
    }
    void TearDown() override
    {
        // The order matters: with the main form detached and the handler gone, clearing the hint
        // below reaches neither the panel nor a lambda that captured locals of the finished test.
        // The hint must be cleared because setting an equal text counts as no change, so a
        // leftover "A" would swallow the next test's first hint.
        GuiApplication()->SetMainForm(nullptr);
        GuiApplication()->OnHint = nullptr;
        GuiApplication()->SetHint(QString());
        SetZpHintInitialized(false);
        TPanelsTest::TearDown();
    }
    static void Hint(const QString &Text) { GuiApplication()->SetHint(Text); }
    // Reads all ten slots, index 0 being the newest. Unused slots come back as empty strings, so
    // the list has ten entries even for a new panel.
    QStringList History() const
    {
        QStringList L;
        for (int I = 0; I < 10; ++I)
            L << Panel->GetLastHints(I);
        return L;
    }
    TZpHintPanel *Panel = nullptr;
};

TEST_F(HintPanelTest, ANewPanelIsEmptyWithTheBarSeparator)
{
    EXPECT_TRUE(Panel->Caption().isEmpty());
    EXPECT_EQ(Panel->LineSeparator(), QStringLiteral(" | "));
    EXPECT_FALSE(Panel->IsLineSeparatorStored());
    EXPECT_EQ(History(), QStringList(10, QString()));
    Panel->SetLineSeparator(QStringLiteral(" / "));
    EXPECT_TRUE(Panel->IsLineSeparatorStored());
}

TEST_F(HintPanelTest, HintsOfTheApplicationFillTheHistoryNewestFirst)
{
    int Changes = 0;
    Panel->OnChange = [&](TObject *) { ++Changes; };
    Hint(QStringLiteral("A"));
    Hint(QStringLiteral("B"));
    Hint(QStringLiteral("C"));
    EXPECT_EQ(Panel->Caption(), QStringLiteral("C"));
    EXPECT_EQ(Changes, 3);
    // The unused slots are padded with empty strings, because History() returns ten entries
    // whatever the number of hints.
    QStringList Expected{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")};
    while (Expected.size() < 10)
        Expected << QString();
    EXPECT_EQ(History(), Expected);
    // Eleven hints keep the last ten.
    for (int I = 0; I < 11; ++I)
        Hint(QString::number(I));
    // The hints "0" to "10" push out C, B and A and then "0" itself, which leaves "10" in slot 0
    // and "1" in slot 9.
    EXPECT_EQ(Panel->GetLastHints(0), QStringLiteral("10"));
    EXPECT_EQ(Panel->GetLastHints(9), QStringLiteral("1"));
}

// CR LF counts as one break, a lone CR or LF as one each. So "a\n\r\nb" has two breaks with
// nothing between them and shows two separators. Only the caption is converted; the history keeps
// the raw text.
TEST_F(HintPanelTest, LineBreaksOfPlainHintsBecomeTheSeparator)
{
    const struct
    {
        const char *Hint, *Shown;
    } Cases[] = {
        {"x\r\ny", "x | y"},
        {"a\nb\rc", "a | b | c"},
        {"a\n\r\nb", "a |  | b"},
        {"<b>x</b><br>y", "<b>x</b><br>y"},
    };
    for (const auto &C : Cases) {
        Hint(QString::fromLatin1(C.Hint));
        EXPECT_EQ(Panel->Caption(), QString::fromLatin1(C.Shown)) << C.Hint;
        EXPECT_EQ(Panel->GetLastHints(0), QString::fromLatin1(C.Hint));
        EXPECT_FALSE(Panel->CaptionInfo()->HTMLEnabled());
    }
}

TEST_F(HintPanelTest, APackageControlsRichHintKeepsItsMarkupAndImageListsWithBreaksAsTheSeparator)
{
    SetZpHintInitialized(true);
    auto *Source = Make<BaseTest::TTestWinControl>();
    Source->SetHTMLEnabledForHint(hhemHtml);
    Source->SetHint(QStringLiteral("<b>Uložit</b><br>změny záznamu"));
    const QString Decorated = Source->GetComponentHint();
    // Confirms that the hint really carries the identity prefix; without it the rest would test a
    // plain hint.
    ASSERT_EQ(Decorated.at(0), QChar(u'\x01'));
    Hint(Decorated);
    EXPECT_TRUE(Panel->CaptionInfo()->HTMLEnabled());
    EXPECT_EQ(Panel->Caption(), QStringLiteral("<b>Uložit</b> | změny záznamu"));
    EXPECT_EQ(Panel->GetLastHints(0), QStringLiteral("<b>Uložit</b><br>změny záznamu"));
    EXPECT_EQ(Panel->CaptionInfo()->CaptionText()->ImageList(), Source->GetShowHintWithImageList1());

    // A windowless control with a plain hint: its CR LF breaks become the separator.
    auto *Plain = Make<BaseTest::TTestGraphicControl>();
    Plain->SetHTMLEnabledForHint(hhemText);
    Plain->SetHint(QStringLiteral("první\r\ndruhý"));
    Hint(Plain->GetComponentHint());
    EXPECT_FALSE(Panel->CaptionInfo()->HTMLEnabled());
    EXPECT_EQ(Panel->Caption(), QStringLiteral("první | druhý"));
}

// The decorated text is taken before the control is deleted. The prefix is still stripped, but
// with no control to ask, the markup is shown as ordinary text.
TEST_F(HintPanelTest, AnIdentityThatNamesNoLiveControlMeansNoControl)
{
    auto *Gone = Make<BaseTest::TTestWinControl>();
    SetZpHintInitialized(true);
    Gone->SetHTMLEnabledForHint(hhemHtml);
    Gone->SetHint(QStringLiteral("<i>pryč</i>"));
    const QString Decorated = Gone->GetComponentHint();
    delete Gone;
    Hint(Decorated);
    EXPECT_FALSE(Panel->CaptionInfo()->HTMLEnabled());
    EXPECT_EQ(Panel->Caption(), QStringLiteral("<i>pryč</i>"));
    // Digits that are no number name nothing either; the text after them is shown.
    Hint(QString(QChar(u'\x01')) + QStringLiteral("ZZZZZZZZZZZZZZZZtext"));
    EXPECT_EQ(Panel->Caption(), QStringLiteral("text"));
}

TEST_F(HintPanelTest, AnEightCharacterHintStartingWithTheMarkIsShownUnchanged)
{
    // The mark and seven characters make eight, too short to be read as a prefix, so the mark
    // itself stays in the caption and the history.
    const QString Short = QString(QChar(u'\x01')) + QStringLiteral("ABCDEFG");
    ASSERT_EQ(Short.size(), 8);
    Hint(Short);
    EXPECT_EQ(Panel->Caption(), Short);
    EXPECT_EQ(Panel->GetLastHints(0), Short);
}

TEST_F(HintPanelTest, TheHistoryIgnoresIndexesOutsideItsTen)
{
    Hint(QStringLiteral("A"));
    EXPECT_TRUE(Panel->GetLastHints(10).isEmpty());
    EXPECT_TRUE(Panel->GetLastHints(-1).isEmpty());
    const QStringList Before = History();
    Panel->SetLastHints(-1, QStringLiteral("x"));
    Panel->SetLastHints(10, QStringLiteral("x"));
    EXPECT_EQ(History(), Before);
    // Slot 9 is the last valid index, written here directly without a hint passing through.
    Panel->SetLastHints(9, QStringLiteral("x"));
    EXPECT_EQ(Panel->GetLastHints(9), QStringLiteral("x"));
}

TEST_F(HintPanelTest, WithOnHintTheHandlerDecidesAndNothingShows)
{
    std::vector<TObject *> Senders;
    Panel->OnHint = [&](TObject *Sender) { Senders.push_back(Sender); };
    Hint(QStringLiteral("A"));
    // The assert stops the test before Senders[0] would be read from an empty vector.
    ASSERT_EQ(Senders.size(), 1u);
    EXPECT_EQ(Senders[0], Panel);
    EXPECT_TRUE(Panel->Caption().isEmpty());
    EXPECT_EQ(History(), QStringList(10, QString()));
}

TEST_F(HintPanelTest, OnlyTheHintActionIsCarriedOutAndTheApplicationsOwnHandlerComesFirst)
{
    TBasicAction Other;
    EXPECT_FALSE(Panel->ExecuteAction(&Other));
    int AppCalls = 0;
    // While this handler is set the hint stops at the application: it is stored there, but the
    // panel's caption stays empty.
    GuiApplication()->OnHint = [&](TObject *) { ++AppCalls; };
    Hint(QStringLiteral("A"));
    EXPECT_EQ(AppCalls, 1);
    EXPECT_EQ(GuiApplication()->Hint(), QStringLiteral("A"));
    EXPECT_TRUE(Panel->Caption().isEmpty());
    // The same hint again is no change.
    Hint(QStringLiteral("A"));
    EXPECT_EQ(AppCalls, 1);
}

} // namespace
