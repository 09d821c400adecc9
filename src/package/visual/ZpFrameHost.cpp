// The module-frame base: construction and destruction, the operations the host calls (in their
// fixed order: own event, data-driven step, active sub-frame, secondary sub-frames), host commands,
// sub-frames, navigation and the toolbar buttons driven by the main dataset.
#include "package/visual/ZpFrame.h"

#include "package/dataset/ZpDataset.h"
#include "platform/Application.h"

namespace {

// The frame is neither loading nor being destroyed.
bool Loading(const TComponent *C)
{
    // Tests csLoading alone, so true means the frame is still being read in. Callers negate it
    // before marking a value as initialised.
    return C->ComponentState().Contains(csLoading);
}

} // namespace

TZpFrame::TZpFrame(TComponent *AOwner)
    : TFrame(AOwner), TZpFormFrameCommon(this, true), FPomDataSource(std::make_unique<TZpDataSource>()),
      FParams(std::make_unique<TStringList>())
{
    SetDoubleBuffered(false);
    // All three data source events end in UpdateButtonsByDataSource, so a state change, a move to
    // another record or an edit recomputes the button set. The lambdas hold this, so the data
    // source must not outlive the frame.
    auto Update = [this](TObject *) { UpdateButtonsByDataSource(); };
    FPomDataSource->OnStateChange = Update;
    FPomDataSource->OnDataChange = [this](TObject *, TZpField *) { UpdateButtonsByDataSource(); };
    FPomDataSource->OnUpdateData = Update;
    SetShowHint(true);
    SetParentColor(false);
    SetParentBackground(false);
    SetColor(TColor(0xF0F0F0));
}

TZpFrame::TZpFrame(TWinControl *AParent, TComponent *AOwner) : TZpFrame(AOwner)
{
    // The delegated constructor has finished by now, so the Recolor started by SetParent already
    // finds the data source, parameters and colours in place.
    SetParent(AParent);
}

TZpFrame::~TZpFrame()
{
    // Covers the case where nobody called BeforeDestruction earlier; its flag keeps OnDestroy from
    // firing twice. It also marks the frame as being destroyed, which the sub-frame steps below
    // test through IsDestroying.
    BeforeDestruction();
    SetZephroStyle(nullptr);
    ReleaseZephroStyle();
    // Detached while the data source still exists, so SetMainDataSet can clear it there as well.
    // Once the source is gone, UpdateButtonsByDataSource returns at once.
    SetMainDataSet(nullptr);
    FPomDataSource.reset();
    // Sub-frames go without a close query: this frame is being destroyed.
    for (int i = int(FSecondarySubFrames.size()) - 1; i >= 0; --i)
        DeleteSecondarySubFrameByIndex(i);
    // Because the frame is being destroyed, SetActiveSubFrame skips CanClose and only deletes the
    // old sub-frame.
    SetActiveSubFrame(nullptr);
    if (TZpCore *Core = GetZpCore(true))
        Core->RemoveFromStructures(this);
}

void TZpFrame::AfterConstruction()
{
    if (FConstructed)
        return;
    // Set before the event, so a handler that leads back here does not fire OnCreate a second
    // time.
    FConstructed = true;
    if (OnCreate)
        OnCreate(this);
    Recolor();
}

void TZpFrame::BeforeDestruction()
{
    if (FDestroyDone)
        return;
    FDestroyDone = true;
    Destroying();
    if (OnDestroy) {
        // BeforeDestruction is called from the destructor, which an exception must not leave. A
        // failing handler is therefore reported to the application and the teardown goes on.
        try {
            OnDestroy(this);
        } catch (...) {
            CallApplicationHandleException(this);
        }
    }
}

void TZpFrame::Loaded()
{
    const int DPI = GetDPIInfo()->GetDPIActual();
    if (DPI != 96)
        ScaleForPPI(DPI);
    TFrame::Loaded();
    // A frame that was loaded disabled or read-only has that state recorded here, after
    // TFrame::Loaded, when the streamed values are final.
    if (!Enabled())
        SaveEnabledState();
    if (FReadOnly)
        SaveReadOnlyState();
}

void TZpFrame::SetParent(TWinControl *AParent)
{
    TFrame::SetParent(AParent);
    if (!IsDestroying())
        Recolor();
}

void TZpFrame::Recolor()
{
    // Without a parent nothing is recoloured yet; SetParent calls Recolor again as soon as there
    // is one.
    if (Parent())
        TZpFormFrameCommon::Recolor();
}

