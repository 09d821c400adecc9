// The message dialog: its button table and captions, the layout of the buttons and the text, the
// icons by message type, Enter and Escape, links only through the core, and the parts freed
// after every run.
#include "DialogPartsTestSupport.h"
#include "VisualTestCore.h"

#include "package/visual/ZpCore.h"
#include "package/visual/ZpMsgDlg.h"
#include "platform/Application.h"
#include "platform/Forms.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <vector>

using namespace DialogPartsTest;

namespace {

// Runs the message dialog for real and inspects it from inside its own modal loop. The usual test
// sets up a TZpMsgDlg, passes Run a callback that reads or drives the built controls, and checks
// the modal result once Execute has returned. The controls exist only during the run, so whatever
// is wanted afterwards is copied out in the callback. Process-wide settings, such as the screen
// overrides, the registered parts, the anchor handler, the dialog responder and the application
// title, are put back by the test that changes them.
class ZpMsgDlgTest : public ::testing::Test
{
protected:
    void SetUp() override { VisualTest::PinFontAndFreshCore(); }

    // Runs Execute; While runs inside the modal loop with the dialog shown, then the dialog is
    // closed with Close unless While has ended it.
    int Run(TZpMsgDlg &Dlg, const std::function<void(TZpMsgDlg &)> &While, TModalResult Close = mrNone)
    {
        // Queued before Execute blocks, the zero timer fires once the modal loop handles events,
        // when the controls are already built. Capturing by reference holds because Run stays in
        // Execute until the dialog ends.
        QTimer::singleShot(0, [&] {
            ASSERT_NE(Dlg.XDialog(), nullptr);
            While(Dlg);
            // With mrNone the callback must end the dialog itself, by Enter or Escape, or Execute
            // would not return. A failed ASSERT inside While leaves only While, so the dialog is
            // still closed here. The result is set directly, so no button with that result has to
            // be visible.
            if (Close != mrNone)
                Dlg.XDialog()->SetModalResult(Close);
        });
        return Dlg.Execute();
    }

    struct Shown
    {
        QString Caption;
        int Left, Top, Width, ImageIndex;
        bool Default, Cancel;
    };
    // Hidden rows are skipped, so an index into the answer is a position on screen while XButton
    // takes a table row: with OK and Cancel shown, entry 0 is row 1 and entry 1 is row 9.
    static std::vector<Shown> VisibleButtons(TZpMsgDlg &Dlg)
    {
        std::vector<Shown> Out;
        for (int I = 0; I < 10; ++I) {
            IZpDlgButton *B = Dlg.XButton(I);
            if (B->Control()->Visible())
                Out.push_back({B->Caption(), B->Control()->Left(), B->Control()->Top(), B->Control()->Width(),
                               B->ImageIndex(), B->Default(), B->Cancel()});
        }
        return Out;
    }

