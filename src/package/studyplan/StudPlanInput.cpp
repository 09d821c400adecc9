// The study plan's mouse, keys and hints: header clicks, group clicks, ticking check boxes within
// the limits of their groups, context menus, keyboard moves, and the hints of subjects and
// groups.
#include "package/studyplan/StudPlanView.h"

#include "platform/Controls.h"
#include "platform/VirtualKeys.h"

#include <algorithm>

namespace {

// Sorts the held buttons so that a gesture counts as left or right only when that button is down
// alone. Left and right held together give bOther, which fires no click, check or menu handler.
enum TButtons { bNone, bLeftOnly, bRightOnly, bOther };

TButtons ButtonsOf(const TZPPBaseViewerStates &S)
{
    const bool L = S.Contains(xcsLeftButtonDown), M = S.Contains(xcsMiddleButtonDown),
               R = S.Contains(xcsRightButtonDown);
    if (L && !M && !R)
        return bLeftOnly;
    if (R && !L && !M)
        return bRightOnly;
    return L || M || R ? bOther : bNone;
}

// A handler's failure must not break the gesture.
template <class F>
void Guarded(F &&Call)
{
    // Swallowing here lets the caller's remaining steps run after a throwing handler: the final
    // reset in HandleMouseUp and the SetCheck call in DoSetCheck.
    try {
        Call();
    } catch (...) {
        // swallowed on purpose
    }
}

using StudPlan::LimitText;

// The order must match the values pushed in CanShowHint and HintPaintProc, since labels are picked
// by index. With spoHideExtendedHintLines only the first three are used.
const char16_t *const cItemLabels[] = {u"Zkratka: ", u"Název: ", u"Garant: ", u"Kredity: ", u"Povinnost: ",
    u"Zakončení: "};

} // namespace

// ---------------------------------------------------------------------------------------------
// Points and marks

void TStudPlanView::MouseToCellXY(int MX, int MY, int &CX, int &CY)
{
    // A CX of -1 is the sign of a miss, and callers test it before using the row.
    CX = -1;
    CY = -1;
    for (int I = 0; I < ColumnCount(); ++I) {
        const TRect &L = FSemesterList.Info(I)->LastRect;
        if (MX >= L.Left && MX < L.Right) {
            CX = I;
            // FYOffset goes down as the plan scrolls down. With a 60 pixel header, offset -40 and
            // row height 20, MY = 70 gives D = 50 and row 2. CY isn't checked against FRowCount,
            // so it can lie past the last row.
            const int D = MY - FYOffset - FHeaderSY;
            CY = D / std::max(Current()->FRowHeight, 1);
            return;
        }
    }
}

void TStudPlanView::SetCheckingItem(TPoint P)
{
    // The old cell has to be invalidated before the field is overwritten, or its pressed look
    // would stay on screen.
    InvalidateCell(FCheckingItem.X, FCheckingItem.Y);
    FCheckingItem = P;
    InvalidateCell(P.X, P.Y);
}

void TStudPlanView::SetGrpClickItem(TPoint P)
{
    // V is filled by the same lookup as G and is read only once G is known to be non-null. The
    // window tests keep Handle() from being used while the control has no window or is going away.
    auto Repaint = [this](TPoint Q) {
        TVisibleIdx *V = nullptr;
        TGrpInfo *G = GetGrpInfo(Q.X, Q.Y, V);
        if (!G || Destroying() || !HandleAllocated())
            return;
        const TRect R = GetGrpRect(GetCellRect(Q.X, Q.Y), *V, G, Q.Y);
        InvalidateRect(Handle(), &R, false);
    };
    Repaint(FGrpClickItem);
    FGrpClickItem = P;
    Repaint(P);
}

void TStudPlanView::SetHeaderClickItem(TPoint P)
{
    // HandleMouseUp resets this mark on nearly every release, so the test avoids repainting the
    // header when nothing changed.
    if (P == FHeaderClickItem)
        return;
    FHeaderClickItem = P;
    InvalidateHeader();
}

