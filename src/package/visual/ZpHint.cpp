// The package hint window and its installation.
#include "package/visual/ZpHint.h"

#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Threads.h"

#include <QApplication>
#include <QPropertyAnimation>

#include <climits>

namespace {

// A hint as handed to the window: the text to show and the package control it came from.
struct TParsedHint
{
    QString Text;
    // Null for a hint without a valid prefix, which CalcHintRect then shows as plain text without
    // image lists.
    TObject *Source = nullptr;
};

// "#1" and the hexadecimal number of a live control, then the text. Only the registry of live
// controls resolves the number: an unknown number shows the text after the prefix without a
// source, digits that are not hexadecimal show the whole text as plain text.
TParsedHint ParseHint(const QString &AHint)
{
    if (AHint.size() < 9 || AHint.at(0) != QChar(u'\x01'))
        return {AHint, nullptr};
    const QString Digits = AHint.mid(1, ZpHintPrefixLength - 1);
    // The digits are checked one by one because toULongLong alone is more lenient: in base 16 it
    // also takes a leading "0x" and surrounding spaces.
    for (QChar C : Digits) {
        const char16_t U = C.unicode();
        if (!((U >= u'0' && U <= u'9') || (U >= u'A' && U <= u'F') || (U >= u'a' && U <= u'f')))
            return {AHint, nullptr};
    }
    bool Ok = false;
    const std::uint64_t Ident = Digits.toULongLong(&Ok, 16);
    if (!Ok)
        return {AHint, nullptr};
    return {AHint.mid(ZpHintPrefixLength), ZpHintSource(Ident)};
}

THintWindowClass ZpHintWindowClass()
{
    return [](TComponent *AOwner) -> THintWindow * { return new TZpHintWindow(AOwner); };
}

THintWindowClass PlatformHintWindowClass()
{
    return [](TComponent *AOwner) { return new THintWindow(AOwner); };
}

} // namespace

void InitializeZpHint()
{
    // The flag tells the control bases to put their identity into hints, and TZpHintWindow is what
    // strips it again, so flag and window class have to change together.
    SetZpHintInitialized(true);
    SetHintWindowClass(ZpHintWindowClass());
}

void RestoreOriginalHint()
{
    if (!IsZpHintInitialized())
        return;
    SetZpHintInitialized(false);
    SetHintWindowClass(PlatformHintWindowClass());
}

// ---------------------------------------------------------------------------------------------

TZpHintWindow::TZpHintWindow(TComponent *AOwner) : THintWindow(AOwner)
{
    GetZpCore()->RegisterNewZpForm(this);
    // The system DPI's entry until the hint is shown on a monitor.
    FFormDPIInfo = GetZpCore()->GetDPIInfoForDPI(0);
    FMonitorPPI = GetScreenPixelsPerInch();
    SetDoubleBuffered(false);
    FTextTitleDPI = 96;
    FTextContentDPI = 96;
    FTitleHotURL.clear();
    FContentHotURL.clear();
    FTitleEnabled = false;
    // Both texts are still null at this point, so MakeText builds plain ones even when the DPI
    // already equals the preset 96. Later code uses the two pointers without a null test.
    SetTitleHTMLEnabled(false);
    SetContentHTMLEnabled(false);
}

TZpHintWindow::~TZpHintWindow()
{
    // The core may answer null here, and then there is no registration left to undo.
    if (TZpCore *Core = GetZpCore(true))
        Core->RemoveFromStructures(this);
    FTextContent.reset();
    FTextTitle.reset();
}

void TZpHintWindow::Loaded()
{
    THintWindow::Loaded();
    DPIChanged();
}

void TZpHintWindow::DPIChanged()
{
    // FMonitorPPI is the remembered key: when the core reports a change, the entry is looked up
    // again from it, so it must be up to date before this call.
    FFormDPIInfo = GetZpCore()->GetDPIInfoForDPI(FMonitorPPI);
}

void TZpHintWindow::RestartAfterDPIChange()
{
    // The cancel comes first so that the application builds the hint afresh. Activating it leads
    // back into CalcHintRect and ActivateHintData, so callers must have stored the new DPI entry
    // beforehand.
    CallApplicationCancelHint();
    CallApplicationActivateHint(GetMouseCursorPosOnScreen());
}

TZpDPIInfo *TZpHintWindow::GetDPIInfo()
{
    return GetZpCore()->GetDPIInfo(this);
}

TZpImageList *TZpHintWindow::GetCoreZpImageList(TCoreImageListType ImageListType)
{
    return GetDPIInfo()->GetCoreZpImageList(ImageListType, false);
}

