// The gallery: every painter family of every style in every state, the tabs upright and turned,
// check boxes and radio buttons, and the panels of every style of every theme, at 96 and 144
// DPI, written to <build>/styles.png for the eye.
#include "StyleTestSupport.h"

#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpStripGenerator.h"

#include <gtest/gtest.h>

#include <QPainterPath>
#include <QProcessEnvironment>

#include <algorithm>
#include <functional>
#include <vector>

using namespace StyleTest;

namespace ZpStyleGalleryHelpers {

using TSetup = std::function<void(TZpStyleComponent &)>;

// A few icons for the gallery (the rest of the strip is empty): 1 a disk, 2 a folder, 3 a
// magnifier, 359 the drop-down chevron.
QImage GalleryStrip(int Size)
{
    // 400 cells leave room for the highest index drawn below, the chevron at 359. The cells that
    // get no drawing stay as MakeEmptyStrip left them.
    QImage Img = MakeEmptyStrip(Size, 400);
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing);
    // The coordinates below are the same for a 16 pixel and a 24 pixel strip and stay under 16, so
    // fitting them to the cell is left to EnterStripCell.
    auto Cell = [&](int Index) { EnterStripCell(P, Index, Size); };
    Cell(1);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0x2F, 0x7F, 0xD5));
    P.drawRoundedRect(QRectF(2, 2, 12, 12), 2, 2);
    P.setBrush(Qt::white);
    P.drawRect(QRectF(4.5, 3, 7, 4));
    P.drawRect(QRectF(5, 9.5, 6, 3.5));
    Cell(2);
    // Only the brush is set here. The folder has no outline as long as the NoPen chosen for the
    // disk still holds, so keep this cell after the disk.
    P.setBrush(QColor(0xE8, 0xB3, 0x3C));
    P.drawRoundedRect(QRectF(1.5, 3.5, 6, 3), 1, 1);
    P.drawRoundedRect(QRectF(1.5, 5, 13, 8.5), 1.5, 1.5);
    Cell(3);
    P.setBrush(Qt::NoBrush);
    P.setPen(QPen(QColor(0x44, 0x44, 0x44), 1.6));
    P.drawEllipse(QPointF(6.5, 6.5), 4, 4);
    P.setPen(QPen(QColor(0x44, 0x44, 0x44), 2.2, Qt::SolidLine, Qt::RoundCap));
    P.drawLine(QPointF(9.5, 9.5), QPointF(13.5, 13.5));
    Cell(cZpDropDownArrowImage);
    P.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath Chevron;
    Chevron.moveTo(4.5, 6.5);
    Chevron.lineTo(8, 10);
    Chevron.lineTo(11.5, 6.5);
    P.drawPath(Chevron);
    return Img;
}

// One column of the gallery. Setup may be empty, so StateRows tests it before calling it; Hot does
// not touch the painter but makes Cell put the mouse over the control. The pressed states set Hot
// too, as a press happens under the mouse.
struct TState
{
    const char *Name;
    TSetup Setup;
    bool Hot = false;
};

// Holds one control of each kind and reuses it for every cell, so a cell must leave nothing behind
// for the next one. The raw pointers belong to controls made with Form as their owner and live no
// longer than it does.
class Gallery
{
public:
    Gallery()
    {
        Form.reset(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 400, 400);
        Form->SetColor(TColor(0xF0F0F0));
        Form->Show();
        Button = Make<TZpImBtn>();
        Timer = Make<TTimerZpImBtn>();
        Strip = Make<TZpCoolTabs>();
        Check = Make<TZpCheckBox>();
        Radio = Make<TZpRadioButton>();
        Panel = Make<TZpPanel>();
        Tabs = std::make_unique<TTabCollection>(Strip);
        Tab = Tabs->Add();
        // One icon strip for each DPI the sections use: cells of 16 pixels at 96 DPI and of 24 at
        // 144. A section at another DPI would need its strip loaded here first.
        for (int DPI : {96, 144}) {
            TZpDPIInfo *E = GetZpCore()->GetDPIInfoForDPI(DPI);
            E->GetCoreZpImageList(ilt16, true)->LoadFromImage(GalleryStrip(E->GetDPIpix(16)));
        }
    }
    ~Gallery()
    {
        // The order matters: the captions were made for the controls and the tab, the tab
        // collection for Strip, and Strip hangs on the form. Each goes before what it refers to.
        Captions.clear();
        Tabs.reset();
        Form.reset();
    }

