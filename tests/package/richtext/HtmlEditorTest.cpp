// The HTML editor control: purified text in and out, the view's own markup writer, the counter,
// the layout modes, the formatting buttons on the memo and on the view, links, keys, clipboard and
// the state colours.
#include "package/controls/ControlsTestSupport.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpMemo.h"
#include "package/richtext/HtmlEditorMarkup.h"
#include "package/richtext/HtmlEditorView.h"
#include "package/richtext/ZpHtmlEditor.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpSplitter.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace ControlsTest;

namespace {

// Answers the link dialog: records what it was asked and returns the queued answer (values one a
// line), or Cancel when the answer is empty.
class TLinkResponder
{
public:
    // Value is recorded before it is overwritten, so Asked holds what the dialog was prefilled
    // with. On Cancel Value stays as it came. Only a wholly empty Answer cancels: "\nnové" is an
    // OK with an empty target and a text.
    TLinkResponder()
    {
        SetDialogResponder([this](const QString &Kind, const QString &Text, QString &Value) {
            Asked.push_back(Kind + QLatin1Char('|') + Text + QLatin1Char('|') + Value);
            if (Answer.isEmpty())
                return int(mrCancel);
            Value = Answer;
            return int(mrOk);
        });
    }
    // The installed lambda holds this object's address, so it must be removed before the object
    // goes.
    ~TLinkResponder() { SetDialogResponder(nullptr); }
    QString Answer;
    std::vector<QString> Asked;
};

class HtmlEditorTest : public BaseTest::TFormTest
{
protected:
    void SetUp() override
    {
        BaseTest::TFormTest::SetUp();
        Form->SetBounds(0, 0, 700, 300);
        // The form is passed as owner and parent, and the tests never delete E.
        E = new TZpHtmlEditor(Form.get());
        E->SetParent(Form.get());
        E->SetBounds(10, 10, 600, 200);
        // Counts change notifications. Tests that expect a number after a press either start from
        // the fresh 0 or reset it just before.
        E->OnChange = [this](TObject *) { ++Changes; };
    }
    THtmlEditor *View() const { return E->View(); }
    QString Memo() const { return E->Memo()->Text(); }
    void Press(TZpHtmlEditorButton B) { E->Button(B)->Press(); }
    // Buttons act on the memo: it had the focus last.
    void ToMemo()
    {
        E->SetDisplayStatus(dsSource);
        E->SetFocus();
        // ASSERT_TRUE returns from the function it stands in, so it needs a helper that returns
        // void.
        ASSERT_TRUE(E->MemoFocused());
    }