int TZpHintWindow::GetDPIpix(int Pix)
{
    return GetDPIInfo()->GetDPIpix(Pix);
}

void TZpHintWindow::GetCoreFont(QString &Name, int &Height)
{
    GetDPIInfo()->GetCoreFontNameAndHeight(Name, Height);
}

void TZpHintWindow::MakeText(std::unique_ptr<THTMLTextString> &Text, int &TextDPI, bool NewValue, bool Bold)
{
    // A null text gives false here, the same as a plain one; the separate test of Text below keeps
    // a missing object from passing as a reusable plain one.
    const bool IsMarkup = dynamic_cast<THTMLString *>(Text.get()) != nullptr;
    const int DPI = GetDPIInfo()->GetDPIActual();
    if (Text && IsMarkup == NewValue && TextDPI == DPI)
        return;
    // The replacement starts with the old object's image list, and AssignTo below carries over
    // further state from the old text.
    TZpImageList *List = Text ? Text->ImageList() : nullptr;
    std::unique_ptr<THTMLTextString> New;
    if (NewValue)
        New = std::make_unique<THTMLString>(this, true, false, List, TPoint(0, 0), teNone, true, afLeft, Caption(),
            false, TColor(0x0000FF), TColor(0xFF0000), false);
    else
        New = std::make_unique<TTextString>(this, true, false, List, TPoint(0, 0), teNone, true, afLeft, Caption(),
            false, TColor(0x0000FF), TColor(0xFF0000), false);
    TextDPI = DPI;
    if (Bold)
        New->SetInitFontStyle(TFontStyles{fsBold});
    if (Text)
        Text->AssignTo(*New);
    // This frees the old object, so a pointer obtained earlier from TextTitle or TextContent
    // dangles once the kind or the DPI has changed.
    Text = std::move(New);
}

void TZpHintWindow::SetTitleHTMLEnabled(bool NewValue)
{
    // Cleared even when MakeText keeps the existing object, so a link from the previous hint does
    // not linger.
    FTitleHotURL.clear();
    MakeText(FTextTitle, FTextTitleDPI, NewValue, true);
}

void TZpHintWindow::SetContentHTMLEnabled(bool NewValue)
{
    FContentHotURL.clear();
    MakeText(FTextContent, FTextContentDPI, NewValue, false);
}

void TZpHintWindow::CreateParams(TCreateParams &Params)
{
    THintWindow::CreateParams(Params);
    // The drop shadow and saved bits are the window system's business here.
    Params.ExStyle = (Params.ExStyle | WS_EX_TOOLWINDOW) & ~WS_EX_CLIENTEDGE;
    // Assigned outright, so style bits set by the base are dropped, whereas the extended style
    // above keeps its other bits.
    Params.Style = WS_POPUP | WS_BORDER;
}

