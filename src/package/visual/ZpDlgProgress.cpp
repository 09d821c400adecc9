/*
 * Runs a caller's row loop behind a modal progress window, on the window's own thread. Execute
 * creates the form, shows it modally and deletes it, while the form moves itself from start to
 * work to close by messages posted to its own queue. Each finished row is followed by a pass of
 * the message queue, which is how clicks and repaints get in during the run. The component counts
 * errors and warnings and shows them on the form; the form reads the counts back at the end to
 * decide whether it may close by itself.
 */
#include "package/visual/ZpDlgProgress.h"

#include "package/visual/ZpDialogParts.h"
#include "package/visual/ZpMsgDlg.h"
#include "package/visual/ZpPanel.h"
#include "platform/Application.h"
#include "platform/StringList.h"
#include "platform/Threads.h"

#include <algorithm>

namespace {

// A private message: the run starts by it after the first activation, or after the show where
// the window system gives no activation.
constexpr UINT WM_DoStart = WM_USER + 1236;

const QString &DefaultTitle()
{
    static const QString Title = QString::fromUtf16(u"Zpracování dat");
    return Title;
}

void SetTabOrderOf(TControl *Control, int Order)
{
    // The parts hand out plain TControl pointers; one that is not a windowed control has no tab
    // order and is passed over.
    if (auto *Win = dynamic_cast<TWinControl *>(Control))
        Win->SetTabOrder(Order);
}

// The screen cursor is the hourglass for the scope and comes back however the scope is left.
class TBusyCursor
{
public:
    TBusyCursor() : FSaved(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }
    ~TBusyCursor() { Screen->SetCursor(FSaved); }
    // A copy would put the saved cursor back a second time, at the end of its own scope.
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;

private:
    TCursor FSaved;
};

} // namespace

// ---------------------------------------------------------------------------------------------

TDialogProgress::TDialogProgress(TComponent *AOwner, TZpDlgProgress *Parent) : TZpForm(AOwner, 0), FParent(Parent)
{
    Build();
}

TDialogProgress::~TDialogProgress() = default;