    TZpHtmlEditor *E = nullptr;
    int Changes = 0;
};

TEST(HtmlEditorMarkup, WriterKeepsTheEditorsMarkup)
{
    // The style gives the two strong classes different colours, as the cases with class="xneg" and
    // class="xpos" need. A strong without a class gets none and is written back as a plain <b>.
    const QString Head = QStringLiteral("<html><head><style>strong.xneg { color: red; } strong.xpos { color: green; }</style>"
                                        "</head><body>");
    struct
    {
        const char *In;
        // Set where the writer normalises: strong without a class becomes b, and em becomes i,
        // since the document keeps the look and not the tag that gave it.
        const char *Out; // nullptr: as In
    } const Cases[] = {
        {"<p><b>a</b><i>b</i><u>c</u><sub>1</sub><sup>2</sup></p><ul><li>e</li></ul><ol><li>f</li></ol>"
         "<p><a href=\"https://x.cz\">g</a>h<br>i</p>",
            nullptr},
        {"<p><b>a<i>b</i></b></p>", nullptr},
        {"<strong class=\"xneg\">n</strong><strong class=\"xpos\">p</strong><strong>s</strong>",
            "<strong class=\"xneg\">n</strong><strong class=\"xpos\">p</strong><b>s</b>"},
        {"a &lt; b &amp; &quot;c&quot;&nbsp;d", nullptr},
        {"x<b>y</b><br>z", nullptr},
        {"<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>", nullptr},
        {"<s>s</s><em>e</em>", "<s>s</s><i>e</i>"},
        {"<a href=\"https://x.cz/?a=1&amp;b=&quot;2&quot;\">q</a>", nullptr},
        {"", ""},
    };
    for (const auto &C : Cases) {
        QTextDocument D;
        D.setHtml(Head + QString::fromUtf8(C.In) + QStringLiteral("</body></html>"));
        // The writer returns the body only; the head and style added for reading must not appear.
        // The input is printed to identify a failing case.
        EXPECT_EQ(HtmlEditorBodyMarkup(D), QString::fromUtf8(C.Out ? C.Out : C.In)) << C.In;
    }
    // The ampersand is encoded once: the entities made for the quotes and the angle bracket are
    // not encoded again.
    EXPECT_EQ(HtmlEncodeAttr(QStringLiteral("a\"'<&")), QStringLiteral("a&quot;&#39;&lt;&amp;"));
}

TEST_F(HtmlEditorTest, TextIsPurifiedAndTheViewAlways)
{
    E->SetText(QStringLiteral("<script>x</script><b>a</b>"));
    EXPECT_EQ(E->Text(), QStringLiteral("<b>a</b>"));
    EXPECT_EQ(Memo(), QStringLiteral("<b>a</b>"));
    EXPECT_EQ(View()->BodyMarkup(), QStringLiteral("<b>a</b>"));

    // The switch governs the value and the memo only. The view is still fed purified markup, so
    // the script reaches Text and Memo but not the view's source.
    E->SetPurifyEnabled(false);
    E->SetText(QStringLiteral("<script>x</script><b>a</b>"));
    EXPECT_EQ(E->Text(), QStringLiteral("<script>x</script><b>a</b>"));
    EXPECT_EQ(Memo(), QStringLiteral("<script>x</script><b>a</b>"));
    EXPECT_FALSE(View()->DocumentSource().contains(QLatin1String("script")));
    EXPECT_EQ(View()->PlainText(), QStringLiteral("a"));
    // A value set from code is no change by the user.
    EXPECT_EQ(Changes, 0);
}

// A document replaced in the view shows what a view given only that document shows: the scroll
// bar stays while a tall document replaces a tall one, goes when a short one does and comes when
// a tall one replaces a short one; with icon pictures and without.
TEST_F(HtmlEditorTest, AReplacedDocumentShowsWhatAFreshViewShows)
{
    // Diagonal stripes instead of one colour, so that a picture shifted or scaled by a pixel makes
    // the grabs differ.
    QImage Icon(16, 16, QImage::Format_ARGB32_Premultiplied);
    for (int Y = 0; Y < 16; ++Y)
        for (int X = 0; X < 16; ++X)
            Icon.setPixel(X, Y, (X + Y) % 5 ? qRgb(40, 120, 200) : qRgb(250, 180, 20));
    auto Source = [](int Lines, bool Icons) {
        QString S = QStringLiteral("<html><body>");
        for (int I = 0; I < Lines; ++I)
            S += (Icons ? QStringLiteral("<ico src=\"idx:%1\"> ").arg(I % 3) : QString()) +
                 QStringLiteral("10:15:%1 <b>FCEcmd</b> řádek %2<br>").arg(I % 60).arg(I);
        return S + QStringLiteral("</body></html>");
    };
    // The image handler keeps a reference to Icon, which outlives the views because each is
    // deleted within the loop. Without icons no handler is set at all.
    auto NewView = [&](bool Icons) {
        auto *V = new THtmlEditor(Form.get());
        V->SetParent(Form.get());
        V->SetBounds(10, 10, 300, 160);
        V->SetReadOnly(true);
        if (Icons)
            V->OnImage = [&Icon](const QString &Name) { return Name.startsWith(QLatin1String("idx:")) ? Icon : QImage(); };
        return V;
    };
    // Pending events are processed first, so that layout and scroll bar have settled before the
    // picture is taken.
    auto Shown = [](THtmlEditor *V) {
        QApplication::processEvents();
        return V->Edit()->grab().toImage();
    };
    struct TCase
    {
        const char *Name;
        int FirstLines, Lines;
    };
    const TCase Cases[] = {{"tall after tall", 40, 25}, {"short after tall", 40, 3}, {"tall after short", 3, 40},
        {"short after short", 2, 4}};
    for (const bool Icons : {true, false})
        for (const TCase &C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (Icons ? ", icons" : ""));
            THtmlEditor *Replaced = NewView(Icons);
            Replaced->SetDocumentSource(Source(C.FirstLines, Icons));
            // The picture is not needed, but the first document must really be laid out and
            // painted; otherwise the second would not replace anything shown.
            Shown(Replaced);
            Replaced->SetDocumentSource(Source(C.Lines, Icons));
            const QImage Picture = Shown(Replaced);
            // Both views take the same place on the form, so one goes before the other is made.
            // Picture is an image of its own and survives the view.
            delete Replaced;
            THtmlEditor *Fresh = NewView(Icons);
            Fresh->SetDocumentSource(Source(C.Lines, Icons));
            const QImage Expected = Shown(Fresh);
            const bool Bar = Fresh->Edit()->verticalScrollBar()->isVisible();
            delete Fresh;
            // Guards the cases themselves: 25 and 40 lines must overflow the 160-pixel view, and 3
            // and 4 must not. If a font change broke that, equal pictures would no longer prove
            // anything about the bar.
            EXPECT_EQ(Bar, C.Lines > 10) << "the case shows the bar as it should";
            EXPECT_EQ(Picture, Expected);
        }
}