TRect TZpHintWindow::CalcHintRect(int MaxWidth, const QString &AHint, void *)
{
    const TParsedHint Hint = ParseHint(AHint);
    QString Text = Hint.Text;

    bool Markup = false;
    TZpImageList *List1 = nullptr, *List2 = nullptr;
    // The grid interface is tried before the control classes, so that a grid's draw type decides
    // about markup even if the grid is also a TZpWinControl. With a null source all three casts
    // fail and the defaults stay.
    IZpGridHintSource *Grid = dynamic_cast<IZpGridHintSource *>(Hint.Source);
    if (Grid) {
        List1 = Grid->ZpGridHintImageList1();
        List2 = Grid->ZpGridHintImageList2();
        Markup = Grid->ZpGridHintDrwType() == drw_html;
    } else if (auto *G = dynamic_cast<TZpGraphicControl *>(Hint.Source)) {
        List1 = G->ShowHintWithImageList1();
        List2 = G->ShowHintWithImageList2();
        Markup = G->ShowHintInHTMLMode();
    } else if (auto *W = dynamic_cast<TZpWinControl *>(Hint.Source)) {
        List1 = W->ShowHintWithImageList1();
        List2 = W->ShowHintWithImageList2();
        Markup = W->ShowHintInHTMLMode();
    }
    // Must precede the loop below: these calls may replace the text objects, and lists and fonts
    // set earlier would go to the discarded ones.
    SetTitleHTMLEnabled(Markup);
    SetContentHTMLEnabled(Markup);
    QString FontName;
    int FontHeight = 0;
    GetCoreFont(FontName, FontHeight);
    for (THTMLTextString *T : {FTextTitle.get(), FTextContent.get()}) {
        T->SetImageList(List1);
        T->SetImageList2(List2);
        T->SetInitFontName(FontName);
        T->SetInitFontHeight(FontHeight);
        T->SetInitFontColor(TColor(0));
    }
    Font()->Assign(GetScreenHintFont());
    GetDPIInfo()->RepairFont(Font());

    // A negative width means no limit from the caller; CMTextChanged passes -1.
    if (MaxWidth < 0)
        MaxWidth = INT_MAX;
    int Average = 0;
    if (TStyleObj *Style = FTextContent->InitStyle())
        Average = Style->TextMetric().tmAveCharWidth;
    // With an average character width of 6 the limit is 480 pixels, or 300 if MaxWidth is 300.
    // Without a style the average counts as 1, which gives 80. The product is formed in 64 bits so
    // that it cannot overflow before the minimum is taken.
    const int W = int(std::min<long long>(80LL * std::max(Average, 1), MaxWidth));

    QString Title;
    const auto Break = Text.indexOf(QLatin1String("\r\n"));
    // Only a grid in drw_textwtitle mode gets a title, and only if there is a line break. A break
    // at position 0 still counts and gives an empty title.
    FTitleEnabled = Grid && Grid->ZpGridHintDrwType() == drw_textwtitle && Break >= 0;
    if (FTitleEnabled) {
        // "Total\r\nSum of rows" breaks at 5: the title becomes "Total" and the content "Sum of
        // rows" indented by two spaces.
        Title = Text.left(Break);
        Text = QStringLiteral("  ") + Text.mid(Break + 2);
    }
    // Set even without a title, so that the previous hint's title does not remain in the object.
    FTextTitle->SetValue(Title);
    FTextContent->SetValue(Text);

    const int M = GetDPIpix(2);
    const TRect Start(M, M, M + W, M);
    // Measured at the width, then set to exactly what the text needs.
    auto Fit = [&Start](THTMLTextString *T) {
        T->SetRect(Start);
        TRect N = T->NeededRect();
        // The height is collapsed again so that the second measurement depends on the narrowed
        // width alone; the lines are thus wrapped for the rectangle finally stored.
        N.Bottom = N.Top;
        T->SetRect(N);
        N = T->NeededRect();
        T->SetRect(N);
        return N;
    };
    TRect Result;
    if (!FTitleEnabled) {
        Result = Fit(FTextContent.get());
    } else {
        const TRect T = Fit(FTextTitle.get());
        TRect C = Fit(FTextContent.get());
        // Both texts were fitted from the same top margin. With a margin of 2, a title ending at
        // 18 and content from 2 to 34, the content moves to 20 to 52, which leaves the margin as a
        // gap between them.
        C.Offset(0, T.Bottom);
        FTextContent->SetRect(C);
        Result = T;
        Result.Right = std::max(Result.Right, C.Right);
        Result.Bottom = C.Bottom;
    }
    // Moving the left and top edges to 0 takes the starting margin into the size. The scaled 4
    // pixels added here are for the right side; ActivateHintData adds the same amount at the
    // bottom.
    Result.Right += GetDPIpix(4);
    Result.Left = 0;
    Result.Top = 0;
    return Result;
}

void TZpHintWindow::ActivateHintData(TRect Rect, const QString &AHint, void *)
{
    FActivating = true;
    // The caption keeps the identity prefix, because CMTextChanged feeds it to CalcHintRect again.
    // FActivating is already set, so this change does not trigger a new measurement.
    SetCaption(AHint);
    TRect R = Rect;
    R.Bottom += GetDPIpix(4);
    SetBounds(R.Left, R.Top, R.Width(), R.Height());

    TMonitor *Monitor = GetScreenMonitorFromPoint(R.TopLeft(), mdNearest);
    if (Monitor) {
        // Another DPI: the hint is built again there. The entries are compared, not the DPI values,
        // so that a zoom does not restart it for ever.
        TZpDPIInfo *Entry = GetZpCore()->GetDPIInfoForDPI(Monitor->PixelsPerInch());
        // FRestarting limits this to one restart: the nested call made through the application
        // goes on to show the window even if the entry differs once more.
        if (Entry != FFormDPIInfo && !FRestarting) {
            FFormDPIInfo = Entry;
            FMonitorPPI = Monitor->PixelsPerInch();
            FRestarting = true;
            // The nested activation sets and clears this flag itself, and this outer call returns
            // without reaching the reset at its end.
            FActivating = false;
            try {
                RestartAfterDPIChange();
            } catch (...) {
                // Without this reset a failed restart would block rebuilding for later monitor
                // changes.
                FRestarting = false;
                throw;
            }
            FRestarting = false;
            return;
        }
    }
    int W = R.Width(), H = R.Height();
    if (Monitor) {
        const TRect B = Monitor->BoundsRect();
        W = std::min(W, B.Width());
        H = std::min(H, B.Height());
        const TPoint M = GetMouseCursorPosOnScreen();
        // With a monitor bottom of 1080, a top of 1060 and a height of 40 the hint would end at
        // 1100; with the cursor at 1050 it moves up to 1010 and ends at the cursor.
        if (R.Top + H > B.Bottom)
            R.Top = M.Y - H;
        if (R.Left + W > B.Right)
            R.Left = M.X - W;
        // Checked after the shift to the left of the cursor, since that shift can push a wide hint
        // past the left edge.
        if (R.Left < B.Left)
            R.Left = B.Left;
    }
    SetBounds(R.Left, R.Top, W, H);
    QWidget::setGeometry(R.Left, R.Top, W, H);
    const std::uint32_t Now = GetTickCount();
    // Hints following each other within 250 ms appear without a fade, as do long ones; the
    // identity prefix counts towards the 100 characters. The unsigned difference survives a wrap
    // of the tick counter: from 0xFFFFFF00 to 0x40 it is 320. FEverActive covers the first hint,
    // when FLastActive holds no real time.
    StartShowAnimation((!FEverActive || Now - FLastActive > 250) && AHint.size() < 100);
    // Set before the window becomes visible, so that showing a hint does not take the activation
    // from the window in use.
    QWidget::setAttribute(Qt::WA_ShowWithoutActivating);
    QWidget::setVisible(true);
    QWidget::raise();
    Invalidate();
    FLastActive = GetTickCount();
    FEverActive = true;
    FActivating = false;
}