// Y alone picks the level (1 degree, 2 year, 3 semester) and X alone picks the entry. Level is set
// even when the result is false, and callers rely on that for the Clickable test. An empty degree
// or year list takes no height: with 20 pixel buttons and both lists filled, Y = 25 is level 2,
// but with no degrees it is level 3.
bool TStudPlanView::HeaderHit(int X, int Y, int &Level, int &Index)
{
    Index = -1;
    const int Y2 = FDegreeList.Count() > 0 ? FHeaderButtonSY : 0;
    const int Y3 = Y2 + (FYearList.Count() > 0 ? FHeaderButtonSY : 0);
    Level = Y < Y2 ? 1 : Y < Y3 ? 2 : 3;
    const TStudPlanHeaderList &L = Level == 1 ? FDegreeList : Level == 2 ? FYearList : FSemesterList;
    for (int N = 0; N < L.Count(); ++N) {
        const TRect &R = L.Info(N)->LastRect;
        // The right edge is excluded, so neighbours that share an edge can't both match.
        if (X >= R.Left && X < R.Right) {
            Index = N;
            return true;
        }
    }
    return false;
}

namespace {

// Takes the level numbers of HeaderHit. It limits left clicks only, as both mouse handlers let a
// lone right button through without it.
bool Clickable(const TStudPlanOptions &O, int Level)
{
    return O.Contains(Level == 1 ? spoDegreeClickable : Level == 2 ? spoYearClickable : spoSemesterClickable);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Mouse

TStudPlanView::TCellHit TStudPlanView::HitCell(TPoint P)
{
    TCellHit H;
    MouseToCellXY(P.X, P.Y, H.CX, H.CY);
    // On a miss only CX and CY have been worked out, so callers must check CX before reading the
    // other fields.
    if (H.CX < 0)
        return H;
    const TRect C = GetCellRect(H.CX, H.CY);
    // The rectangles are derived from one another: cell, subject box, text area, then check box.
    H.IR = GetItmRect(C);
    H.HR = GetChkRect(GetTxtRect(H.IR));
    H.Grp = GetGrpInfo(H.CX, H.CY);
    H.Full = H.Grp && H.Grp->SkupinaJePlna();
    // Left of the subject box in a row of a group: the group's area.
    H.InGroupArea = H.Grp && P.X - C.Left < H.IR.Left - C.Left;
    return H;
}

// Left and right messages share one handler for press and one for release, which tell the buttons
// apart by the state sets and not by the message.
void TStudPlanView::HandleMouseDownL(TMessage &Message)
{
    HandleMouseDown(Message);
}

void TStudPlanView::HandleMouseDownR(TMessage &Message)
{
    HandleMouseDown(Message);
}

void TStudPlanView::HandleMouseUpL(TMessage &Message)
{
    HandleMouseUp(Message);
}

void TStudPlanView::HandleMouseUpR(TMessage &Message)
{
    HandleMouseUp(Message);
}

void TStudPlanView::HandleMouseDown(TMessage &Message)
{
    const TPoint P = SmallPointToPoint(Message.LParam);
    const int CW = ClientWidth();
    // FStates must already include the button just pressed when this runs.
    const TButtons B = ButtonsOf(FStates);
    if (P.X >= 0 && P.X < CW && P.Y >= 0 && P.Y < FHeaderSY) {
        int Level = 0, N = -1;
        const bool Hit = HeaderHit(P.X, P.Y, Level, N);
        // A right press is marked even on a level that isn't clickable, because the header's
        // context menu doesn't depend on that option.
        if (!Clickable(FOptions, Level) && B != bRightOnly)
            return;
        // The mark packs the entry index into X and the level into Y, and the release compares the
        // same pair.
        if (Hit)
            SetHeaderClickItem(TPoint(N, Level));
        return;
    }
    if (P.X < 0 || P.X >= CW || P.Y < FHeaderSY || P.Y >= FHeaderSY + GetClientSYActual())
        return;
    const TCellHit Hit = HitCell(P);
    if (Hit.CX < 0)
        return;
    const int CX = Hit.CX, CY = Hit.CY;
    TGrpInfo *Grp = Hit.Grp;
    const bool Full = Hit.Full;
    const TRect IR = Hit.IR, HR = Hit.HR;
    if (Hit.InGroupArea) {
        TVisibleIdx *V = nullptr;
        GetGrpInfo(CX, CY, V);
        // FStartRow and FEndRow are brought to displayed rows by subtracting D. With rows 5 to 8
        // and D = 2 the group spans 3 to 6: a focus on row 4 stays where it is, while one on row 1
        // moves to row 3 of the clicked column.
        const int D = V ? GetGrpDBOffset(*V, CY) : 0;
        const int Start = Grp->FStartRow - D, End = Grp->FEndRow - D;
        if (FYFocus < Start || FYFocus > End)
            SetXYFocus(TPoint(CX, Start));
        if (!Full && B == bLeftOnly && OnGroupClick && Firing())
            SetGrpClickItem(TPoint(CX, CY));
        return;
    }
    // Focus moves for any button and before the item is examined, because the item context menu on
    // release reads the focused cell.
    SetXYFocus(TPoint(CX, CY));
    TItemInfo *Item = CY >= 0 ? GetColItem(CX, CY) : nullptr;
    if (!Item || B != bLeftOnly)
        return;
    TStavPredmetu S = Item->Stav;
    // In a full group every state except iisDYes is treated as iisDNo, so no check box there can
    // be pressed. DoSetCheck applies the same rule and the two must agree.
    if (Full && S != iisDYes)
        S = iisDNo;
    const bool Enabled = S == iisENo || S == iisEYes;
    if (HR.Contains(P)) {
        // The press only marks the box. The check changes on release, and only over the same cell.
        if (Enabled)
            SetCheckingItem(TPoint(CX, CY));
    } else if (IR.Contains(P) && FOptions.Contains(spoCanBeDragSource)) {
        // Update paints at once, so the new focus is on screen before the drag is prepared.
        Invalidate();
        Update();
        DragPending();
        FDraggedItem = TPoint(CX, CY);
    }
}

void TStudPlanView::HandleMouseUp(TMessage &Message)
{
    const TPoint P = SmallPointToPoint(Message.LParam);
    const int CW = ClientWidth();
    // The released button is looked for in FOldStates, the set from before the release, while
    // ResetAll asks FStates whether the left button is still held. If right is let go while left
    // stays down, a pressed check box keeps its mark.
    const TButtons B = ButtonsOf(FOldStates);
    auto ResetAll = [&] {
        if (!FStates.Contains(xcsLeftButtonDown)) {
            SetCheckingItem(TPoint(-1, -1));
            SetGrpClickItem(TPoint(-1, -1));
            SetHeaderClickItem(TPoint(-1, -1));
        }
    };
    if (P.X >= 0 && P.X < CW && P.Y >= 0 && P.Y < FHeaderSY) {
        int Level = 0, N = -1;
        const bool Hit = HeaderHit(P.X, P.Y, Level, N);
        // A click needs press and release on the same entry of the same level. Sliding to another
        // header cancels it.
        if ((Clickable(FOptions, Level) || B == bRightOnly) && Hit && FHeaderClickItem == TPoint(N, Level)) {
            SetHeaderClickItem(TPoint(-1, -1));
            const TStudPlanHeaderList &L = Level == 1 ? FDegreeList : Level == 2 ? FYearList : FSemesterList;
            const THeaderType T = Level == 1 ? hetDegree : Level == 2 ? hetYear : hetSemester;
            // ID and number are taken before the handler is called, so a handler that rebuilds the
            // header lists can't affect them.
            const QString ID = L.ID(N);
            const int Num = L.Info(N)->Num;
            if (B == bLeftOnly && OnHeaderClick && Firing())
                Guarded([&] { OnHeaderClick(this, ID, N, Num, T); });
            else if (B == bRightOnly && OnHeaderContextPopup && Firing())
                Guarded([&] { OnHeaderContextPopup(this, ID, N, Num, T, P); });
        }
        ResetAll();
        return;
    }
    if (P.X >= 0 && P.X < CW && P.Y >= FHeaderSY && P.Y < FHeaderSY + GetClientSYActual()) {
        const TCellHit Hit = HitCell(P);
        if (Hit.CX >= 0) {
            const int CX = Hit.CX, CY = Hit.CY;
            TGrpInfo *Grp = Hit.Grp;
            const bool Full = Hit.Full;
            const TRect HR = Hit.HR;
            if (Hit.InGroupArea) {
                SetGrpClickItem(TPoint(-1, -1));
                if (B == bLeftOnly && !Full && OnGroupClick && Firing()) {
                    // The handler gets a local copy, so it can't change the live group through the
                    // pointer, and the pointer is valid only during the call.
                    TGroupInfo Copy;
                    Copy.Assign(*Grp);
                    Guarded([&] { OnGroupClick(this, &Copy); });
                } else if (B == bRightOnly && OnGroupContextPopup && Firing()) {
                    TGroupInfo Copy;
                    Copy.Assign(*Grp);
                    Guarded([&] { OnGroupContextPopup(this, &Copy, P); });
                }
            } else if (B == bLeftOnly) {
                if (HR.Contains(P) && FCheckingItem == TPoint(CX, CY)) {
                    // The mark is cleared before DoSetCheck, since handlers called from there may
                    // change the plan under it.
                    SetCheckingItem(TPoint(-1, -1));
                    DoSetCheck(CX, CY);
                }
                SetCheckingItem(TPoint(-1, -1));
            } else if (B == bRightOnly) {
                SetCheckingItem(TPoint(-1, -1));
                if (OnItemContextPopup && Firing()) {
                    // The menu concerns the focused cell, which the press set. A focus past the
                    // last row gives an empty semester ID, and a missing or blank item gives empty
                    // subject IDs, but the handler is still called.
                    const QString Sem = FYFocus < FRowCount ? FocusedItem_SemesterID() : QString();
                    const TItemInfo *It = GetColItem(FXFocus, std::max(FYFocus, 0));
                    const QString PID = It && !It->BlankItem ? It->PredmetID : QString();
                    const QString PPID = It && !It->BlankItem ? It->PredmetPlanuID : QString();
                    Guarded([&] { OnItemContextPopup(this, Sem, PID, PPID, P); });
                }
                SetCheckingItem(TPoint(-1, -1));
            }
        }
    }
    // Also reached when the button is released outside the plan, so an abandoned press leaves no
    // mark behind.
    ResetAll();
}

// Shared by the mouse release and the space key, so it checks the item's state again itself. In
// read-only mode it only notifies and changes nothing.
void TStudPlanView::DoSetCheck(int x, int y)
{
    if (FReadOnly) {
        if (OnReadOnlyCheck && Firing())
            OnReadOnlyCheck(this);
        return;
    }
    TGrpInfo *Grp = GetGrpInfo(x, y);
    const bool Full = Grp && Grp->SkupinaJePlna();
    TItemInfo *Item = y >= 0 ? GetColItem(x, y) : nullptr;
    if (!Item || Item->BlankItem)
        return;
    TStavPredmetu S = Item->Stav;
    if (Full && S != iisDYes)
        S = iisDNo;
    if (S != iisENo && S != iisEYes)
        return;
    // NS is the state to set, the opposite of the current one. If the group reports that one more
    // subject with these credits would be too much, NS falls back to false. The handler then gets
    // false for both old and new state, and SetCheck also receives false.
    bool NS = S == iisENo;
    if (S == iisENo && Grp && Grp->SkupinaBudePreplnena(1, Item->Kredity))
        NS = false;
    // The handler may free or change the row: everything needed after it is copied now.
    const QString PredmetID = Item->PredmetID, PredmetPlanuID = Item->PredmetPlanuID;
    if (OnCheck && Firing()) {
        FCheckingItem = TPoint(-1, -1);
        Guarded([&] { OnCheck(this, PredmetID, PredmetPlanuID, S == iisEYes, NS); });
    }
    // Runs with or without a handler, even after one that threw, and finds the subject by its
    // copied ID because Item may no longer be valid.
    SetCheck(PredmetPlanuID, NS);
}

// ---------------------------------------------------------------------------------------------
// Keys

void TStudPlanView::MakeCD(int &First, int &Last)
{
    const int RH = std::max(Current()->FRowHeight, 1);
    // Rounds up to the first row whose top isn't scrolled off. With row height 20 and offset -30,
    // (20 + 30 - 1) / 20 gives row 2, as row 1 is cut. Last counts one page of whole rows from
    // there: a height of 100 gives 6.
    First = (RH - FYOffset - 1) / RH;
    Last = GetClientSYActual() / RH + First - 1;
    // The inner max keeps the upper bound from dropping below 0, which std::clamp requires. An
    // empty plan gives 0 for both.
    First = std::clamp(First, 0, std::max(FRowCount - 1, 0));
    Last = std::clamp(Last, 0, std::max(FRowCount - 1, 0));
}

void TStudPlanView::KeyDown(WORD &Key, TShiftState Shift)
{
    TZPPBaseViewer::KeyDown(Key, Shift);
    const bool Ctrl = Shift.Contains(ssCtrl);
    // Combinations with Shift or Alt leave Key untouched, so they stay available to others.
    if (Shift.Contains(ssShift) || Shift.Contains(ssAlt))
        return;
    const int RH = std::max(Current()->FRowHeight, 1);
    const int Page = GetClientSYActual() / RH;
    const int LastCol = ColumnCount() - 1;
    int First = 0, Last = 0;
    bool Handled = true;
    switch (Key) {
    case VK_SPACE:
        if (Ctrl)
            Handled = false;
        else
            DoSetCheck(FXFocus, FYFocus);
        break;
    case VK_PRIOR:
        if (Ctrl) {
            MakeCD(First, Last);
            SetYFocus(First);
        } else {
            // Offset and focus move by the same number of rows, so the focus tends to keep its
            // place on screen. Ctrl with the page keys moves only the focus, within the page from
            // MakeCD.
            SetYOffset(FYOffset + Page * RH);
            SetYFocus(FYFocus - Page);
        }
        break;
    case VK_NEXT:
        if (Ctrl) {
            MakeCD(First, Last);
            SetYFocus(Last);
        } else {
            SetYOffset(FYOffset - Page * RH);
            SetYFocus(FYFocus + Page);
        }
        break;
    case VK_END:
        if (Ctrl)
            SetXYFocus(TPoint(LastCol, FRowCount - 1));
        else
            SetXFocus(LastCol);
        break;
    case VK_HOME:
        if (Ctrl)
            SetXYFocus(TPoint(0, 0));
        else
            SetXFocus(0);
        break;
    case VK_LEFT:
        if (Ctrl)
            Handled = false;
        else
            SetXFocus(FXFocus - 1);
        break;
    case VK_RIGHT:
        if (Ctrl)
            Handled = false;
        else
            SetXFocus(FXFocus + 1);
        break;
    case VK_UP:
        if (Ctrl) {
            // MakeCD reads FYOffset, so it must come after the scroll. The focus is pulled along
            // only if it left the page.
            SetYOffset(FYOffset + RH);
            MakeCD(First, Last);
            SetYFocus(std::min(FYFocus, Last));
        } else {
            SetYFocus(FYFocus - 1);
        }
        break;
    case VK_DOWN:
        if (Ctrl) {
            // With row height 20, going from offset -40 to -60 makes First 3: a focus on row 2
            // moves to 3, one on row 5 stays.
            SetYOffset(FYOffset - RH);
            MakeCD(First, Last);
            SetYFocus(std::max(FYFocus, First));
        } else {
            SetYFocus(FYFocus + 1);
        }
        break;
    default: Handled = false;
    }
    // Zero marks the key as used up. Keys not handled here keep their value.
    if (Handled)
        Key = 0;
}

// ---------------------------------------------------------------------------------------------
// Hints

bool TStudPlanView::CanShowHint(const TPoint &MousePos, TRect &HintShowRect, TRect &HintHoldRect, void *&ItemSubData)
{
    // Clears the previous text first, so the early returns below don't leave an old hint in place.
    SetHint(QString());
    if (MousePos.Y < FHeaderSY)
        return false;
    int CX = -1, CY = -1;
    MouseToCellXY(MousePos.X, MousePos.Y, CX, CY);
    if (CX < 0 || CY < 0)
        return false;
    // Hands out a pointer to a member holding only the cell and layout numbers. HintPaintProc
    // looks the data up again by cell and keeps no pointer to an item or group.
    ItemSubData = &FItemSubData;
    const TRect C = GetCellRect(CX, CY);
    const TRect IR = GetItmRect(C);
    HintHoldRect = C;
    bool Result = false;
    FItemSubData.Grp = false;
    TVisibleIdx *V = nullptr;
    TGrpInfo *Grp = GetGrpInfo(CX, CY, V);
    if (IR.Contains(MousePos)) {
        Result = true;
        HintHoldRect = IR;
    } else if (Grp) {
        const TRect GR = GetGrpRect(C, *V, Grp, CY);
        Result = GR.Contains(MousePos);
        if (Result)
            HintHoldRect = GR;
        FItemSubData.Grp = true;
    }
    FItemSubData.ItemX = CX;
    FItemSubData.ItemY = CY;
    if (!Result)
        return false;
    TCanvas *Cv = Canvas();
    // Plain height and value widths must be measured before the font turns bold further down. Only
    // the labels are bold.
    const int PlainH = Cv->TextHeight(QStringLiteral("Ág"));
    int J = 0, K = 0, Lines = 0;
    QStringList Labels, Values;
    if (FItemSubData.Grp) {
        const bool Named = !Grp->NazevSkupiny.isEmpty();
        // A mode that limits one quantity hides the lines of the other, and any other mode shows
        // both. At least one pair is always present, so a group hint is never empty.
        const bool Kr = Grp->WorkMode != gwmLimitPredmety, Pr = Grp->WorkMode != gwmLimitKredity;
        QStringList Parts;
        if (Named) {
            Parts << QStringLiteral("Skupina: ") + Grp->NazevSkupiny;
            Labels << QStringLiteral("Název skupiny: ");
            Values << Grp->NazevSkupiny;
        }
        if (Kr) {
            Parts << QStringLiteral("Kredity min-max: ") + LimitText(Grp->MinPocetKreditu) + QLatin1Char('-') +
                         LimitText(Grp->MaxPocetKreditu);
            Labels << QStringLiteral("Kredity - min: ") << QStringLiteral("Kredity - max: ");
            Values << LimitText(Grp->MinPocetKreditu) << LimitText(Grp->MaxPocetKreditu);
        }
        if (Pr) {
            Parts << QStringLiteral("Předměty min-max: ") + LimitText(Grp->MinPocetPredmetu) + QLatin1Char('-') +
                         LimitText(Grp->MaxPocetPredmetu);
            Labels << QStringLiteral("Předměty - min: ") << QStringLiteral("Předměty - max: ");
            Values << LimitText(Grp->MinPocetPredmetu) << LimitText(Grp->MaxPocetPredmetu);
        }
        SetHint(Parts.join(QStringLiteral(", ")));
    } else {
        const TItemInfo *It = GetColItem(CX, CY);
        if (!It || It->BlankItem)
            return false;
        const bool Short = FOptions.Contains(spoHideExtendedHintLines);
        QString H = It->Zkratka + QStringLiteral(" - ") + It->Nazev + QStringLiteral(", ") + It->Garant;
        Values << It->Zkratka << It->Nazev << It->Garant;
        if (!Short) {
            const QString TypeName = PriorityToPovinnostName(It->Povinnost);
            H += QStringLiteral(", ") + It->Kredity + QStringLiteral(" kr, ") + TypeName + QStringLiteral(", ") +
                 It->ZakonceniText;
            Values << It->Kredity << TypeName << It->ZakonceniText;
        }
        SetHint(H);
        for (int I = 0; I < int(Values.size()); ++I)
            Labels << QString::fromUtf16(cItemLabels[I]);
    }
    Lines = int(Labels.size());
    for (const QString &Vl : Values)
        J = std::max(J, Cv->TextWidth(Vl));
    Cv->Font()->SetStyle(TFontStyles{fsBold});
    for (const QString &L : Labels)
        K = std::max(K, Cv->TextWidth(L));
    TTextMetric TM;
    Cv->GetTextMetrics(TM);
    const int H = TM.tmHeight, L = TM.tmExternalLeading;
    // The box has a 2 pixel margin on each side, and leading counts only between lines. With
    // labels 80 wide, values 120, three lines of height 16 and no leading, it is 204 by 52, and
    // values start at 82.
    HintShowRect = TRect(0, 0, K + J + 4, Lines * H + (Lines - 1) * L + 4);
    FItemSubData.PosX = K + 2;
    FItemSubData.DltY = H - PlainH;
    return true;
}

// Builds the same lines in the same order as CanShowHint, which sized the box. A change to the
// lines in one must be made in the other, or the text won't fit. If the group or subject is no
// longer in that cell, nothing is drawn.
void TStudPlanView::HintPaintProc(TCanvas *ACanvas, void *SubData)
{
    auto *D = static_cast<TStudPlanHintSubData *>(SubData);
    if (!D || !ACanvas)
        return;
    QStringList Labels, Values;
    if (D->Grp) {
        TGrpInfo *Grp = GetGrpInfo(D->ItemX, D->ItemY);
        if (!Grp)
            return;
        if (!Grp->NazevSkupiny.isEmpty()) {
            Labels << QStringLiteral("Název skupiny: ");
            Values << Grp->NazevSkupiny;
        }
        if (Grp->WorkMode != gwmLimitPredmety) {
            Labels << QStringLiteral("Kredity - min: ") << QStringLiteral("Kredity - max: ");
            Values << LimitText(Grp->MinPocetKreditu) << LimitText(Grp->MaxPocetKreditu);
        }
        if (Grp->WorkMode != gwmLimitKredity) {
            Labels << QStringLiteral("Předměty - min: ") << QStringLiteral("Předměty - max: ");
            Values << LimitText(Grp->MinPocetPredmetu) << LimitText(Grp->MaxPocetPredmetu);
        }
    } else {
        const TItemInfo *It = D->ItemY >= 0 ? GetColItem(D->ItemX, D->ItemY) : nullptr;
        if (!It || It->BlankItem)
            return;
        Values << It->Zkratka << It->Nazev << It->Garant;
        if (!FOptions.Contains(spoHideExtendedHintLines))
            Values << It->Kredity << PriorityToPovinnostName(It->Povinnost) << It->ZakonceniText;
        for (int I = 0; I < int(Values.size()); ++I)
            Labels << QString::fromUtf16(cItemLabels[I]);
    }
    ACanvas->SetBkMode(TRANSPARENT);
    // Bold is set before the metrics are read, so that Step matches the line height used for
    // sizing.
    ACanvas->Font()->SetStyle(TFontStyles{fsBold});
    TTextMetric TM;
    ACanvas->GetTextMetrics(TM);
    const int Step = TM.tmHeight + TM.tmExternalLeading;
    for (int I = 0; I < int(Labels.size()); ++I)
        ACanvas->TextOut(2, 2 + I * Step, Labels.at(I));
    ACanvas->Font()->SetStyle(TFontStyles{});
    // DltY is the bold height minus the plain one. It lowers the values so that they line up with
    // the bottom of the labels: 17 against 16 shifts them by 1.
    for (int I = 0; I < int(Values.size()); ++I)
        ACanvas->TextOut(D->PosX, D->DltY + 2 + I * Step, Values.at(I));
}