// The view reads images as Qt reads them: the same pictures, the same document (its markup and
// text) as Qt's own reading of the same source, for bare icon tags in every context and for
// sources it leaves to Qt (images with attributes, object characters of their own).
TEST_F(HtmlEditorTest, ImagesReadAsQtReadsThem)
{
    QImage Icon(16, 16, QImage::Format_ARGB32_Premultiplied);
    for (int Y = 0; Y < 16; ++Y)
        for (int X = 0; X < 16; ++X)
            Icon.setPixel(X, Y, (X * Y) % 7 ? qRgb(200, 60, 40) : qRgb(20, 160, 90));
    // At 22 pixels this picture is taller than the other one, so a line holding both tests line
    // height and alignment.
    QImage Tall(12, 22, QImage::Format_ARGB32_Premultiplied);
    Tall.fill(qRgb(90, 90, 200));
    // idx:9 gives the tall picture, any other idx: name the small one, and a name such as
    // "neznámý" a null image, which covers the missing picture.
    auto Picture = [&](const QString &Name) {
        return Name == QLatin1String("idx:9") ? Tall : Name.startsWith(QLatin1String("idx:")) ? Icon : QImage();
    };
    // Qt marks an image in the text with the object replacement character U+FFFC. The last case
    // has that character in its own text, where it must not be taken for a picture.
    const char *Cases[] = {
        "<ico src=\"idx:1\"> 10:15 řádek<br><ico src=\"idx:2\"> další<br>",
        "text <ico src=\"idx:1\"><ico src=\"idx:9\">text<br>  <ico src=\"idx:3\">  mezery",
        "<b>tučně <ico src=\"idx:1\"> dál</b> <i><ico src=\"idx:2\"></i><br><a href=\"x\"><ico src=\"idx:4\"> odkaz</a>",
        "<p>odstavec <ico src=\"idx:1\"></p><ul><li><ico src=\"idx:2\"> položka</li></ul>",
        "<font color=\"#C00000\"><ico src=\"idx:1\"> barva</font> <ico src=\"neznámý\"> konec",
        "<ico src=\"idx:1\"> a <img src=\"idx:2\" width=\"30\" height=\"8\"> s rozměry",
        "<ico src=\"idx:1\"> a vlastní znak \xef\xbf\xbc objektu",
    };
    for (const char *Body : Cases) {
        SCOPED_TRACE(Body);
        const QString Source = QStringLiteral("<html><body>") + QString::fromUtf8(Body) + QStringLiteral("</body></html>");
        THtmlEditor *Ours = new THtmlEditor(Form.get());
        THtmlEditor *Qts = new THtmlEditor(Form.get());
        for (THtmlEditor *V : {Ours, Qts}) {
            V->SetParent(Form.get());
            V->SetBounds(10, 10, 300, 160);
            V->OnImage = Picture;
        }
        Ours->SetDocumentSource(Source);
        // The reference goes round SetDocumentSource straight to Qt's setHtml, with the icon tags
        // turned into img. The replacement works on a copy, as replace changes the string in place
        // and Source is the one given to Ours.
        Qts->Edit()->setHtml(QString(Source).replace(QLatin1String("<ico "), QLatin1String("<img ")));
        QApplication::processEvents();
        EXPECT_EQ(Ours->BodyMarkup(), Qts->BodyMarkup());
        // toRawText keeps characters such as non-breaking spaces, which toPlainText would turn
        // into ordinary ones, so the comparison is stricter.
        EXPECT_EQ(Ours->Edit()->document()->toRawText(), Qts->Edit()->document()->toRawText());
        EXPECT_EQ(Ours->Edit()->grab().toImage(), Qts->Edit()->grab().toImage());
        // Nothing to undo: the pictures are part of the document as set.
        EXPECT_FALSE(Ours->Edit()->document()->isUndoAvailable());
        // The setting must match too, or later edits in one of the views could not be undone.
        EXPECT_EQ(Ours->Edit()->document()->isUndoRedoEnabled(), Qts->Edit()->document()->isUndoRedoEnabled());
        delete Ours;
        delete Qts;
    }
}