void TZpFrame::WndProc(TMessage &Message)
{
    // A message consumed by the common code stops here: neither TFrame nor the enabled check below
    // sees it.
    if (HandleCommonMessage(Message))
        return;
    TFrame::WndProc(Message);
    // Checked after TFrame has processed the message, so AfterEnabledChanged works on the settled
    // state.
    if (Message.Msg == CM_ENABLEDCHANGED)
        AfterEnabledChanged();
}

void TZpFrame::Notification(TComponent *AComponent, TOperation Operation)
{
    TFrame::Notification(AComponent, Operation);
    if (Operation != opRemove || !AComponent)
        return;
    if (AComponent == FZephroStyle)
        SetZephroStyle(nullptr);
    // The setter is used instead of clearing the field, so the data source lets go of the dataset
    // and the buttons are recomputed. The FreeNotification made in SetMainDataSet is what brings
    // the removal here.
    if (AComponent == FMainDataSet)
        SetMainDataSet(nullptr);
    // The sub-frame is already past its own destructor here: it is known by its address only.
    ForgetSubFrame(AComponent);
}

// ---------------------------------------------------------------------------------------------
// Operations the host calls

void TZpFrame::EachSubFrame(TReach Secondary, const std::function<void(TZpFrame *)> &Op)
{
    // The active sub-frame comes first, whatever the reach. For the secondary ones, None stops
    // here, All takes each of them, and Active takes only those whose mark starts with '1'.
    if (FActiveSubFrame)
        Op(FActiveSubFrame);
    if (Secondary == TReach::None)
        return;
    // Last to first; an operation may change the list, so the index is checked at every step.
    for (int i = int(FSecondarySubFrames.size()) - 1; i >= 0; --i) {
        // Example: of three entries the operation on index 2 removes two. The size is now 1, so
        // index 1 is skipped and index 0 is still visited.
        if (i >= int(FSecondarySubFrames.size()))
            continue;
        // The reference must not be used after Op, which may grow or shrink the vector and leave
        // it dangling.
        const TSecondaryEntry &E = FSecondarySubFrames[size_t(i)];
        if (Secondary == TReach::All || E.Mark.startsWith(u'1'))
            Op(E.Frame);
    }
}

// Op is normally the very method that called Run, so each sub-frame goes through its own Run and
// the command travels down the whole tree, the parent's event always before those of its children.
void TZpFrame::Run(const TNotifyEvent &Event, TFrameOp Op, TReach Secondary)
{
    if (Event)
        Event(this);
    EachSubFrame(Secondary, [Op](TZpFrame *F) { (F->*Op)(); });
}

void TZpFrame::DataStep(TExStateButton Button, const std::function<void(TZpDataSet *)> &Step)
{
    // Both conditions are needed: a frame may have a main dataset and still handle a button
    // itself, by leaving that button out of FMainDataDrivenButtons.
    if (FMainDataSet && FMainDataDrivenButtons.Contains(Button))
        Step(FMainDataSet);
}

// TReach::Active adds the secondary sub-frames marked '1' to the active one. A sub-frame marked
// '0' is not told, so it does not refresh with the others.
void TZpFrame::DBError() { Run(OnDBError, &TZpFrame::DBError, TReach::Active); }
void TZpFrame::DBDisconnect() { Run(OnDBDisconnect, &TZpFrame::DBDisconnect, TReach::Active); }
void TZpFrame::DBReconnect() { Run(OnDBReconnect, &TZpFrame::DBReconnect, TReach::Active); }
void TZpFrame::DBRefresh() { Run(OnDBRefresh, &TZpFrame::DBRefresh, TReach::Active); }

// The record commands: own event, then the step on the main dataset, then the active sub-frame.
#define ZP_FRAME_RECORD_COMMAND(Name, Event, Button, Step)                                             \
    void TZpFrame::Name()                                                                              \
    {                                                                                                  \
        if (Event)                                                                                     \
            Event(this);                                                                               \
        DataStep(Button, [](TZpDataSet *DS) { Step; });                                                \
        if (FActiveSubFrame)                                                                           \
            FActiveSubFrame->Name();                                                                   \
    }
