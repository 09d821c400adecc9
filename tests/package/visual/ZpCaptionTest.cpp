// The caption element: its text object, options, font, painting and measuring.
#include "StyleTestSupport.h"

#include "package/richtext/HxHTMLText.h"

#include <gtest/gtest.h>

#include <vector>

using namespace StyleTest;

namespace {

// Counts its repaints.
class TCountingControl : public TStyledControl
{
public:
    using TStyledControl::TStyledControl;
    void Invalidate() override
    {
        // Counted before the call is passed on, so the control still behaves as its base class
        // does. What is counted is requests to repaint, not finished paints.
        ++Invalidations;
        TStyledControl::Invalidate();
    }
    // Captions are made on the owner before the setters under test run, so the tests put this back
    // to zero after construction.
    int Invalidations = 0;
};

// The owner control is a fixture member: it is built before SetUp makes a fresh core and destroyed
// after TearDown has freed it. Captions are locals of the test bodies, so they are gone before the
// core is.
class CaptionElement : public ::testing::Test
{
protected:
    void SetUp() override { FreshCore(); }
    void TearDown() override { FreeZpCore(); }
    TCountingControl Owner;
};

// The expected values in the table below are brace lists filled by position, so reordering these
// fields would change what each row means.
struct TOptions
{
    bool WordWrap;
    TAlignFlags Horz;
    TAlignmentVert Vert;
    TTextEllipsis Ellipsis;
    bool operator==(const TOptions &) const = default;
};

// Makes a caption of the given class on the owner, reads its untouched options and destroys it on
// return, so that the cases do not affect each other.
template <class T>
TOptions OptionsOf(TControl *Owner)
{
    T C(Owner, Owner);
    return {C.WordWrap(), C.AlignmentHorz(), C.AlignmentVert(), C.TextEllipsis()};
}

} // namespace

TEST_F(CaptionElement, TheTwelveClassesStartWithTheirOptions)
{
    // In each pair the first half is read from a live object and the second is what the class must
    // start with.
    const std::vector<std::pair<TOptions, TOptions>> Cases = {
        {OptionsOf<TZpCaptionedComponentCaptionWWfAl>(&Owner), {false, afLeft, taCenterVert, teNone}},
        {OptionsOf<TZpCaptionedComponentCaptionWWfAlAVt>(&Owner), {false, afLeft, taTopJustify, teNone}},
        {OptionsOf<TZpCaptionedComponentCaptionWWfAc>(&Owner), {false, afCenter, taCenterVert, teNone}},
        // The name says centred; the class is left-aligned.
        {OptionsOf<TZpCaptionedComponentCaptionWWfAcAVt>(&Owner), {false, afLeft, taTopJustify, teNone}},
        {OptionsOf<TZpCaptionedComponentCaptionWWfAlTEe>(&Owner), {false, afLeft, taCenterVert, teEnd}},
        {OptionsOf<TZpCaptionedComponentCaptionWWtAlTEe>(&Owner), {true, afLeft, taCenterVert, teEnd}},
        {OptionsOf<TZpCaptionedComponentCaptionWWtAlAVtTEeRGNf>(&Owner), {true, afLeft, taTopJustify, teEnd}},
        {OptionsOf<TZpCaptionedComponentCaptionWWfArTEe>(&Owner), {false, afRight, taCenterVert, teEnd}},
        {OptionsOf<TZpCaptionedComponentCaptionWWfArAVtTEe>(&Owner), {false, afRight, taTopJustify, teEnd}},
        {OptionsOf<TZpCaptionedComponentCaptionWWtArTEe>(&Owner), {true, afRight, taCenterVert, teEnd}},
        {OptionsOf<TZpCaptionedComponentCaptionWWtArAVtTEeRGNf>(&Owner), {true, afRight, taTopJustify, teEnd}},
        {OptionsOf<TZpCaptionedComponentCaptionWWtAcTEe>(&Owner), {true, afCenter, taCenterVert, teEnd}},
    };
    // A failing row does not stop the loop, and the index printed with it tells which class is
    // wrong.
    for (size_t i = 0; i < Cases.size(); ++i)
        EXPECT_TRUE(Cases[i].first == Cases[i].second) << i;
    // The descendant differs from its parent in vertical alignment: the table has the parent
    // centred and this class at the top.
    EXPECT_TRUE((TZpCaptionedComponentCaptionWWtAlAVtTEeRGNf(&Owner, &Owner).InheritsFrom(
        TClass::Of<TZpCaptionedComponentCaptionWWtAlTEe>())));
    EXPECT_TRUE((TZpCaptionedComponentCaptionWWtArAVtTEeRGNf(&Owner, &Owner).InheritsFrom(
        TClass::Of<TZpCaptionedComponentCaptionWWtArTEe>())));
    // A class reference makes them too.
    const auto Ref = TZpCaptionedComponentCaptionClass::Of<TZpCaptionedComponentCaptionWWtAcTEe>();
    // Create hands over a new object that the caller must delete. It is held by its base type, so
    // the checks below see the options through the common interface.
    std::unique_ptr<TZpCaptionedComponentCaption> Made(Ref.Create(&Owner, &Owner));
    EXPECT_TRUE(Made->WordWrap());
    EXPECT_FALSE(Made->GetCanCreateRGN());
    // The region flag is held to the same value on the caption and on the text object it owns.
    EXPECT_FALSE(Made->CaptionText()->CanCreateRGN());
}