TEST_F(HtmlEditorTest, EmptyValueAndTheColouredStrongs)
{
    E->SetText(QString());
    // An empty value is shown as one non-breaking space. That is the view's doing: the writer
    // alone gives "" for an empty body, as the last markup case shows.
    EXPECT_EQ(View()->BodyMarkup(), QStringLiteral("&nbsp;"));
    EXPECT_TRUE(View()->DocumentSource().contains(QLatin1String("<body>&nbsp;</body>")));

    // Wide bold letters give plenty of fully coloured pixels.
    E->SetText(QStringLiteral("<strong class=\"xneg\">MMMMMM</strong> <strong class=\"xpos\">MMMMMM</strong>"));
    const QImage Img = BaseTest::Grab(View());
    int Red = 0, Green = 0;
    for (int Y = 0; Y < Img.height(); ++Y)
        for (int X = 0; X < Img.width(); ++X) {
            const QColor C = Img.pixelColor(X, Y);
            // Each comparison adds 0 or 1. The limits leave room for smoothed edges, and green
            // needs only 90 because the CSS colour green is (0, 128, 0), not full brightness.
            Red += C.red() > 200 && C.green() < 80 && C.blue() < 80;
            Green += C.green() > 90 && C.red() < 60 && C.blue() < 60;
        }
    EXPECT_GT(Red, 10);
    EXPECT_GT(Green, 10);
}

TEST_F(HtmlEditorTest, MarkupRoundTripsThroughTheView)
{
    const QString M = QStringLiteral("<p><b>a</b><i>b</i><u>c</u><sub>1</sub><sup>2</sup></p><ul><li>e</li></ul><ol><li>f</li></ol>"
                                     "<p><a href=\"https://x.cz\">g</a>h<br>i</p>");
    // Unlike the writer's own test, this takes the markup through the whole control: purifying,
    // the view's source, and back.
    E->SetText(M);
    EXPECT_EQ(View()->BodyMarkup(), M);
}

TEST_F(HtmlEditorTest, LengthCounter)
{
    EXPECT_FALSE(E->LengthLabel()->Visible());
    E->SetMaxLength(10);
    E->SetTestLengthUTF8(true);
    E->SetText(QStringLiteral("ěščřž"));
    EXPECT_TRUE(E->LengthLabel()->Visible());
    // Five letters of two UTF-8 bytes each make 10, which is exactly the limit and not yet over
    // it. The added "a" makes 11 bytes but only 6 characters, which is why switching the measure
    // below clears the warning.
    EXPECT_EQ(E->LengthLabel()->Text(), QStringLiteral("10/10"));
    // Set from code the value is not cut: the counter turns red and bold.
    E->SetText(QStringLiteral("ěščřža"));
    EXPECT_EQ(E->LengthLabel()->Text(), QStringLiteral("<font color=red><b>11/10"));
    E->SetTestLengthUTF8(false);
    EXPECT_EQ(E->LengthLabel()->Text(), QStringLiteral("6/10"));
    // A limit of 0 means no limit, and the counter is hidden.
    E->SetMaxLength(0);
    EXPECT_FALSE(E->LengthLabel()->Visible());
}