void TZpHintWindow::StartShowAnimation(bool Wanted)
{
    // A fade still in progress is removed first, otherwise two animations would drive the same
    // opacity.
    if (FFade) {
        FFade->stop();
        delete FFade;
        FFade = nullptr;
    }
    // Only the fade of the desktop's tooltip effects; no slide.
    if (!Wanted || !QApplication::isEffectEnabled(Qt::UI_AnimateTooltip) ||
        !QApplication::isEffectEnabled(Qt::UI_FadeTooltip)) {
        // Set explicitly because an interrupted fade leaves the window partly transparent.
        QWidget::setWindowOpacity(1.0);
        return;
    }
    FFade = new QPropertyAnimation(this, "windowOpacity", this);
    FFade->setDuration(100);
    FFade->setStartValue(0.0);
    FFade->setEndValue(1.0);
    QObject::connect(FFade, &QPropertyAnimation::finished, this, [this] {
        // This runs inside the animation's own signal, so deletion is left to the event loop. The
        // pointer is cleared at once to keep the next call from deleting the object a second time.
        FFade->deleteLater();
        FFade = nullptr;
    });
    FFade->start();
}

bool TZpHintWindow::Fading() const
{
    return FFade && FFade->state() == QAbstractAnimation::Running;
}

void TZpHintWindow::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_DPICHANGED) {
        // The high word carries the vertical DPI: 0x00900090 gives 144. The entry is updated
        // before the restart, so the new layout is measured with it.
        FMonitorPPI = HIWORD(Message.WParam);
        FFormDPIInfo = GetZpCore()->GetDPIInfoForDPI(FMonitorPPI);
        THintWindow::Dispatch(Message);
        RestartAfterDPIChange();
        return;
    }
    THintWindow::Dispatch(Message);
}

void TZpHintWindow::CMTextChanged(TMessage &Message)
{
    THintWindow::CMTextChanged(Message);
    // While the hint is activated the texts were just laid out for the application's width:
    // measuring them again without a limit would leave them wider than the window.
    if (FActivating)
        return;
    // With no limit given, only the 80-character width wraps the text. The window keeps its
    // position and takes the new size.
    const TRect R = CalcHintRect(-1, Caption(), nullptr);
    SetBounds(Left(), Top(), R.Width(), R.Height());
}

void TZpHintWindow::Paint()
{
    TCanvas *C = Canvas();
    const TRect R = ClientRect();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->FillRect(R);
    // A thin flat frame instead of the system's border.
    C->Brush()->SetColor(TColor(0xA0A0A0));
    C->FrameRect(R);
    C->Brush()->SetStyle(bsClear);
    // Neither call passes a rectangle: the texts are drawn where CalcHintRect last placed them, so
    // it must have run for the current hint.
    if (FTitleEnabled)
        FTextTitle->Paint(C, true, clNone, clNone, clNone, clNone, shmNone, nullptr, TPoint(-1, -1), FTitleHotURL);
    FTextContent->Paint(C, true, clNone, clNone, clNone, clNone, shmNone, nullptr, TPoint(-1, -1), FContentHotURL);
}