// Each line expands to a whole method. The active sub-frame gets the command even when DataStep
// did nothing, and secondary sub-frames do not get it at all. DBLast starts at the first record
// and moves one by one until Eof, so its cost grows with the number of records. A step must not
// contain a comma outside parentheses, since the preprocessor would read it as a further argument.
ZP_FRAME_RECORD_COMMAND(DBNew, OnDBNew, esbNew, DS->Append())
ZP_FRAME_RECORD_COMMAND(DBClose, OnDBClose, esbClose, DS->Cancel())
ZP_FRAME_RECORD_COMMAND(DBSave, OnDBSave, esbSave, DS->Post())
ZP_FRAME_RECORD_COMMAND(DBFirst, OnDBFirst, esbFirst, DS->First())
ZP_FRAME_RECORD_COMMAND(DBLast, OnDBlast, esbLast, DS->First(); while (!DS->Eof()) DS->MoveBy(1))
ZP_FRAME_RECORD_COMMAND(DBPrev, OnDBPrev, esbPrev, DS->Prior())
ZP_FRAME_RECORD_COMMAND(DBNext, OnDBNext, esbNext, DS->MoveBy(1))
ZP_FRAME_RECORD_COMMAND(DBDelete, OnDBDelete, esbDelete, DS->Delete())
#undef ZP_FRAME_RECORD_COMMAND

void TZpFrame::DBPrint() { Run(OnDBPrint, &TZpFrame::DBPrint, TReach::None); }
// TReach::None shuts out only the secondary sub-frames; the active one still receives the command.
void TZpFrame::DBPrintBefore() { Run(OnDBPrintBefore, &TZpFrame::DBPrintBefore, TReach::None); }
void TZpFrame::DBPrintAfter() { Run(OnDBPrintAfter, &TZpFrame::DBPrintAfter, TReach::None); }
void TZpFrame::DBExport() { Run(OnDBExport, &TZpFrame::DBExport, TReach::None); }
void TZpFrame::DBImport() { Run(OnDBImport, &TZpFrame::DBImport, TReach::None); }
void TZpFrame::DBFind() { Run(OnDBFind, &TZpFrame::DBFind, TReach::None); }
// Saving reaches the secondary sub-frames of either mark, because one marked '0' has settings to
// keep as well.
void TZpFrame::SettingsSave() { Run(OnSettingsSave, &TZpFrame::SettingsSave, TReach::All); }

// Follows the order of Run but carries a text, which Run's parameterless method pointer cannot.
// Secondary sub-frames are left out.
#define ZP_FRAME_PRINT_INFO(Name, Event)                                                               \
    void TZpFrame::Name(const QString &PrintInfoStr)                                                   \
    {                                                                                                  \
        if (Event)                                                                                     \
            Event(this, PrintInfoStr);                                                                 \
        if (FActiveSubFrame)                                                                           \
            FActiveSubFrame->Name(PrintInfoStr);                                                       \
    }
ZP_FRAME_PRINT_INFO(DBPrintBeforeMultiple, OnDBPrintBeforeMultiple)
ZP_FRAME_PRINT_INFO(DBPrintAfterMultiple, OnDBPrintAfterMultiple)
ZP_FRAME_PRINT_INFO(DBPrintBeforeSingleFile, OnDBPrintBeforeSingleFile)
ZP_FRAME_PRINT_INFO(DBPrintAfterSingleFile, OnDBPrintAfterSingleFile)
ZP_FRAME_PRINT_INFO(DBPrintBeforeSingle, OnDBPrintBeforeSingle)
ZP_FRAME_PRINT_INFO(DBPrintAfterSingle, OnDBPrintAfterSingle)
#undef ZP_FRAME_PRINT_INFO

void TZpFrame::DBPrintUpdateActualValues(const QString &PrintInfoStr, QString &PrintValuesActualStr)
{
    // The text is passed on by reference: the sub-frame sees what this handler wrote and may
    // change it, so the innermost active frame has the last word.
    if (OnDBPrintUpdateActualValues)
        OnDBPrintUpdateActualValues(this, PrintInfoStr, PrintValuesActualStr);
    if (FActiveSubFrame)
        FActiveSubFrame->DBPrintUpdateActualValues(PrintInfoStr, PrintValuesActualStr);
}

void TZpFrame::SendMessage(int Id, const QString &Text)
{
    // The form is known only while CallFceCmdForZpForm is running. A message sent at another time
    // goes to the event and the sub-frames alone.
    if (FZpFormCallBack)
        FZpFormCallBack->CallOnFceCmdMessageForZpForm(Id, Text);
    if (OnMessage)
        OnMessage(this, Id, Text);
    EachSubFrame(TReach::All, [&](TZpFrame *F) { F->SendMessage(Id, Text); });
}