void TDialogProgress::Build()
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    // Fetched before the first child control is created, so an unregistered factory throws while
    // the form is still empty.
    IZpDialogParts *Parts = ZpDialogParts();

    QString Name = QStringLiteral("DialogProgress");
    // Takes the plain name if it is free among FParent's components, otherwise DialogProgress_1,
    // DialogProgress_2 and so on up to the first free one.
    if (FParent && FParent->FindComponent(Name)) {
        for (int I = 1;; ++I) {
            const QString Candidate = QStringLiteral("%1_%2").arg(Name).arg(I);
            if (!FParent->FindComponent(Candidate)) {
                Name = Candidate;
                break;
            }
        }
    }
    SetName(Name);
    SetTranslateType(trBasic);
    SetTranslateModul(trmZephro);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetCaption(FParent && !FParent->Title().isEmpty() ? FParent->Title() : DefaultTitle());

    // The small size is set only so that the outer height and width belonging to it can be read
    // back as the minimum; the opening size of 562 by 395 follows.
    SetClientWidth(Px(375));
    SetClientHeight(Px(185));
    Constraints()->SetMinHeight(Height());
    Constraints()->SetMinWidth(Width());
    SetClientWidth(Px(562));
    SetClientHeight(Px(395));
    SetPosition(poOwnerFormCenter);
    SetShowHint(true);
    OnClose = [this](TObject *Sender, TCloseAction &Action) { FormClose(Sender, Action); };
    OnShow = [this](TObject *Sender) { DoOnShow(Sender); };
    OnActivate = [this](TObject *Sender) { DoOnActivate(Sender); };

    FZpPanelButtons = new TZpPanel(this);
    FZpPanelButtons->SetName(QStringLiteral("ZpPanelButtons"));
    FZpPanelButtons->SetParent(this);
    FZpPanelButtons->SetCaption(QString());
    FZpPanelButtons->SetHeight(Px(30));
    FZpPanelButtons->SetAlign(alBottom);
    FZpPanelButtons->SetBevelOuter(bvNone);
    FZpPanelContent = new TZpPanel(this);
    FZpPanelContent->SetName(QStringLiteral("ZpPanelContent"));
    FZpPanelContent->SetParent(this);
    FZpPanelContent->SetCaption(QString());
    FZpPanelContent->SetAlign(alClient);
    FZpPanelContent->SetBevelOuter(bvNone);
    FZpPanelContent->SetBorderWidth(Px(4));

    // The parent is the form, not a panel, so the box lies over the top right corner of the
    // content panel and takes no part in its layout.
    FZpCheckBoxAutoClose = Parts->CreateCheckBox(this, this);
    TControl *Check = FZpCheckBoxAutoClose->Control();
    Check->SetName(QStringLiteral("ZpCheckBoxAutoClose"));
    FZpCheckBoxAutoClose->SetCaption1(QStringLiteral(" zavři po dokončení "));
    Check->SetLeft(Px(432));
    Check->SetTop(Px(3));
    // A caption wider in this font than the design's still ends inside the form.
    if (Check->Left() + Check->Width() > ClientWidth() - Px(4))
        Check->SetLeft(std::max(0, ClientWidth() - Px(4) - Check->Width()));
    FZpCheckBoxAutoClose->SetUseRecoloring(false);
    // Anchored after the last change of Left, so that the distance to the right edge kept on
    // resizing is the final one.
    Check->SetAnchors(TAnchors{akTop, akRight});
    // Set before OnChange is attached, so that the starting value is not written back to the
    // component.
    FZpCheckBoxAutoClose->SetChecked(FParent ? FParent->AutoClose() : true);
    FZpCheckBoxAutoClose->SetOnChange([this](TObject *Sender) { ZpCheckBoxAutoCloseChange(Sender); });
    FZpPanelContent->SetTabOrder(0);
    FZpPanelButtons->SetTabOrder(1);
    SetTabOrderOf(Check, 2);

    auto MakeButton = [&](const char16_t *ControlName, int Left, int Width, TAlign Align, const char16_t *Caption,
                          int Image) {
        IZpDlgButton *B = Parts->CreateButton(this, FZpPanelButtons);
        B->Control()->SetName(QString::fromUtf16(ControlName));
        // Left is set before Align because controls with the same alignment line up by position:
        // the two alLeft buttons have 0 and 90 and keep that order.
        B->Control()->SetLeft(Px(Left));
        B->Control()->SetWidth(Px(Width));
        B->Control()->SetAlign(Align);
        B->SetCaption(QString::fromUtf16(Caption));
        B->SetImageIndex(Image);
        return B;
    };
    FZpImBtnOK = MakeButton(u"ZpImBtnOK", 0, 75, alRight, u"&Zavřít", 2);
    FZpImBtnOK->SetDefault(true);
    FZpImBtnOK->SetOnPress([this](TObject *Sender) { ZpImBtnOKClick(Sender); });
    FZpImBtnPrerusit = MakeButton(u"ZpImBtnPrerusit", 0, 90, alLeft, u"&Přerušit", 156);
    // This button and the resume button wait for SetButtons: Start enables interrupting, and an
    // interruption enables resuming.
    FZpImBtnPrerusit->Control()->SetEnabled(false);
    FZpImBtnPrerusit->SetCancel(true);
    FZpImBtnPrerusit->SetOnPress([this](TObject *Sender) { ZpImBtnPrerusitClick(Sender); });
    FZpImBtnPokracovat = MakeButton(u"ZpImBtnPokracovat", 90, 90, alLeft, u"&Pokračovat", 132);
    FZpImBtnPokracovat->Control()->SetEnabled(false);
    FZpImBtnPokracovat->SetOnPress([this](TObject *Sender) { ZpImBtnPokracovatClick(Sender); });
    SetTabOrderOf(FZpImBtnOK->Control(), 0);
    SetTabOrderOf(FZpImBtnPrerusit->Control(), 1);
    SetTabOrderOf(FZpImBtnPokracovat->Control(), 2);

    FZpGroupBox = Parts->CreateGroupBox(this, FZpPanelContent);
    TWinControl *Box = FZpGroupBox->Control();
    Box->SetName(QStringLiteral("ZpGroupBox"));
    Box->SetAlign(alClient);
    FZpGroupBox->SetCaption(QString::fromUtf16(u"Průběh"));

    FZpBevel1 = Parts->CreateBevel(this, Box);
    FZpBevel1->Control()->SetName(QStringLiteral("ZpBevel1"));
    FZpBevel1->SetTranslateType(trNone);
    // The spacer keeps the top of the box free for the label, bar and edits placed by coordinates
    // below; the tree, aligned to the client area, takes what is left.
    FZpBevel1->Control()->SetHeight(Px(90));
    FZpBevel1->Control()->SetAlign(alTop);
    FZpBevel1->SetShapeSpacer();

    FZpTreeViewStatus = Parts->CreateTreeView(this, Box);
    FZpTreeViewStatus->Control()->SetName(QStringLiteral("ZpListViewStatus"));
    FZpTreeViewStatus->SetTranslateType(trNone);
    FZpTreeViewStatus->SetCaption(QString());
    FZpTreeViewStatus->SetLabelVisible(false);
    FZpTreeViewStatus->Control()->SetAlign(alClient);
    FZpTreeViewStatus->SetUseRecoloring(false);
    FZpTreeViewStatus->SetOption(0, true);

    const TAnchors LeftTopRight{akLeft, akTop, akRight};
    FZpLabelProgress = Parts->CreateLabel(this, Box);
    TControl *Label = FZpLabelProgress->Control();
    Label->SetName(QStringLiteral("ZpLabelProgress"));
    FZpLabelProgress->SetTranslateType(trNone);
    FZpLabelProgress->SetAutoSize(false);
    // The bounds come before the anchors, which then hold the margin of 8 on both sides while the
    // box is resized.
    Label->SetBounds(Px(8), Px(20), Box->Width() - 2 * Px(8), Px(14));
    FZpLabelProgress->SetTextEllipsisEnd(true);
    FZpLabelProgress->SetCaption(QStringLiteral("..."));
    Label->SetAnchors(LeftTopRight);

    FProgressBarProgress = Parts->CreateProgressBar(this, Box);
    TControl *Bar = FProgressBarProgress->Control();
    Bar->SetName(QStringLiteral("ProgressBarProgress"));
    Bar->SetBounds(Label->Left(), Label->Top() + Label->Height() + Px(3), Label->Width(), Px(18));
    Bar->SetAnchors(LeftTopRight);

    auto MakeEdit = [&](const char16_t *ControlName, const char16_t *Caption, int LabelWidth, int Width) {
        IZpDlgEdit *E = Parts->CreateEdit(this, Box);
        E->Control()->SetName(QString::fromUtf16(ControlName));
        // Without a caption the label strip is hidden and LabelWidth is not used, as for the
        // second edit of a pair.
        if (Caption) {
            E->SetCaption(QString::fromUtf16(Caption));
            E->SetLabelWidth(Px(LabelWidth));
        } else {
            E->SetLabelVisible(false);
        }
        E->Control()->SetWidth(Px(Width));
        E->Control()->SetHeight(Px(21));
        E->SetReadOnly(true);
        // The edits only display values, so Tab skips them although they get a place in the tab
        // order further down.
        E->SetWTabStop(false);
        E->SetUseRecoloring(false);
        return E;
    };
    // "value / value" pairs on a row at Top.
    auto MakePair = [&](int Top, IZpDlgEdit *&First, const char16_t *FirstName, const char16_t *Caption,
                        IZpDlgLabel *&Slash, const char16_t *SlashName, IZpDlgEdit *&Second,
                        const char16_t *SecondName) {
        // The caption strip lies inside the edit: 135 less 95 leaves 40 for the value, the same as
        // the second edit, which has no caption.
        First = MakeEdit(FirstName, Caption, 95, 135);
        First->Control()->SetLeft(Label->Left());
        First->Control()->SetTop(Top);
        Slash = Parts->CreateLabel(this, Box);
        Slash->Control()->SetName(QString::fromUtf16(SlashName));
        Slash->SetAutoSize(false);
        Slash->SetCaption(QStringLiteral("/"));
        // Placed by the real size of the first edit, so it must come after it. The slash is
        // centred in height: with unscaled numbers (21 - 14) / 2 gives 3 below Top.
        Slash->Control()->SetBounds(First->Control()->Left() + First->Control()->Width(),
                                    Top + (First->Control()->Height() - Px(14)) / 2, Px(5), Px(14));
        Second = MakeEdit(SecondName, nullptr, 0, 40);
        Second->Control()->SetLeft(Slash->Control()->Left() + Slash->Control()->Width());
        Second->Control()->SetTop(Top);
    };
    // Each row starts from the real height of the one above. Unscaled, the label covers 20 to 34,
    // the bar 37 to 55, the first row 59 to 80 and the second 84 to 105.
    const int Row1 = Bar->Top() + Bar->Height() + Px(4);
    MakePair(Row1, FZpEditHotovo, u"ZpEditHotovo", u"hotovo", FZpLabelHotovoZ, u"ZpLabelHotovoZ", FZpEditCelkem,
             u"ZpEditCelkem");
    const int Row2 = Row1 + FZpEditHotovo->Control()->Height() + Px(4);
    MakePair(Row2, FZpEditError, u"ZpEditError", u"# chyb / varování", FZpLabelChybZ, u"ZpLabelChybZ",
             FZpEditWarning, u"ZpEditWarning");

    // The time edits are set back from the label's right edge by their own width. 170 less 90 and
    // 160 less 80 both leave 80, so the two value fields stand exactly under each other.
    const int Right = Label->Left() + Label->Width();
    const TAnchors TopRight{akTop, akRight};
    FZpEditCasDokonceni = MakeEdit(u"ZpEditCasDokonceni", u"Čas dokončení", 90, 170);
    FZpEditCasDokonceni->Control()->SetLeft(Right - FZpEditCasDokonceni->Control()->Width());
    FZpEditCasDokonceni->Control()->SetTop(Row1);
    FZpEditCasDokonceni->Control()->SetHint(QString::fromUtf16(u"Předpokládaný čas dokončení"));
    FZpEditCasDokonceni->Control()->SetAnchors(TopRight);
    FZpEditCasTrvani = MakeEdit(u"ZpEditCasTrvani", u"Čas trvání", 80, 160);
    FZpEditCasTrvani->Control()->SetLeft(Right - FZpEditCasTrvani->Control()->Width());
    FZpEditCasTrvani->Control()->SetTop(Row2);
    FZpEditCasTrvani->Control()->SetHint(QString::fromUtf16(u"Aktuální čas trvání"));
    FZpEditCasTrvani->Control()->SetAnchors(TopRight);

    SetTabOrderOf(Bar, 0);
    SetTabOrderOf(FZpEditHotovo->Control(), 1);
    SetTabOrderOf(FZpEditCelkem->Control(), 2);
    SetTabOrderOf(FZpEditCasDokonceni->Control(), 3);
    SetTabOrderOf(FZpEditCasTrvani->Control(), 4);
    SetTabOrderOf(FZpEditError->Control(), 5);
    SetTabOrderOf(FZpTreeViewStatus->Control(), 6);
    SetTabOrderOf(FZpEditWarning->Control(), 7);
}