TEST_F(HtmlEditorTest, LayoutModesProportionAndLevels)
{
    // The proportion is held between 20 and 80, so neither part can be squeezed away: 95 becomes
    // 80 and 5 becomes 20.
    E->SetProportionViewMode(95);
    EXPECT_EQ(E->ProportionViewMode(), 80);
    E->SetProportionViewMode(5);
    EXPECT_EQ(E->ProportionViewMode(), 20);
    E->SetProportionViewMode(50);

    // dsView: the view covers the memo's edit area, the memo's label stays visible.
    EXPECT_EQ(E->DisplayStatus(), dsView);
    EXPECT_TRUE(View()->Visible());
    // 104 is the part of the memo taken by its label, which the view must leave uncovered.
    EXPECT_EQ(View()->Left(), E->Memo()->Left() + 104);
    EXPECT_EQ(View()->Width(), E->Memo()->Width() - 104);
    // The button cycles through the modes: view, source and view, source, and view again.
    E->SourceCodeButton()->Press();
    EXPECT_EQ(E->DisplayStatus(), dsSourceAndView);
    EXPECT_TRUE(E->Splitter()->Visible());
    // The proportion divides the edit area, not the full width: of 600 - 104 = 496 the memo gets
    // half, 248, and with its label 352, which is (104 + 600) / 2.
    EXPECT_EQ(E->Memo()->Width(), (104 + 600) / 2);
    EXPECT_GT(View()->Left(), E->Splitter()->Left());
    E->SourceCodeButton()->Press();
    EXPECT_EQ(E->DisplayStatus(), dsSource);
    EXPECT_FALSE(View()->Visible());
    EXPECT_FALSE(E->Splitter()->Visible());
    E->SourceCodeButton()->Press();
    EXPECT_EQ(E->DisplayStatus(), dsView);

    E->SetHtmlType(htmlTypeBasic);
    // Indexed by the button's enum value, so the entries must follow the order of
    // TZpHtmlEditorButton, and a button added before hebBack needs one here.
    const bool Shown[] = {true, true, true, false, false, true, true, false, false, false, true};
    for (int I = hebBold; I <= hebBack; ++I)
        EXPECT_EQ(E->Button(TZpHtmlEditorButton(I))->Visible(), Shown[I]) << I;
    E->SetHtmlType(htmlTypeStandard);
    for (int I = hebBold; I <= hebBack; ++I)
        EXPECT_TRUE(E->Button(TZpHtmlEditorButton(I))->Visible()) << I;
    // In the order they were made, left to right.
    for (int I = hebBold; I < hebBack; ++I)
        EXPECT_LT(E->Button(TZpHtmlEditorButton(I))->Left(), E->Button(TZpHtmlEditorButton(I + 1))->Left());
}

TEST_F(HtmlEditorTest, MemoSideBoldRemovesOrWraps)
{
    ToMemo();
    E->SetText(QStringLiteral("<b>x</b>"));
    // Position 4 is just behind the x, still inside the bold element. With nothing selected, the
    // button removes the tags around the caret.
    E->Memo()->SetSelStart(4);
    Press(hebBold);
    EXPECT_EQ(Memo(), QStringLiteral("x"));
    EXPECT_EQ(E->Text(), QStringLiteral("x"));
    EXPECT_EQ(Changes, 1);

    E->SetText(QStringLiteral("axyzb"));
    E->Memo()->SetSelStart(1);
    E->Memo()->SetSelLength(3);
    Press(hebBold);
    EXPECT_EQ(Memo(), QStringLiteral("a<b>xyz</b>b"));
    EXPECT_EQ(View()->BodyMarkup(), QStringLiteral("a<b>xyz</b>b"));
    // The count runs on from the first press; the SetText between them adds nothing.
    EXPECT_EQ(Changes, 2);

    // Lists: a new one, then bulleted exchanged for numbered.
    E->SetText(QStringLiteral("t"));
    E->Memo()->SetSelStart(0);
    E->Memo()->SetSelLength(1);
    Press(hebListUnordered);
    EXPECT_EQ(Memo(), QStringLiteral("<ul><li>t</li></ul>"));
    // "<ul>" and "<li>" take four characters each, so 8 is the caret just before the t.
    E->Memo()->SetSelStart(8);
    Press(hebListOrdered);
    EXPECT_EQ(Memo(), QStringLiteral("<ol><li>t</li></ol>"));
}