    template <class T>
    T *Make()
    {
        auto *C = new T(Form.get());
        C->SetParent(Form.get());
        C->SetBounds(0, 0, 10, 10);
        return C;
    }
    TZpCaptionedComponentCaption *Caption(TZpCaptionedComponentCaption *C, const QString &Text, bool Html = true)
    {
        // The gallery takes ownership, so the returned pointer stays good until the destructor,
        // even when the vector grows, since only the smart pointers move. Html is on by default
        // because the second button caption carries a font tag.
        Captions.emplace_back(C);
        C->CaptionText()->SetValue(Text);
        C->SetHTMLEnabled(Html);
        return C;
    }

    // Paints Drawn (moved to its cell of the image first) with the painter and blits it there.
    void Cell(TStyledControl *Window, TObject *Drawn, TZpStyleComponentClass Class, const TRect &Where,
        const TSetup &Setup, bool Hot, int Angle = 0, TColor Colour = clNone)
    {
        // The form is one colour: every control paints at one place of it, near the screen's corner
        // (where the mouse can be over it), and lands in its cell of the gallery.
        Window->SetBounds(10, 10, Where.Width(), Where.Height());
        // The hot point lies near the right end of an upright cell and near the bottom end of a
        // turned one. A 112 x 28 button gets (104, 14), a turned 26 x 96 tab gets (13, 90). A cell
        // that is not hot gets a point well outside the control.
        const bool Turned = Angle == 90 || Angle == 270;
        const TPoint Mouse = Hot ? (Turned ? TPoint(Where.Width() / 2, Where.Height() - 6)
                                           : TPoint(Where.Width() - 8, Where.Height() / 2))
                                 : TPoint(-100, -100);
        const TPaintRun Run = PaintWith(Class, Drawn, Rect(0, 0, Where.Width(), Where.Height()), Setup, Mouse,
            Colour, Angle, Window);
        QPainter P(&Image);
        P.drawImage(Where.Left, Where.Top, Run.Image);
        // The next cell often draws the same object in another state. What the core holds about
        // it, and the focus, are dropped here so that one cell does not colour the next.
        GetZpCore()->RemoveFromStructures(Drawn);
        GetZpCore()->SetObjFocused(nullptr);
    }

    void Label(int X, int Y, const QString &Text, int Px, bool Bold = false, QColor Colour = QColor(0x33, 0x33, 0x33))
    {
        // The painter lives only for this call, as in Cell, because an image can have just one
        // active painter at a time. Y is the baseline of the text, not its top, hence the offsets
        // such as Y + 12 in the calls.
        QPainter P(&Image);
        QFont F(QStringLiteral("DejaVu Sans"));
        F.setPixelSize(Px);
        F.setBold(Bold);
        P.setFont(F);
        P.setPen(Colour);
        P.drawText(X, Y, Text);
    }

    // Paints the whole set for one DPI from row Top downwards and hands back in Bottom the first
    // free row, from which the next section can start. Image must have been created before.
    void Section(int DPI, int Top, int &Bottom);

    std::unique_ptr<TForm> Form;
    TZpImBtn *Button;
    TTimerZpImBtn *Timer;
    TZpCoolTabs *Strip;
    TZpCheckBox *Check;
    TZpRadioButton *Radio;
    TZpPanel *Panel;
    std::unique_ptr<TTabCollection> Tabs;
    TCollectionItem *Tab;
    std::vector<std::unique_ptr<TZpCaptionedComponentCaption>> Captions;
    QImage Image;
};

// Turns blinking on and, if the core is in the off phase, runs its timer procedure once by hand,
// so that the phase shown does not hang on when the test runs.
void Blink(TZpStyleComponent &P)
{
    P.SetControlIsBlinking(true);
    if (!GetZpCore()->BlinkState())
        GetZpCore()->TimerProcStyle(nullptr);
}