TEST_F(CaptionElement, SwitchingMarkupKeepsTextAndOptions)
{
    TZpCaptionedComponentCaptionWWfAl C(&Owner, &Owner);
    QStringList Hot;
    C.OnSetHotURL = [&](TObject *, const QString &URL) { Hot << URL; };
    C.CaptionText()->SetValue("<b>Tučně</b> &amp; dál");
    C.SetWordWrap(true);
    C.SetAlignmentHorz(afRight);
    C.SetTextEllipsis(teEnd);
    C.SetRipple(true);
    C.SetRippleColor(TColor(0x00FF00));
    C.SetShowAccelChar(false);
    // The caption starts as plain text, so each of the three passes is a real switch and adds one
    // entry to the list of hot links.
    for (bool Html : {true, false, true}) {
        C.SetHTMLEnabled(Html);
        EXPECT_EQ(C.HTMLEnabled(), Html);
        // The mode decides the class of the text object, and a switch replaces that object. A
        // pointer taken from CaptionText() before a switch must not be used after it.
        EXPECT_EQ(dynamic_cast<THTMLString *>(C.CaptionText()) != nullptr, Html);
        // The source text is carried over as written, tags and entities included; only its reading
        // changes.
        EXPECT_EQ(C.CaptionText()->Value(), "<b>Tučně</b> &amp; dál");
        EXPECT_TRUE(C.WordWrap());
        EXPECT_EQ(C.AlignmentHorz(), afRight);
        EXPECT_EQ(C.TextEllipsis(), teEnd);
        EXPECT_TRUE(C.Ripple());
        EXPECT_EQ(C.RippleColor(), TColor(0x00FF00));
        EXPECT_FALSE(C.ShowAccelChar());
    }
    // Every switch tells the owner that no link is hot; markup decodes, plain text does not.
    EXPECT_EQ(Hot, QStringList({"", "", ""}));
    C.CaptionText()->Prepare();
    EXPECT_EQ(C.CaptionText()->PlainText().trimmed(), "Tučně & dál");
    C.SetHTMLEnabled(false);
    C.CaptionText()->Prepare();
    EXPECT_EQ(C.CaptionText()->PlainText().trimmed(), "<b>Tučně</b> &amp; dál");
    C.SetHTMLEnabled(true);
    // Three switches in the loop and two after it give five reports.
    EXPECT_EQ(Hot.size(), 5);
}

TEST_F(CaptionElement, SettersInvalidateOnlyOnChange)
{
    TZpCaptionedComponentCaptionWWfAl C(&Owner, &Owner);
    // Cleared after construction, so that only the setters below are counted.
    Owner.Invalidations = 0;
    // These calls set the values this class starts with: no wrap, left, centred vertically, no
    // ellipsis. None may cause a repaint.
    C.SetWordWrap(false);
    C.SetAlignmentHorz(afLeft);
    C.SetAlignmentVert(taCenterVert);
    C.SetShadeMode(shmNone);
    C.SetTextEllipsis(teNone);
    C.SetRipple(false);
    EXPECT_EQ(Owner.Invalidations, 0);
    C.SetWordWrap(true);
    C.SetAlignmentVert(taBottomJustify);
    C.SetShadeMode(shmShade);
    // Three changed properties give exactly three requests, one for each setter.
    EXPECT_EQ(Owner.Invalidations, 3);
}