void TZpFrame::SendMessageData(int Id, TObject *Data)
{
    if (OnMessageData)
        OnMessageData(this, Id, Data);
    // The same pointer goes to each frame in turn, so a receiver must not free the object while
    // others are still to be called.
    EachSubFrame(TReach::All, [&](TZpFrame *F) { F->SendMessageData(Id, Data); });
}

void TZpFrame::ReadWhileActive(TMessageTextEvent TZpFrame::*Event, TTextOp Op, const QString &Text)
{
    // Reads meant for another application are dropped, sub-frames included.
    if (!GuiApplication()->Active())
        return;
    // The event and the method are passed as member pointers, which lets card and bar code reads
    // share one path. The sub-frame is called through its public method and so tests Active()
    // again; if this handler makes the application inactive, the read goes no deeper.
    if (this->*Event)
        (this->*Event)(this, Text);
    if (FActiveSubFrame)
        (FActiveSubFrame->*Op)(Text);
}

void TZpFrame::CardRead(const QString &Text)
{
    ReadWhileActive(&TZpFrame::OnCardRead, &TZpFrame::CardRead, Text);
}

void TZpFrame::BarCodeRead(const QString &Text)
{
    ReadWhileActive(&TZpFrame::OnBarCodeRead, &TZpFrame::BarCodeRead, Text);
}

void TZpFrame::AfterCreate()
{
    // Set first, because from here on SetCaption and SetDescription change only the current text.
    // What a settings or creation handler sets below no longer becomes the default.
    FInitDone = true;
    RequestTranslation();
    // Loaded before OnAfterCreate, so that handler finds the stored settings already applied.
    SettingsLoad();
    if (OnAfterCreate)
        OnAfterCreate(this);
}

void TZpFrame::SettingsLoad()
{
    // OnSettingsLoad may replace the active sub-frame or add secondary ones, and those load their
    // settings in their own AfterCreate. The remembered pointer and the '!' marks single out the
    // frames that were there before, so that new ones are not loaded twice.
    TZpFrame *Remembered = FActiveSubFrame;
    for (TSecondaryEntry &E : FSecondarySubFrames)
        E.Mark = E.Mark.left(1) + u'!';
    if (OnSettingsLoad)
        OnSettingsLoad(this);
    if (FActiveSubFrame && FActiveSubFrame == Remembered)
        FActiveSubFrame->SettingsLoad();
    for (int i = int(FSecondarySubFrames.size()) - 1; i >= 0; --i) {
        // The text after the activity digit tells the load state. "1*" turned into "1!" above and
        // is loaded here; an entry added by the handler still reads "1*" or "0*" and is passed
        // over.
        if (i >= int(FSecondarySubFrames.size()) || FSecondarySubFrames[size_t(i)].Mark.mid(1) != u"!")
            continue;
        // Kept as a plain pointer, because a reference into the vector could dangle once the load
        // changes the list.
        TZpFrame *F = FSecondarySubFrames[size_t(i)].Frame;
        F->SettingsLoad();
        // The load may have changed the list: the entry is found again by its frame.
        for (TSecondaryEntry &E : FSecondarySubFrames)
            if (E.Frame == F)
                E.Mark = E.Mark.left(1) + u'*';
    }
}

void TZpFrame::CanClose(bool &CanClose)
{
    // With an active sub-frame the order is: secondary ones from last to first, then the active
    // one, then this frame's event. Entries marked '1' are asked, the others only save their
    // settings. A refusal does not end the round: the remaining sub-frames are still called, with
    // the flag already false.
    if (FActiveSubFrame) {
        for (int i = int(FSecondarySubFrames.size()) - 1; i >= 0; --i) {
            if (i >= int(FSecondarySubFrames.size()))
                continue;
            // Copied on purpose, since the sub-frame's handlers may change the list while the
            // entry is in use.
            const TSecondaryEntry E = FSecondarySubFrames[size_t(i)];
            if (E.Mark.startsWith(u'1'))
                E.Frame->CanClose(CanClose);
            else
                E.Frame->SettingsSave();
        }
        FActiveSubFrame->CanClose(CanClose);
        // The frame's own handler is asked only if no sub-frame has refused, so it cannot turn a
        // refusal back into consent.
        if (CanClose && OnCanClose)
            OnCanClose(this, CanClose);
    } else if (OnCanClose)
        OnCanClose(this, CanClose);
    // Runs even after a refusal. It reaches the sub-frames too, which have just saved once in the
    // calls above, so saving has to stand being repeated.
    SettingsSave();
}