void TDialogProgress::WndProc(TMessage &Message)
{
    switch (Message.Msg) {
    // The private messages end here and are not passed on. Each step runs from the message loop,
    // after the code that posted it has returned.
    case WM_DoWork: DoWork(); return;
    case WM_DoClose: WMDoClose(); return;
    case WM_DoStart:
        // Showing and activating can each post a start; Start clears FPoprve, so the later message
        // does nothing.
        if (FPoprve)
            Start();
        return;
    default: TZpForm::WndProc(Message);
    }
}

void TDialogProgress::DoShow()
{
    TZpForm::DoShow();
    PostMessage(Handle(), WM_DoStart, 0, 0);
}

void TDialogProgress::DoOnShow(TObject *)
{
    // Set again at each show, which allows one new run.
    FPoprve = true;
}

void TDialogProgress::DoOnActivate(TObject *)
{
    // Through the queue: what the start's events raise reaches the message loop's handler.
    if (FPoprve)
        PostMessage(Handle(), WM_DoStart, 0, 0);
}

void TDialogProgress::Start()
{
    // Cleared before any event is fired, so that a handler that pumps messages cannot set off a
    // second start.
    FPoprve = false;
    // Emptied before OnStart, so that lines added by its handler stay in the list.
    FZpTreeViewStatus->Clear();
    FParent->DlgOnStart();
    SetButtons(false, true, false);
    FPrerus = false;
    FTime1 = Now();
    FStartTick = GetTickCount64();
    // Lets the first ShowProgress through without waiting for the refresh interval.
    FShownOnce = false;
    FAkt = 0;
    FRow = 0;
    FProcessed = 0;
    AddStatusText(asBegin, QStringLiteral("Start..."));
    FProgressBarProgress->SetPosition(0);

    // Without an OnRowCount handler the count stays 0, and the run goes to WM_DoClose without any
    // work step.
    int RowCount = 0;
    FParent->DlgOnRowCount(RowCount);
    if (RowCount > 0) {
        SetCount(RowCount);
        // Set back once more, since a handler of OnRowCount can have moved the position through
        // SetAkt.
        FAkt = 0;
        PostMessage(Handle(), WM_DoWork, 0, 0);
    } else {
        PostMessage(Handle(), WM_DoClose, 0, 0);
    }
}