void Gallery::Section(int DPI, int Top, int &Bottom)
{
    TZpDPIInfo *E = GetZpCore()->GetDPIInfoForDPI(DPI);
    // The controls are shared by both sections, so their DPI entry has to be replaced before
    // anything is measured or painted.
    for (TStyledControl *C : std::initializer_list<TStyledControl *>{Button, Timer, Strip, Check, Radio, Panel})
        C->DPIEntry = E;
    // S scales a length given for 96 DPI: S(10) is 10 there and 15 at 144 DPI. The label column
    // and the label fonts are left unscaled, so the captions of the rows look the same in both
    // sections.
    auto S = [E](int Px) { return E->GetDPIpix(Px); };
    const int LabelW = 190, Gap = S(10);
    int Y = Top;
    Label(16, Y + 26, QStringLiteral("%1 DPI").arg(DPI), 22, true, QColor(0x20, 0x20, 0x20));
    Y += 44;

    // ---- image buttons
    const std::vector<TState> ButtonStates = {
        {"normal", {}},
        {"hot", {}, true},
        {"pressed", [](TZpStyleComponent &P) { P.SetControlIsPressed(true); }, true},
        {"split pressed",
            [](TZpStyleComponent &P) {
                // The split press needs the combo style first and then names the pressed parts one
                // by one, the right-hand ones and the divider, instead of pressing the whole
                // control as the state before does.
                P.SetButtonStyle(absComboDropDown);
                P.SetControlPressedParts({cpTR, cpR, cpBR, cpDivider, cpC2});
            },
            true},
        {"drop-down", [](TZpStyleComponent &P) { P.SetButtonStyle(absDropDown); }},
        {"down", [](TZpStyleComponent &P) { P.SetButtonIsDown(true); }},
        {"default", [](TZpStyleComponent &P) { P.SetControlIsDefault(true); }},
        {"blink phase",
            [](TZpStyleComponent &P) {
                P.SetControlIsDefault(true);
                Blink(P);
            }},
        {"focused", [](TZpStyleComponent &P) { P.SetControlIsFocusedOnForeground(true); }},
        {"disabled", [](TZpStyleComponent &P) { P.SetControlIsEnabled(false); }},
        {"read-only", [](TZpStyleComponent &P) { P.SetControlIsReadOnly(true); }},
        {"not visible", [](TZpStyleComponent &P) { P.SetControlIsVisible(false); }},
        {"error", [](TZpStyleComponent &P) { P.SetControlIsInErrorState(true); }},
        {"changed", [](TZpStyleComponent &P) { P.SetControlWasChanged(true); }},
    };
    // The lists for timers, tabs and check boxes pick entries of ButtonStates by position: 5 is
    // down, 8 focused, 9 disabled, 10 read-only, 11 not visible, 12 error, 13 changed. Add new
    // states at the end, or those lists silently show the wrong ones.
    const int BW = S(112), BH = S(28);
    auto *ButtonCaption = Caption(new TZpCaptionedComponentCaptionWWtAcTEe(Button, Button), QStringLiteral("Uložit"));
    auto Header = [&](const std::vector<TState> &States, int CellW) {
        for (size_t i = 0; i < States.size(); ++i)
            Label(LabelW + int(i) * (CellW + Gap), Y + 12, QString::fromLatin1(States[i].Name), 11);
        // Y is captured by reference and is the running row of the whole section. Header and
        // StateRows both move it on, so the order of the calls is the order on the picture.
        Y += 18;
    };
    // One row a style: the states side by side, each cell prepared, then put in its state.
    auto StateRows = [&](std::initializer_list<const char *> Styles, const std::vector<TState> &States,
                         TStyledControl *Window, TObject *Drawn, int W, int H, int Column, const TSetup &Prepare) {
        for (const char *Style : Styles) {
            Label(16, Y + H / 2 + 5, QString::fromLatin1(Style), 12);
            for (size_t i = 0; i < States.size(); ++i) {
                const TState &St = States[i];
                Cell(Window, Drawn, PainterFor(Drawn, Style), Bounds(LabelW + int(i) * Column, Y, W, H),
                    [&](TZpStyleComponent &P) {
                        // Prepare comes first so that a state can override what the row set up in
                        // common.
                        Prepare(P);
                        if (St.Setup)
                            St.Setup(P);
                    },
                    St.Hot);
            }
            Y += H + Gap;
        }
    };
    Label(16, Y + 14, QStringLiteral("Image buttons"), 14, true);
    Y += 22;
    Header(ButtonStates, BW);
    // The column step passed here must equal the one Header used, cell width plus Gap, or the
    // names drift away from their cells: 112 + 10 = 122 at 96 DPI, 168 + 15 = 183 at 144.
    StateRows({"Basic", "Flat", "AppModuleList", "AppISMenu"}, ButtonStates, Button, Button, BW, BH, BW + Gap,
        [&](TZpStyleComponent &P) {
            P.SetControlCaptionInfo1(ButtonCaption);
            P.SetControlImageIndex1(1);
        });
    // Two captions stacked, an icon on top.
    auto *Second = Caption(new TZpCaptionedComponentCaptionWWtAcTEe(Button, Button),
        QStringLiteral("<font color=\"#707070\">Ctrl+S</font>"));
    Label(16, Y + S(56) / 2 + 5, QStringLiteral("Two captions, icon on top"), 12);
    // Takes the first six button states and alternates the styles, Basic in the even cells and
    // Flat in the odd ones, so a state appears here in one style only.
    for (size_t i = 0; i < 6; ++i) {
        const TState &St = ButtonStates[i];
        Cell(Button, Button, PainterFor(Button, i % 2 ? "Flat" : "Basic"),
            Bounds(LabelW + int(i) * (BW + Gap), Y, BW, S(60)),
            [&](TZpStyleComponent &P) {
                P.SetControlCaptionInfo1(ButtonCaption);
                P.SetControlCaptionInfo2(Second);
                P.SetControlImageIndex1(2);
                P.SetControlImageLayout1(blGlyphTop);
                if (St.Setup)
                    St.Setup(P);
            },
            St.Hot);
    }
    Y += S(60) + Gap;

    // ---- timer buttons
    const std::vector<TState> TimerStates = {ButtonStates[0], ButtonStates[1], ButtonStates[2], ButtonStates[5],
        ButtonStates[9], ButtonStates[11]};
    Label(16, Y + 14, QStringLiteral("Timer buttons"), 14, true);
    Y += 22;
    const int TimerColumn = 74;
    // Header adds Gap to the width it gets, so Gap is taken off first and the step comes out as
    // 74, the same as in StateRows. The fixed 74 leaves room for the names over buttons only 28 or
    // 42 pixels wide.
    Header(TimerStates, TimerColumn - Gap);
    StateRows({"Basic", "Flat", "AppModuleList", "AppISMenu"}, TimerStates, Timer, Timer, S(28), S(24), TimerColumn,
        [](TZpStyleComponent &P) {
            P.SetControlImageIndex1(3);
            P.SetControlCanCenterImage1(true);
        });

    // ---- tabs
    const std::vector<TState> TabStates = {ButtonStates[0], ButtonStates[1], ButtonStates[2],
        {"selected", [](TZpStyleComponent &P) { P.SetButtonIsDown(true); }},
        {"focused",
            [](TZpStyleComponent &P) {
                P.SetButtonIsDown(true);
                P.SetControlIsFocusedOnForeground(true);
            }},
        {"blink phase", Blink}, ButtonStates[9], ButtonStates[11]};
    auto *TabCaption = Caption(new TZpCaptionedComponentCaptionWWfAlTEe(Tab, Strip), QStringLiteral("Karta"));
    const int TW = S(96), TH = S(26);
    Label(16, Y + 14, QStringLiteral("Tabs"), 14, true);
    Y += 22;
    Header(TabStates, TW);
    // A tab is a collection item and not a control, so Strip serves as the window that is sized
    // and gives the DPI, while Tab is the object drawn. Tab has a single instance that plays every
    // tab of the picture.
    StateRows({"Basic", "Windows", "Flat", "AppModuleList", "AppISMenu"}, TabStates, Strip, Tab, TW, TH, TW + Gap,
        [&](TZpStyleComponent &P) {
            P.SetControlCaptionInfo1(TabCaption);
            P.SetControlImageIndex1(2);
        });
    // Strips with their tabs, and tabs turned by 90 degrees.
    for (const char *Style : {"Basic", "Windows", "Flat"}) {
        Label(16, Y + TH / 2 + 5, QStringLiteral("%1 strip").arg(QString::fromLatin1(Style)), 12);
        const int StripW = 4 * TW;
        Cell(Strip, Strip, PainterFor(Strip, Style), Bounds(LabelW, Y, StripW, TH), {}, false);
        // This painter paints nothing. It is created only to ask the style for the spacing between
        // tabs, which is then scaled to the DPI before the tabs are placed.
        std::unique_ptr<TZpStyleComponent> Measure(
            PainterFor(Tab, Style).Create(Strip, nullptr, Rect(0, 0, 10, TH), nullptr, {}, {}, clNone, 0));
        const int Spacing = E->GetDPIpix(Measure->GetHSpacing());
        // The selected tab comes last, over its neighbours, as a strip paints them.
        for (int t : {0, 2, 1}) {
            // The strip is already in the image and the tabs go on top of it. With no spacing,
            // three tabs of 96 pixels after a margin of 4 end at 292 of the strip's 384 pixels at
            // 96 DPI.
            const TRect Where = Bounds(LabelW + S(4) + t * (TW + Spacing), Y, TW, TH);
            Cell(Strip, Tab, PainterFor(Tab, Style), Where,
                [&](TZpStyleComponent &P) {
                    P.SetControlCaptionInfo1(TabCaption);
                    P.SetButtonIsDown(t == 1);
                },
                t == 2);
        }
        Y += TH + Gap;
    }
    Label(16, Y + S(60), QStringLiteral("Tabs at 90°"), 12);
    // Width and height change places for turned tabs: the cell is TH wide and S(96) tall. Columns
    // 0 to 3 are Basic and 4 to 7 Windows, and within each four come the plain, selected, hot and
    // disabled tab.
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 4; ++i) {
            const char *Style = s ? "Windows" : "Basic";
            Cell(Strip, Tab, PainterFor(Tab, Style), Bounds(LabelW + (s * 4 + i) * (TH + Gap), Y, TH, S(96)),
                [&](TZpStyleComponent &P) {
                    P.SetControlCaptionInfo1(TabCaption);
                    P.SetButtonIsDown(i == 1);
                    if (i == 3)
                        P.SetControlIsEnabled(false);
                },
                i == 2, 90);
        }
    Y += S(96) + Gap;

    // ---- check boxes and radio buttons
    const std::vector<TState> CheckStates = {ButtonStates[0], ButtonStates[1], ButtonStates[2], ButtonStates[8],
        ButtonStates[13], ButtonStates[12], ButtonStates[9], ButtonStates[10], ButtonStates[11]};
    const int CW = S(112), CH = S(22);
    for (bool IsRadio : {false, true}) {
        // The cast gives both branches one type, as pointers to two different control classes have
        // no common type of their own here.
        TStyledControl *Control = IsRadio ? static_cast<TStyledControl *>(Radio) : Check;
        auto *C1 = Caption(new TZpCaptionedComponentCaptionWWtAlAVtTEeRGNf(Control, Control),
            IsRadio ? QStringLiteral("Možnost") : QStringLiteral("Souhlasím"));
        Label(16, Y + 14, IsRadio ? QStringLiteral("Radio buttons") : QStringLiteral("Check boxes"), 14, true);
        Y += 22;
        Header(CheckStates, CW);
        for (TZpCheckState State : {acbUnchecked, acbChecked, acbGrayed}) {
            // Indexed by the enumerator itself, so the names must stay in the order of the values
            // of TZpCheckState, starting at 0.
            const char *Names[] = {"unchecked", "checked", "grayed"};
            Label(16, Y + CH / 2 + 5, QString::fromLatin1(Names[State]), 12);
            for (size_t i = 0; i < CheckStates.size(); ++i) {
                const TState &St = CheckStates[i];
                Cell(Control, Control, PainterFor(Control), Bounds(LabelW + int(i) * (CW + Gap), Y, CW, CH),
                    [&](TZpStyleComponent &P) {
                        P.SetControlCaptionInfo1(C1);
                        P.SetControlIconState(State);
                        if (St.Setup)
                            St.Setup(P);
                    },
                    St.Hot);
            }
            Y += CH + Gap;
        }
    }

    // ---- panels: every style of every theme
    Label(16, Y + 14, QStringLiteral("Panels of every style of every theme"), 14, true);
    Y += 22;
    // At 96 DPI the floor of 124 wins over 96, at 144 DPI the cell is 144 wide. The headings over
    // the columns are not scaled and need that floor.
    const int PW = std::max(S(96), 124), PH = S(22);
    for (int V = 0; V < int(vsOldStyle); ++V)
        Label(LabelW + V * (PW + Gap), Y + 12, ZpVisualStyleName(TZpControlVisualStyle(V)), 10);
    Y += 18;
    auto *PanelCaption = Caption(new TZpCaptionedComponentCaptionWWfAc(Panel, Panel), QStringLiteral("Panel"));
    const std::pair<const char *, TZpThemeClass> Themes[] = {
        {"Basic", TZpThemeClass::Of<TZpThemeBasic>()}, {"Windows", TZpThemeClass::Of<TZpThemeWindows>()},
        {"Production", TZpThemeClass::Of<TZpThemeProduction>()}, {"Testing", TZpThemeClass::Of<TZpThemeTesting>()},
        {"Developer", TZpThemeClass::Of<TZpThemeDeveloper>()}, {"DeveloperB", TZpThemeClass::Of<TZpThemeDeveloperB>()},
    };
    for (const auto &[Name, Theme] : Themes) {
        // The theme is set for the whole core, and it must be active before PainterFor looks up
        // the style by name for this row.
        GetZpCore()->SetActiveTheme(Theme);
        Label(16, Y + PH / 2 + 5, QString::fromLatin1(Name), 12);
        for (int V = 0; V < int(vsOldStyle); ++V)
            Cell(Panel, Panel, PainterFor(Panel, ZpVisualStyleName(TZpControlVisualStyle(V))),
                Bounds(LabelW + V * (PW + Gap), Y, PW, PH),
                [&](TZpStyleComponent &P) { P.SetControlCaptionInfo1(PanelCaption); }, false);
        Y += PH + Gap;
    }
    // Basic is put back because the theme outlives this call, and the next section looks up its
    // buttons and tabs again.
    GetZpCore()->SetActiveTheme(TZpThemeClass::Of<TZpThemeBasic>());
    Bottom = Y;
}