    // As a fixture member it is constructed before SetUp and destroyed after the test body, so the
    // parts are there for the whole test.
    DialogPartsScope Parts;
};

TEST_F(ZpMsgDlgTest, ButtonTableGivesCaptionsResultsAndImagesInRowOrder)
{
    // The three arrays run parallel to cButtonsDefinition: one row index picks the caption, image,
    // result and kind, so a row added or moved in the table has to move in all of them.
    const char16_t *Captions[] = {u"Ano", u"Ok", u"Ne", u"Znovu", u"Ignorovat", u"Vše", u"Ne všem", u"Ano všem",
                                  u"Zpět", u"Zrušit"};
    const int Images[] = {96, 96, 95, 357, 358, 178, 179, 178, 39, 95};
    const TModalResult Results[] = {mrYes, mrOk, mrNo, mrRetry, mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrAbort,
                                    mrCancel};
    // Five rows at a time: ten buttons would make the dialog wider than the test screen.
    for (int First : {0, 5}) {
        TZpMsgDlg Dlg;
        TMsgDlgButtons Half;
        for (int I = First; I < First + 5; ++I)
            Half.Include(cButtonsDefinition[std::size_t(I)].Kind);
        Dlg.SetMsgButtons(Half);
        Dlg.SetMsgText(QStringLiteral("Tlačítka"));
        Run(Dlg, [&](TZpMsgDlg &D) {
            const auto Buttons = VisibleButtons(D);
            ASSERT_EQ(Buttons.size(), 5u);
            for (int K = 0; K < 5; ++K) {
                const int I = First + K;
                EXPECT_EQ(Buttons[std::size_t(K)].Caption, QString::fromUtf16(Captions[I])) << I;
                EXPECT_EQ(Buttons[std::size_t(K)].ImageIndex, Images[I]) << I;
                EXPECT_EQ(D.XButton(I)->ModalResult(), Results[I]) << I;
                if (K > 0) {
                    EXPECT_EQ(Buttons[std::size_t(K)].Left, Buttons[std::size_t(K - 1)].Left + 90 + 20) << I;
                }
            }
            // The buttons outgrow the text: the dialog is exactly as wide as the row with its gaps.
            EXPECT_EQ(D.XDialog()->ClientWidth(), 5 * 90 + 6 * 20);
            // The left edges are 20, 130, 240, 350 and 460, so the last button ends at 550 and the
            // sixth gap of 20 fills the width of 570.
            EXPECT_EQ(Buttons[0].Left, 20);
        }, mrAbort);
    }
}

TEST_F(ZpMsgDlgTest, DefaultsShowOneAnoButtonThatIsDefaultAndCancelAndEnterGivesYes)
{
    TZpMsgDlg Dlg;
    Dlg.SetMsgText(QStringLiteral("Hotovo."));
    // Starts at a value no message type gives (mtCustom already uses -1), so a callback that never
    // ran cannot pass for a result.
    int Image = -2;
    bool ImageVisible = false;
    TWinControl *Active = nullptr;
    const int Result = Run(Dlg, [&](TZpMsgDlg &D) {
        const auto Buttons = VisibleButtons(D);
        ASSERT_EQ(Buttons.size(), 1u);
        EXPECT_EQ(Buttons[0].Caption, QStringLiteral("Ano"));
        EXPECT_TRUE(Buttons[0].Default);
        EXPECT_TRUE(Buttons[0].Cancel);
        Image = D.XImage()->ImageIndex();
        ImageVisible = D.XImage()->Control()->Visible();
        Active = D.XDialog()->ActiveControl();
        EXPECT_EQ(Active, D.XButton(0)->Control());
        // Run was given no Close value, so this key alone ends the loop, and mrYes shows that the
        // default button answered it.
        D.XDialog()->Perform(CM_DIALOGKEY, VK_RETURN, 0);
    });
    EXPECT_EQ(Result, mrYes);
    EXPECT_EQ(Image, 365);
    EXPECT_TRUE(ImageVisible);
    EXPECT_EQ(Dlg.XDialog(), nullptr) << "the dialog is freed after the run";
    EXPECT_EQ(Dlg.XText(), nullptr);
    EXPECT_EQ(Dlg.XButton(0), nullptr);
}

TEST_F(ZpMsgDlgTest, OkAndCancelAreCentredInTableOrderTwentyPixelsApart)
{
    struct Case
    {
        int DPI;
        // Both sizes scale with the DPI: 144 / 96 = 1.5 turns 20 into 30 and 90 into 135.
        int Gap, ButtonWidth;
    } Cases[] = {{96, 20, 90}, {144, 30, 135}};
    for (const auto &C : Cases) {
        Screen->OverridePixelsPerInch(C.DPI);
        TZpMsgDlg Dlg;
        Dlg.SetMsgText(QStringLiteral("Uložit změny před zavřením záznamu studenta?"));
        // Cancel is named first on purpose: a set keeps no order, so the table rows decide and OK
        // still comes out on the left.
        Dlg.SetMsgButtons(TMsgDlgButtons{mbCancel, mbOK});
        Dlg.SetMsgDefBut(mbOK);
        Dlg.SetMsgEscBut(mbCancel);
        Run(Dlg, [&](TZpMsgDlg &D) {
            const auto Buttons = VisibleButtons(D);
            ASSERT_EQ(Buttons.size(), 2u);
            EXPECT_EQ(Buttons[0].Caption, QStringLiteral("Ok"));
            EXPECT_EQ(Buttons[1].Caption, QStringLiteral("Zrušit"));
            EXPECT_TRUE(Buttons[0].Default);
            EXPECT_TRUE(Buttons[1].Cancel);
            EXPECT_EQ(Buttons[0].Width, C.ButtonWidth);
            EXPECT_EQ(Buttons[1].Left, Buttons[0].Left + Buttons[0].Width + C.Gap) << C.DPI;
            const int Right = D.XDialog()->ClientWidth() - (Buttons[1].Left + Buttons[1].Width);
            // An odd remainder cannot be split evenly between the two sides, hence the tolerance
            // of one pixel.
            EXPECT_LE(std::abs(Right - Buttons[0].Left), 1) << "centred at " << C.DPI;
            // The text is one line: its area is 50 px high and the buttons sit below it.
            const int H = std::max(D.XText()->Control()->Height(), D.XDialog()->GetDPIpix(50));
            // At 96 DPI with H = 50 the buttons start at 80 and the client height is 15 + 50 + 50
            // = 115.
            EXPECT_EQ(Buttons[0].Top, H + D.XDialog()->GetDPIpix(30));
            EXPECT_EQ(D.XDialog()->ClientHeight(), D.XDialog()->GetDPIpix(15) + D.XDialog()->GetDPIpix(50) + H);
        }, mrCancel);
    }
    // Screen outlives the test, so the override must not reach later ones.
    Screen->OverridePixelsPerInch(0);
}

// The fixed 90 px holds for the captions of up to ten characters; from eleven on the width is the
// length times 7, even when that is narrower: 11 characters give 77, 13 give 91.
TEST_F(ZpMsgDlgTest, LongCaptionsWidenTheirButtonSevenPixelsPerCharacter)
{
    struct Case
    {
        QString Caption;
        int Width;
    } Cases[] = {{QStringLiteral("Ano"), 90},
                 {QStringLiteral("Deset znak"), 90},
                 {QStringLiteral("Jedenáct zn"), 77},
                 {QStringLiteral("Třináct znaků"), 91}};
    for (const auto &C : Cases) {
        TZpMsgDlg Dlg;
        // Row 0 is the Ano button, the one shown when no buttons are chosen.
        Dlg.Strings()->SetFTxt(0, C.Caption);
        Run(Dlg, [&](TZpMsgDlg &D) { EXPECT_EQ(D.XButton(0)->Control()->Width(), C.Width) << C.Caption.toStdString(); },
            mrYes);
    }
}

// The result is mrCancel even where the Escape button is Yes or No, and also where the chosen
// button, mbCancel, is not among those shown. A caller that offers Yes and No must therefore
// handle mrCancel as well as mrNo.
TEST_F(ZpMsgDlgTest, EscapeGivesCancelWhateverTheButtons)
{
    struct Case
    {
        TMsgDlgButtons Buttons;
        TMsgDlgBtn Esc;
    } Cases[] = {{TMsgDlgButtons{mbYes}, mbYes}, {TMsgDlgButtons{mbYes, mbNo}, mbNo}, {TMsgDlgButtons{mbOK}, mbCancel}};
    for (const auto &C : Cases) {
        TZpMsgDlg Dlg;
        Dlg.SetMsgButtons(C.Buttons);
        Dlg.SetMsgEscBut(C.Esc);
        EXPECT_EQ(Run(Dlg, [](TZpMsgDlg &D) { D.XDialog()->Perform(CM_DIALOGKEY, VK_ESCAPE, 0); }), mrCancel);
        // The key-press path (a key the focused control did not want) ends the same way.
        EXPECT_EQ(Run(Dlg, [](TZpMsgDlg &D) {
                      // 27 is the Escape character. The handler has to set the modal result
                      // itself, because this run too has no Close value.
                      QChar Key(27);
                      D.XDialog()->OnKeyPress(D.XDialog(), Key);
                  }),
                  mrCancel);
    }
}

TEST_F(ZpMsgDlgTest, IconsByMessageTypeAndNoActiveButtonForAHiddenDefault)
{
    struct Case
    {
        TMsgDlgType Type;
        int Image;
        bool Visible;
    } Cases[] = {{mtWarning, 60, true}, {mtError, 3, true}, {mtInformation, 365, true}, {mtConfirmation, 129, true},
                 {mtCustom, -1, false}};
    for (const auto &C : Cases) {
        TZpMsgDlg Dlg;
        Dlg.SetMsgType(C.Type);
        Dlg.SetMsgButtons(TMsgDlgButtons{mbOK});
        // No is not among the buttons shown, so there is nothing to focus and ActiveControl has to
        // stay null instead of falling back to OK.
        Dlg.SetMsgDefBut(mbNo);
        Run(Dlg, [&](TZpMsgDlg &D) {
            EXPECT_EQ(D.XImage()->ImageIndex(), C.Image);
            EXPECT_EQ(D.XImage()->Control()->Visible(), C.Visible);
            EXPECT_EQ(D.XDialog()->ActiveControl(), nullptr);
        }, mrOk);
    }
}

TEST_F(ZpMsgDlgTest, AMessageWiderThanTheScreenWrapsAtEightyPerCent)
{
    // Both rectangles are 800 wide, so the limit is 640 whichever of them is measured.
    Screen->OverrideMonitors({{TRect(0, 0, 800, 600), TRect(0, 0, 800, 560), 96}});
    TZpMsgDlg Dlg;
    QString Long;
    for (int I = 0; I < 40; ++I)
        Long += QStringLiteral("slovo ");
    Dlg.SetMsgText(Long);
    Run(Dlg, [&](TZpMsgDlg &D) {
        EXPECT_EQ(D.XDialog()->ClientWidth(), 640 - 20);
        // 620 - 88 - 20 leaves 512 px for a text of 240 characters, which forces the wrapping
        // checked below.
        EXPECT_EQ(D.XText()->Control()->Width(), 620 - 88 - 20);
        EXPECT_TRUE(D.XText()->WordWrap());
        EXPECT_GT(D.XText()->Control()->Height(), 30) << "the wrapped text takes several lines";
    }, mrYes);
    Screen->OverrideMonitors({});
}

TEST_F(ZpMsgDlgTest, TextyDefaultsStorageAssignAndOutOfRange)
{
    TTexty T;
    // The valid rows are 0 to 9; an index on either side gives the placeholder instead of failing.
    EXPECT_EQ(T.GetText(10), QStringLiteral("????"));
    EXPECT_EQ(T.GetText(-1), QStringLiteral("????"));
    EXPECT_EQ(T.GetText(9), QStringLiteral("Zrušit"));
    int Changes = 0;
    TObject *Sender = nullptr;
    T.OnChange = [&](TObject *S) {
        ++Changes;
        Sender = S;
    };
    T.SetFTxt(3, QStringLiteral("Znovu"));
    EXPECT_EQ(Changes, 0) << "an unchanged text fires nothing";
    EXPECT_FALSE(T.IsTextStored(3));
    T.SetFTxt(3, QStringLiteral("Opakovat"));
    EXPECT_EQ(Changes, 1);
    EXPECT_TRUE(T.IsTextStored(3));
    TTexty Other;
    Other.SetFTxt(0, QStringLiteral("Jo"));
    // Assign replaces every row and does not merge: row 3 falls back to "Znovu" because Other
    // never changed it. Two rows differ, yet OnChange fires once for the whole copy.
    T.Assign(Other);
    EXPECT_EQ(Changes, 2);
    EXPECT_EQ(Sender, &Other) << "the destination's OnChange gets the source";
    EXPECT_EQ(T.GetText(0), QStringLiteral("Jo"));
    EXPECT_EQ(T.GetText(3), QStringLiteral("Znovu"));
}

TEST_F(ZpMsgDlgTest, LinksGoOnlyThroughTheCoreAndOnlyWithAnchorExtApp)
{
    std::vector<QString> Opened;
    // The handler sits on the shared core and refers to a local vector, so it has to be cleared
    // before the test returns.
    GetZpCore()->OnExecuteAnchor = [&](TObject *, const QString &URL) { Opened.push_back(URL); };
    TZpMsgDlg Dlg;
    Dlg.SetHTMLEnabled(true);
    Dlg.SetMsgText(QStringLiteral("Viz <a href=\"https://is.example.cz/napoveda\">nápověda</a>."));
    Run(Dlg, [&](TZpMsgDlg &D) {
        EXPECT_TRUE(D.XText()->HTMLEnabled());
        EXPECT_FALSE(bool(D.XText()->OnAnchorClick())) << "links are inert without AnchorExtApp";
        // Switched while the dialog is up: the setter must reach the text control already built,
        // not just the next run.
        D.SetAnchorExtApp(true);
        ASSERT_TRUE(bool(D.XText()->OnAnchorClick()));
        D.XText()->OnAnchorClick()(nullptr, QStringLiteral("https://is.example.cz/napoveda"));
        D.SetAnchorExtApp(false);
        EXPECT_FALSE(bool(D.XText()->OnAnchorClick()));
    }, mrYes);
    EXPECT_EQ(Opened, std::vector<QString>{QStringLiteral("https://is.example.cz/napoveda")});
    GetZpCore()->OnExecuteAnchor = nullptr;
}

TEST_F(ZpMsgDlgTest, WithoutRegisteredPartsExecuteFailsCleanly)
{
    ZpRegisterDialogParts(nullptr);
    TZpMsgDlg Dlg;
    // The missing parts are reported by an exception, and the null XDialog afterwards shows that
    // no half-built dialog stays behind.
    EXPECT_THROW(Dlg.Execute(), EZpDialogParts);
    EXPECT_EQ(Dlg.XDialog(), nullptr);
    ZpRegisterDialogParts(&Parts.Parts);
}

TEST_F(ZpMsgDlgTest, TheDialogResponderAnswersTheBuiltDialogInsteadOfTheUser)
{
    TZpMsgDlg Dlg;
    Dlg.SetMsgText(QStringLiteral("Uložit?"));
    Dlg.SetMsgButtons(TMsgDlgButtons{mbYes, mbNo});
    Dlg.SetMsgDefBut(mbYes);
    Dlg.SetMsgEscBut(mbNo);
    QString Kind, Text, NoCaption;
    // Starts as true so that the final check passes only if the responder ran and found the dialog
    // hidden.
    bool Shown = true;
    SetDialogResponder([&](const QString &K, const QString &T, QString &) {
        Kind = K;
        Text = T;
        // Answering gives the dialog only while the responder is being asked; after Execute it is
        // null again.
        TZpMsgDlg *D = TZpMsgDlg::Answering();
        EXPECT_EQ(D, &Dlg);
        if (D) {
            Shown = D->XDialog()->Visible();
            NoCaption = D->XButton(2)->Caption();
            EXPECT_TRUE(D->XButton(2)->Control()->Visible());
            EXPECT_TRUE(D->XButton(2)->Cancel());
        }
        return int(mrNo);
    });
    // Called directly and not through Run, since the responder's return value becomes the result
    // and nothing has to be closed.
    const int Result = Dlg.Execute();
    SetDialogResponder(nullptr);
    EXPECT_EQ(Result, mrNo);
    EXPECT_EQ(Kind, QStringLiteral("dialog"));
    EXPECT_EQ(Text, QStringLiteral("Uložit?"));
    EXPECT_EQ(NoCaption, QStringLiteral("Ne"));
    EXPECT_FALSE(Shown) << "an answered dialog is never shown";
    EXPECT_EQ(TZpMsgDlg::Answering(), nullptr);
    EXPECT_EQ(Dlg.XDialog(), nullptr) << "the dialog is freed after the answer";
}

} // namespace