void TDialogProgress::SetCount(int NewValue)
{
    // The work loop compares with FCount before each row, so a count set during the run lengthens
    // or shortens that run.
    FCount = NewValue;
    FProgressBarProgress->SetMaxValue(NewValue);
    FZpEditHotovo->SetTextValue(QString::number(FProgressBarProgress->Position()));
    FZpEditCelkem->SetTextValue(QString::number(NewValue));
    Repaint();
    Update();
}

void TDialogProgress::SetAkt(int NewValue)
{
    // FAkt is the loop's own counter: SetAkt(50) from a row event makes the loop go on with row
    // 51. FRow is the number shown, and follows FAkt only once a row has passed the end test.
    FAkt = NewValue;
    FRow = NewValue;
    ShowProgress(true);
}

// The changed fields are invalidated, not painted one by one: the pump that follows every row
// paints them together in one pass.
void TDialogProgress::ShowProgress(bool Force)
{
    const std::uint64_t Tick = GetTickCount64();
    // Rows can be far faster than the eye, so unforced calls within cRefreshMs of the last refresh
    // are dropped; OnGetProgressText is therefore not asked for each row.
    if (!Force && FShownOnce && Tick - FShownTick < cRefreshMs)
        return;
    FShownOnce = true;
    FShownTick = Tick;

    // Milliseconds become a fraction of a day, the unit FormatDateTime expects: 90000 / 86400000
    // is shown as 00:01:30.
    const double E = double(Tick - FStartTick) / MSecsPerDay;
    const QString Trvani = FormatDateTime(QStringLiteral("hh:nn:ss"), E);
    if (FZpEditCasTrvani->GetTextValue() != Trvani) {
        FZpEditCasTrvani->SetTextValue(Trvani);
        FZpEditCasTrvani->Control()->Invalidate();
    }
    const double Max = FProgressBarProgress->MaxValue();
    // The two outer E cancel out, leaving E × Max / (FRow + 1). After 10 seconds with FRow 19 of
    // 100 that is 10 × 100 / 20, shown as 00:00:50. The + 1 avoids a division by zero before the
    // first row.
    const QString Dokonceni = FormatDateTime(QStringLiteral("hh:nn:ss"), (E + E * Max / (FRow + 1)) - E);
    if (FZpEditCasDokonceni->GetTextValue() != Dokonceni) {
        FZpEditCasDokonceni->SetTextValue(Dokonceni);
        FZpEditCasDokonceni->Control()->Invalidate();
    }
    FProgressBarProgress->SetPosition(FRow);
    FProgressBarProgress->Control()->Invalidate();
    FZpEditHotovo->SetTextValue(QString::number(FRow));
    FZpEditHotovo->Control()->Invalidate();

    // Stays as the label's text when no handler fills it in.
    QString Text = QStringLiteral("...");
    FParent->DlgOnGetProgressText(Text);
    if (FZpLabelProgress->Caption() != Text) {
        FZpLabelProgress->SetCaption(Text);
        FZpLabelProgress->Control()->Invalidate();
    }
}