TEST(StyleGallery, EveryStyleInEveryStateAt96And144DPI)
{
    FreshCore();
    {
        // The inner block ends the gallery, with its form, controls and captions, before
        // FreeZpCore takes away the core they use.
        Gallery G;
        // The widest button row sets the width: at 144 DPI the last of 14 cells starts at 190 + 13
        // * 183 = 2569 and ends at 2737. The height is only a reserve, cut down to the used rows
        // before saving.
        G.Image = QImage(2800, 4000, QImage::Format_ARGB32_Premultiplied);
        G.Image.fill(QColor(0xF0, 0xF0, 0xF0));
        int Bottom96 = 0, Bottom144 = 0;
        G.Section(96, 0, Bottom96);
        G.Section(144, Bottom96 + 20, Bottom144);
        const QImage Out = G.Image.copy(0, 0, G.Image.width(), Bottom144 + 10);
        const QString File = QProcessEnvironment::systemEnvironment().value("ZP_TEST_BINARY_DIR") + "/styles.png";
        ASSERT_TRUE(Out.save(File, "PNG"));
        // Only a sign that the section really moved down the image. The look of the painters is
        // not compared with anything; that is left to whoever opens the picture.
        EXPECT_GT(Bottom96, 600);
    }
    FreeZpCore();
    TZpStyleComponent::FreeStyleCaches();
}

} // namespace ZpStyleGalleryHelpers