TEST_F(CaptionElement, FontComesFromTheCoreAndTheOwner)
{
    TZpCaptionedComponentCaptionWWfAl C(&Owner, &Owner);
    QString Name;
    int Height = 0;
    GetZpCore()->GetDPIInfo(&Owner)->GetCoreFontNameAndHeight(Name, Height);
    // With no handler set, the name and height are those the core gives for the owner's DPI, and
    // the colour is 0.
    C.DoUpdateFont(false);
    EXPECT_EQ(C.CaptionText()->InitFontName(), Name);
    EXPECT_EQ(C.CaptionText()->InitFontHeight(), Height);
    EXPECT_EQ(C.CaptionText()->InitFontColor(), TColor(0));
    C.CaptionText()->SetValue("Xy");
    // Measured with the core font, as the base for the comparison with the handler's larger one.
    const int Before = C.NeededRectFor(Rect(0, 0, 1000, 100)).Height();
    std::vector<bool> Resets;
    C.OnUpdateFont = [&](TZpCaptionedComponentCaption *, bool Reset, QString &, int &FontHeight, TColor &FontColor,
                         TFontStyles &FontStyle) {
        Resets.push_back(Reset);
        // Three times the core height in size, with the sign turned. The font name is left as it
        // came in.
        FontHeight = -3 * Height;
        FontColor = clRed;
        FontStyle = TFontStyles(fsBold);
    };
    // DoUpdateFont is not called here: measuring has to fetch the font itself, or the handler's
    // size would not show.
    EXPECT_GT(C.NeededRectFor(Rect(0, 0, 1000, 100)).Height(), 2 * Before);
    EXPECT_EQ(C.CaptionText()->InitFontColor(), clRed);
    EXPECT_TRUE(C.CaptionText()->InitFontStyle().Contains(fsBold));
    C.SetHTMLEnabled(true);
    // Measuring asks for the font without a reset, while the switch to markup asks with one. Only
    // the first and last calls are checked, so the number of calls between them is free.
    EXPECT_FALSE(Resets.front());
    EXPECT_TRUE(Resets.back());
    // At 144 DPI the core font is larger.
    TZpCaptionedComponentCaptionWWfAl Plain(&Owner, &Owner);
    // This caption has no handler, so its height follows the core font alone.
    Plain.CaptionText()->SetValue("Xy");
    const int At96 = Plain.NeededRect().Height();
    Owner.DPIEntry = GetZpCore()->GetDPIInfoForDPI(144);
    // 144 DPI is 1.5 times 96, and the check asks for more than 4/3, which leaves room for
    // rounding: a height of 15 must grow beyond 20, where exact scaling gives 22.5.
    EXPECT_GT(Plain.NeededRect().Height(), At96 * 4 / 3);
    // A caption of the check box's first kind may take the owner's handler at creation.
    int Calls = 0;
    TZpCaptionedComponentCaptionWWtAlAVtTEeRGNf WithHandler(&Owner, &Owner,
        [&](TZpCaptionedComponentCaption *, bool, QString &, int &, TColor &, TFontStyles &) { ++Calls; });
    WithHandler.DoUpdateFont(false);
    // One call in all, so creating the caption must not run the handler by itself.
    EXPECT_EQ(Calls, 1);
}