// A box given no caption is captioned with the application's title (never named after the program
// file by the window system); a caption given is kept.
TEST_F(ZpMsgDlgTest, ABoxWithoutACaptionCarriesTheApplicationsTitle)
{
    const QString Before = Application->Title();
    Application->SetTitle(QStringLiteral("Zephro - Informační centrum"));
    struct
    {
        const char *Given;
        const char *Shown;
    } const Cases[] = {{"", "Zephro - Informační centrum"}, {"Nová osoba", "Nová osoba"}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Given);
        TZpMsgDlg Dlg;
        Dlg.SetMsgText(QStringLiteral("Hotovo."));
        Dlg.SetMsgCaption(QString::fromUtf8(C.Given));
        // Copied out during the run, because the dialog is gone by the time they are compared. The
        // caption property and the Qt window title are read separately, as only the second is what
        // the window system is given.
        QString Caption, WindowTitle;
        Run(
            Dlg,
            [&](TZpMsgDlg &D) {
                Caption = D.XDialog()->Caption();
                WindowTitle = D.XDialog()->windowTitle();
            },
            mrOk);
        EXPECT_EQ(Caption, QString::fromUtf8(C.Shown));
        EXPECT_EQ(WindowTitle, QString::fromUtf8(C.Shown));
    }
    Application->SetTitle(Before);
}