void TDialogProgress::SetButtons(bool OK, bool Prerusit, bool Pokracovat)
{
    FZpImBtnOK->Control()->SetEnabled(OK);
    FZpImBtnPrerusit->Control()->SetEnabled(Prerusit);
    FZpImBtnPokracovat->Control()->SetEnabled(Pokracovat);
}

bool TDialogProgress::StopRequested() const
{
    // Covers the interrupt button and the error limit (FPrerus), a dialog that has been given a
    // modal result, and the application quitting.
    return FPrerus || ModalResult() != mrNone || Application->Terminated();
}

void TDialogProgress::DoWork()
{
    // A resume while the loop runs (or a second posted start) must not nest a second loop.
    if (FWorking)
        return;
    struct TWorkingGuard
    {
        bool &Flag;
        // Clears the flag on each way out: the normal end, the return after a stop, and an
        // exception that the handlers below do not catch.
        ~TWorkingGuard() { Flag = false; }
    } Working{FWorking};
    FWorking = true;

    FZpGroupBox->SetCaption(QString::fromUtf16(u"Probíhá zpracování dat..."));
    // An interrupted run leaves this scope too, so the usual cursor is back while the dialog waits
    // for the user.
    TBusyCursor Busy;
    // Read once per call; a change made by a row event counts only from the next resume.
    const int EveryX = FParent->EventEveryXRow();
    try {
        // FAkt is not reset here, which is what makes resuming work: a run interrupted after row
        // 40 goes on with row 41.
        while (FAkt < FCount) {
            ++FAkt;
            bool IsEOF = false;
            // Asked before the row is counted as shown. If the data end at the eighth of ten rows,
            // FRow stays at 7 and the loop finishes as after a full run.
            FParent->DlgOnEOF(IsEOF);
            if (IsEOF)
                break;
            FRow = FAkt;
            ShowProgress(false);
            // An interval of 0 switches the event off and must be tested first, as it cannot be a
            // divisor.
            if (EveryX != 0 && FAkt % EveryX == 0)
                FParent->DlgOnEveryXRow();
            // The data of the row are taken before the source moves on. FProcessed grows after
            // both, so a row that throws is not reported as processed.
            FParent->DlgOnGetData();
            FParent->DlgOnNext();
            ++FProcessed;
            // The buttons act here; a close or quit asked for meanwhile waits until we return.
            Application->ProcessMessages();
            // Tested only after a finished row, so a stop does not leave a row between OnGetData
            // and OnNext.
            if (StopRequested()) {
                // A stop that came from closing or quitting gets the same flag, buttons and
                // caption as one from the button.
                if (!FPrerus)
                    ZpImBtnPrerusitClick(this);
                ShowProgress(true);
                AddStatusText(asStop, QString::fromUtf16(u"Zpracování dat bylo přerušeno!"));
                // The quit stays set for the application's loop; the dialog gives way to it.
                if (Application->Terminated() && ModalResult() == mrNone)
                    SetModalResult(mrCancel);
                // Leaves without the summary below, because the run may still be resumed.
                return;
            }
        }
    } catch (const Exception &E) {
        // An exception ends the whole loop, not just its row. Going through AddState counts it as
        // an error, fires OnError and so keeps the dialog from closing by itself.
        FParent->AddState(asError, QString::fromUtf16(u"Při zpracování dat došlo k vyjímce!") + QStringLiteral("\r\n") +
                                       E.Message);
    } catch (const std::exception &E) {
        FParent->AddState(asError, QString::fromUtf16(u"Při zpracování dat došlo k vyjímce!") + QStringLiteral("\r\n") +
                                       QString::fromLocal8Bit(E.what()));
    }
    // Forced, because the last rows may have fallen within the refresh interval and not been
    // shown.
    ShowProgress(true);

    AddStatusText(asOK, QString::fromUtf16(u"Bylo zpracováno %1 řádků").arg(FProcessed));
    const int Errors = FParent->CntError();
    const int Warnings = FParent->CntWarning();
    // The summary lines use AddStatusText and not AddState, which would count them as further
    // errors and warnings.
    if (Errors != 0)
        AddStatusText(asError, QString::fromUtf16(u"Při zpracování dat došlo k %1 chybám!").arg(Errors));
    if (Warnings != 0)
        AddStatusText(asWarning, QString::fromUtf16(u"Při zpracování dat došlo k %1 varováním!").arg(Warnings));
    if (Errors == 0 && Warnings == 0) {
        AddStatusText(asAllOK, QString::fromUtf16(u"Vše proběhlo v pořádku"));
        // Posted, so the closing lines below are still written before WMDoClose runs. A run with
        // warnings does not post it and stays open for reading.
        PostMessage(Handle(), WM_DoClose, 0, 0);
    }
    SetButtons(true, false, false);
    AddStatusText(asEnd, QStringLiteral("Konec"));
    FZpGroupBox->SetCaption(QString::fromUtf16(u"Zpracování ukončeno"));
}