void TZpFrame::DoShortCut(TShortCut ShortCut, std::uint16_t Key, TShiftState Shift, bool &ShortCutUsed)
{
    // The first receiver to set ShortCutUsed ends the search. The order is this handler, the
    // active sub-frame, then the secondary ones marked '1' from last to first.
    if (OnExShortCut)
        OnExShortCut(this, ShortCut, Key, Shift, ShortCutUsed);
    if (!ShortCutUsed && FActiveSubFrame)
        FActiveSubFrame->DoShortCut(ShortCut, Key, Shift, ShortCutUsed);
    for (int i = int(FSecondarySubFrames.size()) - 1; i >= 0 && !ShortCutUsed; --i)
        if (i < int(FSecondarySubFrames.size()) && FSecondarySubFrames[size_t(i)].Mark.startsWith(u'1'))
            FSecondarySubFrames[size_t(i)].Frame->DoShortCut(ShortCut, Key, Shift, ShortCutUsed);
}

void TZpFrame::ConfigTreeGet(QString &ConfigTreeStr)
{
    // Cleared first, so the caller gets an empty text when there is neither a handler nor an
    // active sub-frame. An own handler takes precedence, and the sub-frame is then not asked.
    ConfigTreeStr.clear();
    if (OnConfigTreeGet)
        OnConfigTreeGet(this, ConfigTreeStr);
    else if (FActiveSubFrame)
        FActiveSubFrame->ConfigTreeGet(ConfigTreeStr);
}

void TZpFrame::ConfigFrameCreate(const QString &ConfigFrameStr, TZpFrame *&ConfigFrame)
{
    // Reset so that the caller can tell from nullptr that nobody created a frame.
    ConfigFrame = nullptr;
    if (OnConfigFrameCreate)
        OnConfigFrameCreate(this, ConfigFrameStr, ConfigFrame);
    else if (FActiveSubFrame)
        FActiveSubFrame->ConfigFrameCreate(ConfigFrameStr, ConfigFrame);
}

// ---------------------------------------------------------------------------------------------
// Host commands

void TZpFrame::FceCMD(TCSCMD Fce, const QString &Params, TObject *ObjParam)
{
    // In a sub-frame this event was set by Wire and calls the parent's FceCMD, so a command climbs
    // frame by frame until it reaches the one wired to the host.
    if (OnFceCMD)
        OnFceCMD(Fce, Params, ObjParam);
}

void TZpFrame::CallFceCmdForZpForm(TZpForm *Sender, TCSCMD Fce, const QString &Params, TObject *ObjParam)
{
    FZpFormCallBack = Sender;
    // The destructor clears the callback on every way out, also when the command throws, so later
    // messages do not go to the form of a finished command.
    struct TReset
    {
        TZpForm *&Field;
        ~TReset() { Field = nullptr; }
    } Reset{FZpFormCallBack};
    FceCMD(Fce, Params, ObjParam);
}

void TZpFrame::RefreshScreen()
{
    FceCMD(cs_cmdAppRepaint);
}

void TZpFrame::SetLabel(const QString &Text)
{
    const QString Label = Text.trimmed();
    if (FDefDescription.isEmpty())
        return;
    // With the default description "Orders", the text " open " gives "Orders: open", and a blank
    // text restores plain "Orders". Without a default description nothing is sent.
    FceCMD(cs_cmdModSetDescription, Label.isEmpty() ? FDefDescription : FDefDescription + QStringLiteral(": ") + Label);
}

// ---------------------------------------------------------------------------------------------
// Sub-frames

void TZpFrame::Wire(TZpFrame *F)
{
    // The notification lets this frame forget a sub-frame that is deleted elsewhere. Commands and
    // settings are routed through this frame; the keys pass unchanged, so two sub-frames that use
    // the same key share one stored value.
    F->FreeNotification(this);
    F->SetAlign(alClient);
    F->OnFceCMD = [this](TCSCMD Fce, const QString &P, TObject *O) { FceCMD(Fce, P, O); };
    F->OnLoadStrSetting = [this](const QString &Key) { return LoadStrSetting(Key); };
    F->OnSaveStrSetting = [this](const QString &Key, const QString &Value) { SaveStrSetting(Key, Value); };
}

