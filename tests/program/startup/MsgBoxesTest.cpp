// The shell's message boxes: default captions translated, given captions shown as they are,
// the variants' buttons, markup detection, the quit question's extra button and the connection
// error box, answered through the dialog responder.
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/ZephroHostDouble.h"

#include "package/visual/VisualTestCore.h"

#include "package/visual/ZpCore.h"
#include "program/startup/MsgBoxes.h"
#include "platform/PrintQt.h"

#include "platform/Application.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

namespace {

class MsgBoxesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VisualTest::PinFontAndFreshCore();
        Host.Dictionary = {{QStringLiteral("Informace"), QStringLiteral("Information")},
                           {QStringLiteral("Varování!"), QStringLiteral("Warning!")},
                           {QStringLiteral("Chyba!"), QStringLiteral("Error!")},
                           {QStringLiteral("Otázka"), QStringLiteral("Question")},
                           {QStringLiteral("Vlastní titulek"), QStringLiteral("Own caption")}};
    }
    TZephroHostDouble Host;
    TMsgBoxResponder Boxes;
};

using TVariant = std::function<int(const QString &Caption)>;

TEST_F(MsgBoxesTest, VariantsTranslateTheirDefaultCaptionAndShowAGivenOneUnchanged)
{
    const struct
    {
        const char *Name;
        TVariant Show;
        QString DefaultCaption;
        TMsgDlgType Type;
    } Rows[] = {
        {"MsgInformation", [](const QString &C) { return MsgInformation(QStringLiteral("t"), C); }, "Information",
         mtInformation},
        {"MsgWarning", [](const QString &C) { return MsgWarning(QStringLiteral("t"), C); }, "Warning!", mtWarning},
        {"MsgError", [](const QString &C) { return MsgError(QStringLiteral("t"), C); }, "Error!", mtError},
        {"MsgErrorAutoClose", [](const QString &C) { return MsgErrorAutoClose(QStringLiteral("t"), C); }, "Error!",
         mtError},
        {"MsgConfirmation",
         [](const QString &C) {
             return MsgConfirmation(QStringLiteral("t"), C, {mbYes, mbNo}, mtConfirmation, mbYes, mbNo);
         },
         "Question", mtConfirmation},
    };
    for (const auto &R : Rows) {
        SCOPED_TRACE(R.Name);
        Boxes.Boxes.clear();
        R.Show(QString());
        R.Show(QStringLiteral("Vlastní titulek"));
        ASSERT_EQ(Boxes.Boxes.size(), 2u);
        EXPECT_EQ(Boxes.Boxes[0].Caption, R.DefaultCaption);
        EXPECT_EQ(Boxes.Boxes[1].Caption, QStringLiteral("Vlastní titulek")) << "a given caption is not translated";
        EXPECT_EQ(Boxes.Boxes[0].Type, R.Type);
        EXPECT_FALSE(Boxes.Boxes[0].AutoClose);
        EXPECT_FALSE(Boxes.Boxes[0].OpenLinks);
        EXPECT_FALSE(Boxes.Boxes[0].HTML);
    }
    // The default caption's request went to the shell's dictionary.
    const auto Requests = Host.Of(WM_ZP_TRANSLATE_TEXT);
    ASSERT_FALSE(Requests.empty());
    EXPECT_EQ(Requests.front().Modul, trmZephro);
}

TEST_F(MsgBoxesTest, ArgumentsPassThroughAndTheStyleDecidesTheIcon)
{
    Boxes.Queue = {mrRetry};
    const int R = MsgError(QStringLiteral("a <b>b</b>"), QString(), {mbRetry, mbCancel}, mtInformation, mbRetry, mbCancel);
    EXPECT_EQ(R, mrRetry);
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    const auto &B = Boxes.Boxes[0];
    EXPECT_EQ(B.Type, mtInformation);
    EXPECT_EQ(B.Buttons, (TMsgDlgButtons{mbRetry, mbCancel}));
    EXPECT_EQ(B.Default, mbRetry);
    EXPECT_EQ(B.Escape, mbCancel);
    EXPECT_TRUE(B.HTML);
    EXPECT_EQ(B.ButtonCaptions[mbRetry], QStringLiteral("Znovu"));
    EXPECT_EQ(B.ButtonCaptions[mbCancel], QStringLiteral("Zrušit"));

    // MsgErrorAutoClose gives the very dialog MsgError gives.
    Boxes.Boxes.clear();
    MsgError(QStringLiteral("x"), QString(), {mbOK, mbCancel}, mtWarning, mbCancel, mbOK);
    MsgErrorAutoClose(QStringLiteral("x"), QString(), {mbOK, mbCancel}, mtWarning, mbCancel, mbOK);
    ASSERT_EQ(Boxes.Boxes.size(), 2u);
    const auto &E = Boxes.Boxes[0], &A = Boxes.Boxes[1];
    EXPECT_EQ(std::tie(E.Caption, E.Text, E.Type, E.Default, E.Escape, E.HTML, E.AutoClose, E.OpenLinks, E.ButtonCaptions),
              std::tie(A.Caption, A.Text, A.Type, A.Default, A.Escape, A.HTML, A.AutoClose, A.OpenLinks, A.ButtonCaptions));
    EXPECT_EQ(E.Buttons, A.Buttons);

    // The base adds no caption of its own (the box then carries the application's title, not the
    // program file's name) and passes its own flags.
    Boxes.Boxes.clear();
    MsgBox(QStringLiteral("y"), QString(), {mbOK}, mtCustom, mbOK, mbOK, true, true);
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Caption, Application->Title());
    EXPECT_EQ(Boxes.Boxes[0].Type, mtCustom);
    EXPECT_TRUE(Boxes.Boxes[0].AutoClose);
    EXPECT_TRUE(Boxes.Boxes[0].OpenLinks);
}