void TDialogProgress::ZpImBtnOKClick(TObject *)
{
    SetModalResult(mrOk);
}

void TDialogProgress::ZpImBtnPrerusitClick(TObject *)
{
    // Only raises the flag; a running loop sees it after its current row. AddState uses the same
    // method to stop at the error limit.
    FPrerus = true;
    SetButtons(true, false, true);
    FZpGroupBox->SetCaption(QString::fromUtf16(u"Zpracování dat pozastaveno!"));
}

void TDialogProgress::ZpImBtnPokracovatClick(TObject *)
{
    // The resume button is enabled as soon as an interruption is asked for, possibly while the
    // loop is still in its message pass. A click then is ignored and FPrerus stays set, so the
    // loop still stops.
    if (FWorking)
        return;
    FPrerus = false;
    SetButtons(false, true, false);
    AddStatusText(asContinue, QString::fromUtf16(u"Pokračování ve zpracovanání dat..."));
    // Called directly, so this click handler returns only when the rest of the rows are done or
    // the run is interrupted again.
    DoWork();
}

void TDialogProgress::ZpCheckBoxAutoCloseChange(TObject *)
{
    FParent->SetAutoClose(FZpCheckBoxAutoClose->GetChecked());
}

void TDialogProgress::WMDoClose()
{
    // The box is read when the message arrives, so a change made during the run counts. With
    // errors the dialog stays open whatever the box says.
    if (FZpCheckBoxAutoClose->GetChecked() && FParent->CntError() == 0)
        SetModalResult(mrOk);
}