void TZpFrame::SetActiveSubFrame(TZpFrame *Value)
{
    if (FActiveSubFrame == Value)
        return;
    if (TZpFrame *Old = FActiveSubFrame) {
        // The link is cut and the field cleared before the old frame is asked and deleted. Button
        // changes it still sends then end in SubFrameStateButtons, which finds no active
        // sub-frame.
        Old->RemoveFreeNotification(this);
        FActiveSubFrame = nullptr;
        if (!IsDestroying()) {
            // The answer is not used: a refusal cannot stop the replacement. The frame owns its
            // active sub-frame and deletes it here.
            bool Ignored = true;
            Old->CanClose(Ignored); // saves its settings
        }
        delete Old;
    }
    // Stored before the wiring and AfterCreate, because the events raised there reach
    // SubFrameStateButtons, which reads this field.
    FActiveSubFrame = Value;
    if (!Value)
        return;
    Wire(Value);
    Value->OnUpdateStateButton = [this](TObject *Sender) { SubFrameStateButtons(Sender); };
    Value->AfterCreate();
    // Taken over once by hand, since the sub-frame may have set its buttons before the handler was
    // attached.
    SubFrameStateButtons(Value);
    Value->Repaint();
    // A sub-frame with an OnSettingsLoad handler has already run it within AfterCreate; only one
    // without such a handler is refreshed here.
    if (!Value->OnSettingsLoad)
        Value->DBRefresh();
}

void TZpFrame::SubFrameStateButtons(TObject *)
{
    if (!FActiveSubFrame || FActiveSubFrame->IsDestroying())
        return;
    // While there is a main dataset, the data-driven buttons are decided by it and not by the
    // sub-frame. If esbSave is data-driven and the sub-frame offers esbSave and esbRefresh, only
    // esbRefresh is passed on.
    if (FMainDataSet) {
        SetStateButton(FActiveSubFrame->StateButton() - FMainDataDrivenButtons);
        SetStateButtonNotVisible(FActiveSubFrame->StateButtonNotVisible() - FMainDataDrivenButtons);
    } else {
        SetStateButton(FActiveSubFrame->StateButton());
        SetStateButtonNotVisible(FActiveSubFrame->StateButtonNotVisible());
    }
}

void TZpFrame::AddSecondarySubFrame(TZpFrame *SecondarySubFrame, bool Active)
{
    TZpFrame *F = SecondarySubFrame;
    if (!F)
        return;
    // The first character of the mark is the activity, the second the load state: '*' for settled,
    // '!' for waiting inside SettingsLoad. The entry is stored before AfterCreate, so the new
    // frame's handlers can already find it. The list owns the frame from here on.
    FSecondarySubFrames.push_back({Active ? QStringLiteral("1*") : QStringLiteral("0*"), F});
    Wire(F);
    F->OnUpdateStateButton = [](TObject *) {}; // button changes of secondary sub-frames are ignored
    F->AfterCreate();
    F->Repaint();
    if (!F->OnSettingsLoad)
        F->DBRefresh();
}

int TZpFrame::GetSecondarySubFrameIndex(const Variant &SecondarySubFrameValue) const
{
    // Searched from the end, so among frames with equal values the one added last is found.
    for (int i = int(FSecondarySubFrames.size()) - 1; i >= 0; --i)
        if (ZpVarSameValue(FSecondarySubFrames[size_t(i)].Frame->Value(), SecondarySubFrameValue))
            return i;
    return -1;
}

void TZpFrame::SetSecondarySubFrameActivity(const Variant &SecondarySubFrameValue, bool Active)
{
    const int i = GetSecondarySubFrameIndex(SecondarySubFrameValue);
    if (i >= 0)
        SetSecondarySubFrameActivityByIndex(i, Active);
}

void TZpFrame::SetSecondarySubFrameActivityByIndex(int SecondarySubFrameIndex, bool Active)
{
    // An index out of range is ignored.
    if (SecondarySubFrameIndex >= 0 && SecondarySubFrameIndex < int(FSecondarySubFrames.size()))
        FSecondarySubFrames[size_t(SecondarySubFrameIndex)].Mark = Active ? QStringLiteral("1*") : QStringLiteral("0*");
}

TZpFrame *TZpFrame::GetSecondarySubFrame(const Variant &SecondarySubFrameValue) const
{
    // A failed search yields -1, which the range check of the index version turns into nullptr.
    return GetSecondarySubFrameByIndex(GetSecondarySubFrameIndex(SecondarySubFrameValue));
}

TZpFrame *TZpFrame::GetSecondarySubFrameByIndex(int SecondarySubFrameIndex) const
{
    if (SecondarySubFrameIndex < 0 || SecondarySubFrameIndex >= int(FSecondarySubFrames.size()))
        return nullptr;
    return FSecondarySubFrames[size_t(SecondarySubFrameIndex)].Frame;
}