TEST_F(MsgBoxesTest, YesEverIgnoresItsCaptionAndItsExtraButtonGives14)
{
    Boxes.Queue = {TMsgBoxResponder::ResultOf(mbYesToAll)};
    const int R = MsgConfirmationYesEver(QStringLiteral("Konec?"), QStringLiteral("Vlastní titulek"));
    EXPECT_EQ(R, 14);
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    const auto &B = Boxes.Boxes[0];
    EXPECT_EQ(B.Caption, QStringLiteral("Question"));
    EXPECT_EQ(B.Buttons, (TMsgDlgButtons{mbYes, mbNo, mbYesToAll}));
    EXPECT_EQ(B.ButtonCaptions[9], QStringLiteral("Ano, příště se neptat"));
    EXPECT_EQ(B.ButtonCaptions[mbYes], QStringLiteral("Ano"));
    EXPECT_EQ(B.ButtonCaptions[mbNo], QStringLiteral("Ne"));

    // The extra caption is translated like the rest of the shell's texts.
    Host.Dictionary.insert(QStringLiteral("Ano, příště se neptat"), QStringLiteral("Yes, do not ask again"));
    MsgConfirmationYesEver(QStringLiteral("Konec?"));
    EXPECT_EQ(Boxes.Boxes.back().ButtonCaptions[9], QStringLiteral("Yes, do not ask again"));
}

TEST_F(MsgBoxesTest, DisconnectWrapsTheTextAndIsTrueUnlessOk)
{
    Host.Dictionary.clear();
    const struct
    {
        int Answer;
        bool Expected;
    } Rows[] = {{mrOk, false}, {mrCancel, true}, {mrYes, true}, {mrRetry, true}};
    for (const auto &R : Rows) {
        Boxes.Queue = {R.Answer};
        EXPECT_EQ(MsgDisconnect(QStringLiteral("x")), R.Expected) << R.Answer;
    }
    ASSERT_EQ(Boxes.Boxes.size(), 4u);
    const auto &B = Boxes.Boxes[0];
    EXPECT_EQ(B.Text, QStringLiteral("Došlo k chybě připojení k aplikačnímu serveru!<br>(x)"));
    EXPECT_EQ(B.Caption, QStringLiteral("Chyba!"));
    EXPECT_EQ(B.Type, mtError);
    EXPECT_TRUE(B.AutoClose);
    EXPECT_FALSE(B.OpenLinks);
    EXPECT_TRUE(B.HTML);
}

TEST_F(MsgBoxesTest, LinksOpenOnlyWhenAskedAndOnlyThroughTheCore)
{
    std::vector<QString> Opened;
    GetZpCore()->OnExecuteAnchor = [&](TObject *, const QString &URL) { Opened.push_back(URL); };
    bool Inert = false;
    Boxes.Default = [&](const TMsgBoxResponder::TBox &) {
        const TZpAnchorClickEvent &Click = TZpMsgDlg::Answering()->XText()->OnAnchorClick();
        if (Click)
            Click(nullptr, QStringLiteral("https://wiki.orko.example/zephro"));
        else
            Inert = true;
        return int(mrOk);
    };
    const QString Text = QStringLiteral("Viz <a href=\"https://wiki.orko.example/zephro\">nápověda</a>.");
    MsgBox(Text, QString(), {mbOK}, mtInformation, mbOK, mbCancel, false, true);
    EXPECT_EQ(Opened, std::vector<QString>{QStringLiteral("https://wiki.orko.example/zephro")});
    MsgError(Text);
    EXPECT_TRUE(Inert) << "the variants leave links closed";
    EXPECT_EQ(Opened.size(), 1u);
    GetZpCore()->OnExecuteAnchor = nullptr;
}

TEST(MsgBoxesHTMLText, TheFirstLessThanMustComeBeforeTheFirstGreaterThan)
{
    const struct
    {
        const char *Text;
        bool Expected;
    } Rows[] = {
        {"a<b>c", true}, {"a>b<c", false}, {"abc", false}, {"", false},     {"a<b", false},
        {"a>b", false},  {"<>", true},     {"x < y > z", true}, {"a>b<c>", false},
    };
    for (const auto &R : Rows)
        EXPECT_EQ(HTMLText(QString::fromUtf8(R.Text)), R.Expected) << R.Text;
}

} // namespace