void TDialogProgress::FormClose(TObject *, TCloseAction &)
{
    // OnEnd belongs to closing the form and not to the end of the loop, so an interrupted or
    // failed run gets it as well.
    FParent->DlgOnEnd();
}

void TDialogProgress::AddStatusText(TAddState State, const QString &Text)
{
    IZpDlgTreeNode *Node = FZpTreeViewStatus->AddChild(TimeToStr(Now()) + QStringLiteral(" - ") + Text);
    // The state's number doubles as the image index, and GetStatusLog reads the kind of line back
    // from it; renumbering TAddState changes the pictures too.
    Node->SetImageIndex(int(State));
    FZpTreeViewStatus->SetSelected(Node);
}

QString TDialogProgress::GetStatusLog() const
{
    QStringList Lines;
    for (IZpDlgTreeNode *Node = FZpTreeViewStatus->GetFirstNode(); Node; Node = Node->GetNextSibling()) {
        QString Prefix;
        // Three kinds get a prefix, placed directly before the time without a space; the remaining
        // kinds give their text alone.
        switch (Node->ImageIndex()) {
        case asWarning: Prefix = QString::fromUtf16(u"[Varování]"); break;
        case asError: Prefix = QStringLiteral("[Chyba]"); break;
        case asInformation: Prefix = QStringLiteral("[Informace]"); break;
        default: break;
        }
        Lines.append(Prefix + Node->Text());
    }
    return Lines.join(QStringLiteral("\r\n"));
}

// ---------------------------------------------------------------------------------------------

TZpDlgProgress::TZpDlgProgress(TComponent *AOwner) : TComponent(AOwner), FUserParam(std::make_unique<TStringList>())
{
}

TZpDlgProgress::~TZpDlgProgress() = default;

bool TZpDlgProgress::Execute()
{
    // The loop pumps messages, so Execute can be called again from a handler. It throws before the
    // counters are touched, leaving the running dialog's counts intact.
    if (Fdlg)
        throw EZpDlgProgress(QStringLiteral("TZpDlgProgress - the dialog is already running"));
    // Reset at the start and not at the end, so the counts of the last run can still be read after
    // Execute returns.
    FCntError = 0;
    FCntWarning = 0;
    // The dialog is freed here in every case, and only here: its loop has returned by then.
    struct TDialogGuard
    {
        TDialogProgress *&Dlg;
        ~TDialogGuard()
        {
            TDialogProgress *D = Dlg;
            // Emptied before the delete, so that calls reaching the component while the form is
            // being destroyed find no dialog.
            Dlg = nullptr;
            delete D;
        }
    } Guard{Fdlg};
    // Created without an owner, because the guard above deletes it; a second owner would delete it
    // again.
    Fdlg = NewForm<TDialogProgress>(nullptr, this);
    Fdlg->Loaded();
    return Fdlg->ShowModal() == mrOk;
}