QString TZpFrame::SecondarySubFrameMark(int Index) const
{
    if (Index < 0 || Index >= int(FSecondarySubFrames.size()))
        return QString();
    return FSecondarySubFrames[size_t(Index)].Mark;
}

void TZpFrame::DeleteSecondarySubFrame(const Variant &SecondarySubFrameValue)
{
    const int i = GetSecondarySubFrameIndex(SecondarySubFrameValue);
    if (i >= 0)
        DeleteSecondarySubFrameByIndex(i);
}

void TZpFrame::DeleteSecondarySubFrameByIndex(int SecondarySubFrameIndex)
{
    TZpFrame *F = GetSecondarySubFrameByIndex(SecondarySubFrameIndex);
    if (!F)
        return;
    // Removed from the list before the frame is asked and deleted, so nothing called from there
    // can reach it through the list. The index is known to be valid, because the lookup above
    // returned a frame.
    FSecondarySubFrames.erase(FSecondarySubFrames.begin() + SecondarySubFrameIndex);
    F->RemoveFreeNotification(this);
    if (!IsDestroying()) {
        bool Ignored = true;
        F->CanClose(Ignored);
    }
    delete F;
}

void TZpFrame::ForgetSubFrame(TComponent *F)
{
    // Already being destroyed: neither asked nor freed here.
    if (FActiveSubFrame && static_cast<TComponent *>(FActiveSubFrame) == F)
        FActiveSubFrame = nullptr;
    for (auto It = FSecondarySubFrames.begin(); It != FSecondarySubFrames.end(); ++It)
        if (static_cast<TComponent *>(It->Frame) == F) {
            // The erase invalidates the iterator, so the loop has to end right here.
            FSecondarySubFrames.erase(It);
            break;
        }
    if (FGetMainZpFrameCache && static_cast<TComponent *>(FGetMainZpFrameCache) == F)
        FGetMainZpFrameCache = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Navigation

TZpFrame *TZpFrame::GetParentZpFrameOf(TControl *Control)
{
    // The search starts at the parent, so a frame passed in finds the frame around it and never
    // itself. A null control gives nullptr.
    for (TWinControl *P = Control ? Control->Parent() : nullptr; P; P = P->Parent())
        if (auto *F = dynamic_cast<TZpFrame *>(P))
            return F;
    return nullptr;
}

TZpForm *TZpFrame::GetParentZpFormOf(TControl *Control)
{
    for (TWinControl *P = Control ? Control->Parent() : nullptr; P; P = P->Parent()) {
        // The nearest frame ends the walk and is asked for its form, even if that answer is
        // nullptr.
        if (auto *F = dynamic_cast<TZpFrame *>(P))
            return F->ParentZpForm();
        if (auto *Form = dynamic_cast<TZpForm *>(P))
            return Form;
    }
    return nullptr;
}

TCustomForm *TZpFrame::GetParentZpForm()
{
    return ParentZpForm();
}

TZpFrame *TZpFrame::MainZpFrame()
{
    // The walk to the outermost frame runs once and its result is kept, so call this only when the
    // frame sits in its final place. ForgetSubFrame drops the cached pointer when that frame is
    // removed.
    if (!FGetMainZpFrameCache) {
        TZpFrame *F = this;
        while (TZpFrame *Up = F->ParentZpFrame())
            F = Up;
        FGetMainZpFrameCache = F;
    }
    return FGetMainZpFrameCache;
}

// ---------------------------------------------------------------------------------------------
// Buttons

void TZpFrame::ApplyStateSet(TSetOfExStateButton &Field, bool &Applied, TSetOfExStateButton Value)
{
    // An equal value is skipped only after it has been announced. Applied stays false while there
    // is no handler or the frame is loading, so setting the same value later still raises the
    // event.
    if (Value == Field && Applied)
        return;
    Field = Value;
    if (OnUpdateStateButton) {
        OnUpdateStateButton(this);
        if (!Loading(this))
            Applied = true;
    }
}

void TZpFrame::SetStateButton(TSetOfExStateButton Value)
{
    ApplyStateSet(FStateButton, FInitializedStateButton, Value);
}

void TZpFrame::SetStateButtonNotVisible(TSetOfExStateButton Value)
{
    ApplyStateSet(FStateButtonNotVisible, FInitializedStateButtonNotVisible, Value);
}

void TZpFrame::SetMainDataSet(TZpDataSet *Value)
{
    if (Value == FMainDataSet && FInitializedMainDS)
        return;
    // The old dataset is released only if it really changes; otherwise the notification requested
    // next would belong to a link just cut.
    if (FMainDataSet && FMainDataSet != Value)
        FMainDataSet->RemoveFreeNotification(this);
    if (Value)
        Value->FreeNotification(this);
    FMainDataSet = Value;
    if (FPomDataSource) {
        FPomDataSource->SetDataSet(Value);
        UpdateButtonsByDataSource();
    }
    // Setting the same dataset is skipped only once loading is over and the button set has been
    // announced. Until then a repeated call runs through and updates the buttons again.
    if (!Loading(this) && FInitializedStateButton)
        FInitializedMainDS = true;
}

void TZpFrame::SetMainDataDrivenButtons(TSetOfExStateButton Value)
{
    if (Value == FMainDataDrivenButtons)
        return;
    FMainDataDrivenButtons = Value;
    UpdateButtonsByDataSource();
}

void TZpFrame::UpdateButtonsByDataSource()
{
    if (!FPomDataSource)
        return;
    // Add and Del collect the buttons to switch on and off, judged from the dataset alone. A
    // button in neither set keeps its present state.
    TZpDataSet *DS = FPomDataSource->DataSet();
    TSetOfExStateButton Add, Del;
    if (!DS || !FPomDataSource->Enabled() || !DS->Active()) {
        Add = {esbRefresh};
        Del = {esbNew, esbClose, esbSave, esbFirst, esbLast, esbPrev, esbNext, esbDelete, esbExport, esbImport};
    } else {
        const int Count = DS->RecordCount();
        // Record numbers count from 1, so 1 is the first record and Count the last.
        const int RecNo = DS->RecNo();
        if (Count <= 0) {
            Add = {esbRefresh, esbImport};
            Del = {esbFirst, esbLast, esbPrev, esbNext, esbDelete, esbExport};
        } else if (Count == 1) {
            Add = {esbRefresh, esbExport, esbImport};
            Del = {esbFirst, esbLast, esbPrev, esbNext};
        } else if (RecNo == 1) {
            Add = {esbRefresh, esbLast, esbNext, esbExport, esbImport};
            Del = {esbFirst, esbPrev};
        } else if (RecNo == Count) {
            Add = {esbRefresh, esbFirst, esbPrev, esbExport, esbImport};
            Del = {esbLast, esbNext};
        } else
            Add = {esbRefresh, esbFirst, esbLast, esbPrev, esbNext, esbExport, esbImport};
        // A disabled or read-only frame offers neither new, delete, save nor close, whatever the
        // dataset allows.
        const bool Writable = Enabled() && !FReadOnly;
        if (Count > 0) {
            // Bof and Eof both being true means there is no current record to delete.
            if (!Writable || (DS->Bof() && DS->Eof()))
                Del.Include(esbDelete);
            else
                Add.Include(esbDelete);
        }
        (Writable ? Add : Del).Include(esbNew);
        // Close and save make sense only while an edit or insert is pending.
        const bool Editing = DS->State() == dsEdit || DS->State() == dsInsert;
        (Writable && Editing ? Add : Del).Include(esbClose).Include(esbSave);
    }
    // Buttons that are not data-driven are taken out of both sets, so this method cannot touch
    // them.
    Add = Add & FMainDataDrivenButtons;
    Del = Del & FMainDataDrivenButtons;
    if (Add.Empty() && Del.Empty())
        return;
    // Example: esbFirst and esbRefresh are on, the four movement buttons are data-driven, and
    // record 1 of 5 is current. Del is esbFirst and esbPrev, Add is esbLast and esbNext, so
    // esbRefresh, esbLast and esbNext remain.
    SetStateButton((FStateButton - Del) | Add);
}

// ---------------------------------------------------------------------------------------------
// Properties

void TZpFrame::SetCaption(const QString &Value)
{
    FCaption = Value;
    if (!FInitDone)
        FDefCaption = Value;
}

void TZpFrame::SetDescription(const QString &Value)
{
    // Until AfterCreate the description also becomes the default, which SetLabel later uses as the
    // fixed first part of its text.
    FDescription = Value;
    if (!FInitDone)
        FDefDescription = Value;
}

void TZpFrame::SetValue(const Variant &Value)
{
    if (!ZpVarSameValue(FValue, Value))
        FValue = Value;
}

void TZpFrame::SetParams(const TStrings *Value)
{
    // The lines are copied into the frame's own list and the caller keeps its object. The cast is
    // needed only because Assign takes a non-const pointer.
    FParams->Assign(const_cast<TStrings *>(Value));
}