TEST_F(HtmlEditorTest, MemoSideLinkEncodesWhatTheDialogGives)
{
    ToMemo();
    TLinkResponder R;
    R.Answer = QStringLiteral("https://a.cz/?q=\"x\"\nt");
    Press(hebURL);
    ASSERT_EQ(R.Asked.size(), 1u);
    // The dialog lists the caption and the two field names. The last part is the prefill, a target
    // and a text separated by a line break, both empty here.
    EXPECT_EQ(R.Asked[0], QStringLiteral("inputs|Odkaz\nodkaz\ntext|\n"));
    EXPECT_EQ(Memo(), QStringLiteral("<a href=\"https://a.cz/?q=&quot;x&quot;\">t</a>"));

    // Cancel changes nothing.
    E->SetText(QStringLiteral("abc"));
    E->Memo()->SetSelStart(1);
    E->Memo()->SetSelLength(1);
    R.Answer.clear();
    Press(hebURL);
    // With a selection the prefill carries the selected "b" as the text, while the target stays
    // empty.
    EXPECT_EQ(R.Asked.back(), QStringLiteral("inputs|Odkaz\nodkaz\ntext|\nb"));
    EXPECT_EQ(Memo(), QStringLiteral("abc"));

    // Inside a link the button removes it.
    E->SetText(QStringLiteral("<a href=\"https://u.cz\">t</a>"));
    // The opening tag is 23 characters long, so 24 lies behind the t and inside the link. Answer
    // is still empty, so a dialog would only cancel: the link can go only if the button removes it
    // by itself.
    E->Memo()->SetSelStart(24);
    Press(hebURL);
    EXPECT_EQ(Memo(), QStringLiteral("t"));
}

TEST_F(HtmlEditorTest, ViewSideButtonsChangeTheMemoOnce)
{
    // With the memo not focused, the buttons work on the view, and the memo must follow.
    ASSERT_FALSE(E->MemoFocused());
    struct
    {
        TZpHtmlEditorButton Button;
        const char *Memo;
    } const Cases[] = {
        {hebBold, "<b>abc</b>"},
        {hebItalic, "<i>abc</i>"},
        {hebUnderLine, "<u>abc</u>"},
        {hebSub, "<sub>abc</sub>"},
        {hebSup, "<sup>abc</sup>"},
        {hebListUnordered, "<ul><li>abc</li></ul>"},
        {hebListOrdered, "<ol><li>abc</li></ol>"},
        {hebParagraph, "<p>abc</p>"},
    };
    for (const auto &C : Cases) {
        E->SetText(QStringLiteral("abc"));
        View()->Select(0, 3);
        // Reset on every round, since the repeated press at the end of the previous one raises the
        // count as well.
        Changes = 0;
        Press(C.Button);
        EXPECT_EQ(Memo(), QString::fromUtf8(C.Memo)) << C.Memo;
        EXPECT_EQ(E->Text(), QString::fromUtf8(C.Memo)) << C.Memo;
        EXPECT_EQ(Changes, 1) << C.Memo;
        // The same button again undoes it (a paragraph stays).
        if (C.Button != hebParagraph) {
            View()->Select(0, 3);
            Press(C.Button);
            EXPECT_EQ(Memo(), QStringLiteral("abc")) << C.Memo;
        }
    }
    // Sub after sup: one of the two only.
    E->SetText(QStringLiteral("<sup>abc</sup>"));
    View()->Select(0, 3);
    Press(hebSub);
    EXPECT_EQ(Memo(), QStringLiteral("<sub>abc</sub>"));

    E->SetText(QStringLiteral("abc"));
    // A length of 0 is a bare caret, here between a and b.
    View()->Select(1, 0);
    Press(hebBreakLine);
    EXPECT_EQ(Memo(), QStringLiteral("a<br>bc"));
}