void TZpDlgProgress::AddState(TAddState State, const QString &Text)
{
    // Works without a dialog too: the counts still change and only the display is left out.
    if (Fdlg)
        Fdlg->AddStatusText(State, Text);
    switch (State) {
    case asWarning:
        ++FCntWarning;
        if (Fdlg)
            Fdlg->FZpEditWarning->SetTextValue(QString::number(FCntWarning));
        break;
    case asError:
        ++FCntError;
        // Fired after the count has gone up, so the handler already sees this error in CntError.
        DlgOnError();
        if (Fdlg)
            Fdlg->FZpEditError->SetTextValue(QString::number(FCntError));
        // Equality makes the limit act once per run: with FMaxError 10 the tenth error interrupts,
        // and after a resume the eleventh does not. A limit of 0 is never met, since the count is
        // at least 1 here.
        if (FCntError == FMaxError) {
            // Interrupted before the message is shown; the loop stops once the message is closed
            // and the current row is finished.
            if (Fdlg)
                Fdlg->ZpImBtnPrerusitClick(Fdlg->FZpImBtnPrerusit->Control());
            TZpMsgDlg Msg;
            Msg.SetMsgText(QString::fromUtf16(u"Při zpracování dat nastalo příliš mnoho chyb!\r\n\r\n"
                                              u"Pokud chcete v práci pokračovat, zmáčkněte tlačítko \"Pokračovat\"."));
            Msg.SetMsgCaption(QStringLiteral("Chyba!"));
            Msg.SetMsgButtons(TMsgDlgButtons{mbOK});
            Msg.SetMsgType(mtError);
            Msg.SetMsgDefBut(mbOK);
            Msg.SetMsgEscBut(mbCancel);
            Msg.Execute();
        }
        break;
    default: break;
    }
}

QString TZpDlgProgress::GetSatusLog() const
{
    // The log lives in the dialog's tree, so it must be read before Execute returns; OnEnd is the
    // last event at which it is complete.
    return Fdlg ? Fdlg->GetStatusLog() : QString();
}

void TZpDlgProgress::SetUserParam(const TStringList *Value)
{
    // Null and the own list are ignored. The cast is there because Assign takes a pointer to a
    // non-const list, while the contents are copied from it.
    if (Value && Value != FUserParam.get())
        FUserParam->Assign(const_cast<TStringList *>(Value));
}

void TZpDlgProgress::SetAutoClose(bool Value)
{
    FAutoClose = Value;
    // The check box reports its changes back to this method, so the comparison stops the two from
    // calling each other in turn.
    if (Fdlg && Fdlg->FZpCheckBoxAutoClose->GetChecked() != Value)
        Fdlg->FZpCheckBoxAutoClose->SetChecked(Value);
}

void TZpDlgProgress::SetTitle(const QString &Value)
{
    FTitle = Value;
    if (Fdlg)
        Fdlg->SetCaption(Value.isEmpty() ? DefaultTitle() : Value);
}

bool TZpDlgProgress::GetPrerus() const
{
    // This and the count and position below belong to the running dialog; without one they read as
    // false or 0.
    return Fdlg && Fdlg->Prerus();
}

int TZpDlgProgress::GetCount() const
{
    return Fdlg ? Fdlg->Count() : 0;
}

void TZpDlgProgress::SetCount(int Value)
{
    // Without a dialog the value is dropped, not kept for the next run; OnRowCount is the place
    // that sets it for a run.
    if (Fdlg)
        Fdlg->SetCount(Value);
}

int TZpDlgProgress::GetAkt() const
{
    return Fdlg ? Fdlg->Akt() : 0;
}

void TZpDlgProgress::SetAkt(int Value)
{
    if (Fdlg)
        Fdlg->SetAkt(Value);
}

void TZpDlgProgress::DlgOnStart()
{
    if (OnStart)
        OnStart(this);
}
void TZpDlgProgress::DlgOnEnd()
{
    if (OnEnd)
        OnEnd(this);
}
void TZpDlgProgress::DlgOnGetData()
{
    if (OnGetData)
        OnGetData(this);
}
void TZpDlgProgress::DlgOnNext()
{
    if (OnNext)
        OnNext(this);
}
void TZpDlgProgress::DlgOnError()
{
    if (OnError)
        OnError(this);
}
void TZpDlgProgress::DlgOnEveryXRow()
{
    if (OnEveryXRow)
        OnEveryXRow(this);
}
void TZpDlgProgress::DlgOnRowCount(int &Count)
{
    // With no handler the caller's starting value stands, here and in the two events below: 0
    // rows, not at the end, and the text "...".
    if (OnRowCount)
        OnRowCount(this, Count);
}
void TZpDlgProgress::DlgOnEOF(bool &IsEOF)
{
    if (OnEOF)
        OnEOF(this, IsEOF);
}
void TZpDlgProgress::DlgOnGetProgressText(QString &Text)
{
    if (OnGetProgressText)
        OnGetProgressText(this, Text);
}