TEST_F(CaptionElement, PaintingPlacesTheTextAndReportsTheLink)
{
    TZpCaptionedComponentCaptionWWfAl C(&Owner, &Owner);
    QStringList Hot;
    C.OnSetHotURL = [&](TObject *, const QString &URL) { Hot << URL; };
    C.SetHTMLEnabled(true);
    // The switch to markup has just reported an empty link, which would spoil the check that
    // follows.
    Hot.clear();
    QImage Img(200, 100, QImage::Format_ARGB32_Premultiplied);
    Img.fill(Qt::white);
    TCanvas Canvas;
    Canvas.BindDevice(&Img);

    // An empty text paints nothing and leaves the hot link alone.
    C.PaintTo(&Canvas, Rect(0, 0, 200, 100), true, clWhite, clGray, {}, {5, 5});
    EXPECT_TRUE(Hot.isEmpty());

    C.CaptionText()->SetValue(R"(<a href="https://is.example/x">odkaz</a>)");
    // The height of this one-line text is what the expected positions below are worked out from.
    const TRect Needed = C.NeededRectFor(Rect(0, 0, 200, 100));
    // The text is left-aligned and centred in a height of 100, so the point (5, 50) lies on the
    // link and (150, 50) lies beyond its end. Leaving the link is reported as an empty address.
    C.PaintTo(&Canvas, Rect(0, 0, 200, 100), true, clWhite, clGray, {}, {5, 50});
    EXPECT_EQ(Hot, QStringList({"https://is.example/x"}));
    C.PaintTo(&Canvas, Rect(0, 0, 200, 100), true, clWhite, clGray, {}, {150, 50});
    EXPECT_EQ(Hot.last(), "");
    QString URL;
    // No canvas or rectangle is passed, so the answer depends on where the caption has already
    // placed its text.
    EXPECT_TRUE(C.IsAnchor({5, 50}, URL));
    EXPECT_EQ(URL, "https://is.example/x");

    // Vertical alignment: bottom moves a text taller than its rectangle up to end at its bottom.
    for (auto [Vert, Top] : {std::pair{taTopJustify, 10}, std::pair{taBottomJustify, 30 - Needed.Height()},
             std::pair{taCenterVert, 10 + (20 - Needed.Height()) / 2}}) {
        C.SetAlignmentVert(Vert);
        // PaintText gives back the rectangle the text took up and the link through its last
        // argument. For a text 14 high in the rectangle from 10 to 30, the tops are 10 for top, 16
        // for bottom and 13 for centred.
        const TRect Painted = C.PaintText(&Canvas, Rect(0, 10, 200, 30), true, clWhite, clGray, {}, URL);
        EXPECT_EQ(Painted.Top, Top) << Vert;
        EXPECT_EQ(Painted.Height(), Needed.Height());
    }
    // Four lines do not fit into a height of 20. At 14 a line the text is 56 high, and ending at
    // 60 it starts at 4, well above the rectangle's top at 40.
    C.CaptionText()->SetValue("Jedna<br>Dvě<br>Tři<br>Čtyři");
    C.SetAlignmentVert(taBottomJustify);
    const TRect Tall = C.PaintText(&Canvas, Rect(0, 40, 200, 60), true, clWhite, clGray, {}, URL);
    EXPECT_GT(Tall.Height(), 20);
    EXPECT_EQ(Tall.Bottom, 60);
    Canvas.Unbind();
}

TEST_F(CaptionElement, AssignCopiesTheTextAndTheLook)
{
    TZpCaptionedComponentCaptionWWfAl A(&Owner, &Owner);
    A.CaptionText()->SetValue("<i>a</i>");
    A.SetHTMLEnabled(true);
    A.SetAlignmentVert(taBottomJustify);
    A.SetShadeMode(shmLight);
    A.ShiftOutline()->SetShadeX(3);
    TCountingControl Other;
    // The target is of another class and has another owner, so the copy must work across both and
    // the repaint must go to the target's own control.
    TZpCaptionedComponentCaptionWWtAcTEe B(&Other, &Other);
    Other.Invalidations = 0;
    B.Assign(&A);
    EXPECT_TRUE(B.HTMLEnabled());
    EXPECT_EQ(B.CaptionText()->Value(), "<i>a</i>");
    EXPECT_EQ(B.AlignmentVert(), taBottomJustify);
    EXPECT_EQ(B.ShadeMode(), shmLight);
    EXPECT_EQ(B.ShiftOutline()->ShadeX(), 3);
    EXPECT_GT(Other.Invalidations, 0);
    // Assigning null is an error that the caller sees as an exception, not a way to clear the
    // caption.
    EXPECT_THROW(B.Assign(nullptr), EConvertError);
    EXPECT_EQ(A.AcceleratorList(), "");
    TZpCaptionedComponentCaptionWWfAl Accel(&Owner, &Owner);
    Accel.CaptionText()->SetValue("&Uložit");
    // The ampersand marks the letter after it. The case of the returned letter is left open by
    // comparing in lower case.
    EXPECT_EQ(Accel.AcceleratorList().toLower(), "u");
}

TEST_F(CaptionElement, TheOwnerSuppliesTextAndIconsWhenTheObjectIsMade)
{
    // Declared before the caption, and so destroyed after it, because the caption's text object
    // keeps a pointer to this list.
    TZpImageList Icons(16, 16);
    TZpCaptionedComponentCaptionWWfAl C(&Owner, &Owner);
    // The handlers are set when the first text object already exists, so that object keeps its
    // empty text until the switch below makes a new one.
    C.OnGetCaptionText = [](TObject *) { return QStringLiteral("Z události"); };
    C.OnGetImageList = [&](TObject *) { return &Icons; };
    // A new text object starts from the owner's text and icon list; the text of the object it
    // replaces wins over the owner's.
    EXPECT_EQ(C.CaptionText()->Value(), "");
    C.SetHTMLEnabled(true);
    EXPECT_EQ(C.CaptionText()->ImageList(), &Icons);
    // Even an empty old text is carried over in place of the one the handler offers, while the
    // icon list does come from the handler.
    EXPECT_EQ(C.CaptionText()->Value(), "");
    TZpCaptionedComponentCaptionWWfAl D(&Owner, &Owner);
    // Without handlers the caption falls back to an empty text and no icon list.
    EXPECT_EQ(D.DoGetCaptionText(), "");
    EXPECT_EQ(D.DoGetImageList(), nullptr);
    // The caption answers for the DPI of its control.
    Owner.DPIEntry = GetZpCore()->GetDPIInfoForDPI(120);
    EXPECT_EQ(GetZpCore()->GetDPIInfo(&C), Owner.DPIEntry);
}