TEST_F(HtmlEditorTest, ViewSideLinkDialog)
{
    TLinkResponder R;
    E->SetText(QStringLiteral("<p><a href=\"https://x.cz\">g</a>h</p>"));
    View()->Select(1, 0);
    R.Answer = QStringLiteral("https://y.cz\nnové");
    Press(hebURL);
    // Nothing is selected, yet the prefill holds the target and whole text of the link at the
    // caret. The answer then replaces both.
    EXPECT_EQ(R.Asked.back(), QStringLiteral("inputs|Odkaz\nodkaz\ntext|https://x.cz\ng"));
    EXPECT_EQ(Memo(), QStringLiteral("<p><a href=\"https://y.cz\">nové</a>h</p>"));
    // No target: the text stays as plain text; nothing at all: the link goes.
    View()->Select(1, 0);
    R.Answer = QStringLiteral("\nnové");
    Press(hebURL);
    EXPECT_EQ(Memo(), QStringLiteral("<p>novéh</p>"));

    // Outside a link: the selection becomes one, encoded as on the memo side.
    E->SetText(QStringLiteral("ab"));
    View()->Select(1, 1);
    // The answer has a target but an empty text, so the target itself becomes the link's text in
    // place of "b". The quotes come out as entities in the attribute and in the text.
    R.Answer = QStringLiteral("https://z.cz/?a=\"1\"\n");
    Press(hebURL);
    EXPECT_EQ(R.Asked.back(), QStringLiteral("inputs|Odkaz\nodkaz\ntext|\nb"));
    EXPECT_EQ(Memo(), QStringLiteral("a<a href=\"https://z.cz/?a=&quot;1&quot;\">https://z.cz/?a=&quot;1&quot;</a>"));
    // Cancel changes nothing.
    const QString Before = Memo();
    R.Answer.clear();
    View()->Select(0, 1);
    Press(hebURL);
    EXPECT_EQ(Memo(), Before);
}

TEST_F(HtmlEditorTest, LinkClicks)
{
    TLinkResponder R;
    std::vector<QString> Opened;
    // The handler refers to a local vector while the core is not the test's own, so it is taken
    // off again at the end.
    GetZpCore()->OnExecuteAnchor = [&](TObject *, const QString &URL) { Opened.push_back(URL); };
    E->SetText(QStringLiteral("<p>xx <a href=\"https://x.cz\">link</a> yy</p>"));
    QTextEdit *Ed = View()->Edit();
    QTextCursor C(Ed->document());
    // The text is "xx link yy", with the link from position 3 to 7, so 5 is its middle and the
    // click cannot miss it.
    C.setPosition(5);
    const QPoint At = Ed->cursorRect(C).center();
    // The events go to the viewport, where QTextEdit receives its mouse input. A release reports
    // its button as no longer held, hence NoButton in the buttons argument.
    auto Click = [&](Qt::KeyboardModifiers Mods) {
        for (QEvent::Type T : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent Ev(T, QPointF(At), QPointF(Ed->viewport()->mapToGlobal(At)), Qt::LeftButton,
                T == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Mods);
            QApplication::sendEvent(Ed->viewport(), &Ev);
        }
    };
    Click(Qt::ControlModifier);
    EXPECT_EQ(Opened, std::vector<QString>{QStringLiteral("https://x.cz")});
    EXPECT_TRUE(R.Asked.empty());

    // Without Ctrl on an editable control: the link dialog, on the clicked link.
    Click(Qt::NoModifier);
    // The responder cancels because Answer is empty, so the text is unchanged and the point At
    // still hits the link in the later clicks.
    ASSERT_EQ(R.Asked.size(), 1u);
    EXPECT_EQ(R.Asked[0], QStringLiteral("inputs|Odkaz\nodkaz\ntext|https://x.cz\nlink"));
    EXPECT_EQ(Opened.size(), 1u);

    // A read-only editor has nothing to edit, so a plain click opens the link as Ctrl does.
    E->SetReadOnly(true);
    Click(Qt::NoModifier);
    EXPECT_EQ(Opened.size(), 2u);
    E->SetReadOnly(false);

    // OnURLClick answering Handled stops both.
    QString Seen;
    // Handled is asked before both actions: after one click of each kind the counts of opened
    // links and dialogs stand where they were.
    E->OnURLClick = [&](const QString &URL, bool &Handled) {
        Seen = URL;
        Handled = true;
    };
    Click(Qt::ControlModifier);
    Click(Qt::NoModifier);
    EXPECT_EQ(Seen, QStringLiteral("https://x.cz"));
    EXPECT_EQ(Opened.size(), 2u);
    EXPECT_EQ(R.Asked.size(), 1u);
    GetZpCore()->OnExecuteAnchor = nullptr;
}

TEST_F(HtmlEditorTest, StateColoursReadOnlyAndDefaultValue)
{
    // Four pixels in from the lower right corner there is no text, only the background that
    // carries the state.
    auto ViewPixel = [&] { return BaseTest::PixelAt(BaseTest::Grab(View()), View()->Width() - 4, View()->Height() - 4); };
    E->SetText(QStringLiteral("a"));
    E->SetTextEnter(QStringLiteral("a"));
    EXPECT_EQ(ViewPixel(), TColor(0xFFFFFF));
    E->SetText(QStringLiteral("b"));
    EXPECT_EQ(ViewPixel(), TColor(0xFFFFD0));
    E->SetFocus();
    // The value still differs from the entry text, so this shows that the focus colour wins over
    // the changed one.
    EXPECT_EQ(ViewPixel(), TColor(0xD0FFFF));
    BaseTest::DropFocus();

    E->SetReadOnly(true);
    EXPECT_FALSE(E->PanelButton()->Enabled());
    EXPECT_TRUE(View()->ReadOnly());
    // The read-only colour also wins over the changed state, as the text is still "b".
    EXPECT_EQ(ViewPixel(), TColor(0xD0D0D0));
    E->SetReadOnly(false);
    EXPECT_TRUE(E->PanelButton()->Enabled());

    E->SetAllReadOnly(true, true);
    for (int I = hebBold; I <= hebBack; ++I)
        EXPECT_FALSE(E->Button(TZpHtmlEditorButton(I))->Enabled());
    E->SetAllReadOnly(false, true);

    // The default-value button brings the entry value back.
    Changes = 0;
    // The entry text is still "a". Unlike SetText, the button is a change by the user, so OnChange
    // fires, once.
    Press(hebBack);
    EXPECT_EQ(E->Text(), QStringLiteral("a"));
    EXPECT_EQ(Memo(), QStringLiteral("a"));
    EXPECT_EQ(View()->BodyMarkup(), QStringLiteral("a"));
    EXPECT_EQ(Changes, 1);
    E->SetUseRecoloring(false);
    E->SetText(QStringLiteral("c"));
    // "c" differs from the entry text, but with recolouring off the background stays as for an
    // unchanged value.
    EXPECT_EQ(ViewPixel(), TColor(0xFFFFFF));
}

TEST_F(HtmlEditorTest, ShortcutsActOnThePartTheyAreTypedIn)
{
    E->SetText(QStringLiteral("abc"));
    View()->Select(0, 3);
    // The key is sent to the inner Qt editor, the widget that would have the focus while typing.
    PressKey(View()->Edit(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(Memo(), QStringLiteral("<b>abc</b>"));
    // Ctrl+Enter in the memo: a line break at its caret, no new line.
    E->SetDisplayStatus(dsSource);
    E->Memo()->SetFocus();
    E->Memo()->SetSelStart(3);
    // The key carries the text "\r" as a real one does. A memo that let it through would add a new
    // line, and the expected text would not match.
    PressKey(E->Memo(), Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
    EXPECT_EQ(Memo(), QStringLiteral("<b><br>abc</b>"));
    // Read-only: no shortcut.
    E->SetReadOnly(true);
    PressKey(E->Memo(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(Memo(), QStringLiteral("<b><br>abc</b>"));
}

TEST_F(HtmlEditorTest, ClipboardInAndOutIsPurified)
{
    QClipboard *Clip = QGuiApplication::clipboard();
    // The clipboard takes ownership of the data, so the test does not delete it.
    auto *M = new QMimeData;
    M->setHtml(QStringLiteral("<script>bad()</script><b>p</b><img src=\"file:///etc/x.png\">"));
    Clip->setMimeData(M);
    E->SetText(QStringLiteral("ab"));
    View()->Select(1, 0);
    View()->SetFocus();
    Changes = 0;
    // Pasting passes through the purifier: the script goes with its content and the image goes
    // too, while the bold text lands at the caret between a and b.
    PressKey(View()->Edit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Memo(), QStringLiteral("a<b>p</b>b"));
    EXPECT_EQ(Changes, 1);

    // The copy goes out as the writer's markup, purified to the level.
    E->SetText(QStringLiteral("<p><b>x</b><u>y</u></p>"));
    E->SetHtmlType(htmlTypeBasic);
    View()->Select(0, 2);
    // QTextEdit builds the clipboard data through a virtual method, so calling copy directly runs
    // the same path as the key. At the basic level the paragraph tags are dropped, and plain text
    // goes out beside the markup.
    View()->Edit()->copy();
    const QMimeData *Out = Clip->mimeData();
    ASSERT_TRUE(Out);
    EXPECT_EQ(Out->html(), QStringLiteral("<b>x</b><u>y</u>"));
    EXPECT_EQ(Out->text(), QStringLiteral("xy"));
}

} // namespace
