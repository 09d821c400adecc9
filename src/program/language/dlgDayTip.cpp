/*
 * Shows one tip at a time and steps through the tips with a number that the caller owns. The
 * buttons only move that number by one, even out of range. ShowTipOnly then brings it back into
 * range, asks the server for that row and fills the title, text and caption. It also stores the
 * number and count that came back, and the next step is wrapped against this count. As the number,
 * count and check box state are references, each change reaches the caller at once, whichever way
 * the dialog is closed.
 */
#include "program/language/dlgDayTip.h"

#include "program/language/dlgInfoParts.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uZephro.h"

#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/visual/ZpPanel.h"


// The three references are kept, not copied, so the caller's variables must outlive the dialog.
TDialogDayTip::TDialogDayTip(TComponent *AOwner, std::int32_t &nDayTip, std::int32_t &nDayTipMax, bool &bDayTip)
    : TZpForm(AOwner), FDayTip(nDayTip), FDayTipMax(nDayTipMax), FShowDayTip(bDayTip)
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    SetName(QStringLiteral("DialogDayTip"));
    SetTranslateModul(trmZephro);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetCaption(QStringLiteral("Tip dne:"));
    SetPosition(poScreenCenter);
    SetShowHint(true);
    SetColor(TColor(0xFAFAFA));
    SetClientWidth(Px(485));
    SetClientHeight(Px(284));
    Constraints()->SetMinWidth(Px(450));
    Constraints()->SetMinHeight(Px(300));

    // The bottom strip is 76 high to hold two rows of buttons: the lower row starts at 40 and is
    // 28 high, so it ends at 68 and leaves 8 below.
    const TInfoDialogParts P = BuildInfoDialogParts(this, 1, 76);
    ZpImage1 = P.ZpImage1;
    ZpPanelName = P.ZpPanelName;
    ZpScrollBox = P.ZpScrollBox;
    ZpLabelHTML = P.ZpLabelHTML;

    // The upper row: the after-start box and the program's help; the lower one: the tips'
    // buttons and the close button, on the right.
    ZpCheckBoxDayTip = new TZpCheckBox(this);
    ZpCheckBoxDayTip->SetName(QStringLiteral("ZpCheckBoxDayTip"));
    ZpCheckBoxDayTip->SetParent(P.PanelBottom);
    ZpCheckBoxDayTip->SetCaption(QStringLiteral("Zobrazovat po spuštění"));
    ZpCheckBoxDayTip->SetUseRecoloring(false);
    ZpCheckBoxDayTip->SetBounds(Px(8), Px(10), Px(220), Px(20));
    ZpCheckBoxDayTip->OnChange = [this](TObject *Sender) { ZpCheckBoxDayTipChange(Sender); };

    // Positions from here on are unscaled, since NewInfoDialogButton scales them itself; passing
    // them through Px first would scale them twice. Counting back from 477, Close starts at 377,
    // Next at 261 and Previous at 125, with gaps of 6.
    const int Right = 485 - 8;
    ZpImBtnHelp = NewInfoDialogButton(this, P.PanelBottom, QStringLiteral("ZpImBtnHelp"),
                                      QStringLiteral("&Nápověda k programu"), 9, mrYes, Right - 190, 6, 190);
    ZpImBtnHelp->SetHint(QStringLiteral("Zde naleznete základní nápovědu k ovládání programu Zephro"));
    ZpImBtnClose = NewInfoDialogButton(this, P.PanelBottom, QStringLiteral("ZpImBtnClose"), QStringLiteral("&Zavřít"),
                                       95, mrOk, Right - 100, 40, 100);
    ZpImBtnClose->SetCancel(true);
    ZpImBtnClose->SetHint(QStringLiteral("Zavřít dialogové okno s tipem dne"));
    // The result mrNone keeps the dialog open when a tip button is pressed, while Help and Close
    // end it with mrYes and mrOk.
    ZpImBtnNext = NewInfoDialogButton(this, P.PanelBottom, QStringLiteral("ZpImBtnNext"), QStringLiteral("&Další tip"),
                                      152, mrNone, Right - 100 - 6 - 110, 40, 110);
    ZpImBtnNext->SetHint(QStringLiteral("Zobrazit další tip dne"));
    ZpImBtnNext->OnPress = [this](TObject *Sender) { ZpImBtnNextClick(Sender); };
    ZpImBtnPrev = NewInfoDialogButton(this, P.PanelBottom, QStringLiteral("ZpImBtnPrev"),
                                      QStringLiteral("&Předchozí tip"), 154, mrNone, Right - 100 - 6 - 110 - 6 - 130,
                                      40, 130);
    ZpImBtnPrev->SetHint(QStringLiteral("Zobrazit předchozí tip dne"));
    ZpImBtnPrev->OnPress = [this](TObject *Sender) { ZpImBtnPrevClick(Sender); };
    for (TZpImBtn *B : {ZpImBtnHelp, ZpImBtnClose, ZpImBtnNext, ZpImBtnPrev})
        B->SetAnchors(TAnchors{akRight, akTop});
}

TDialogDayTip::~TDialogDayTip() = default;

// Steps forward before loading, so each opening shows the tip after the last one seen; a stored 0
// becomes tip 1.
bool TDialogDayTip::ShowTip()
{
    Next();
    ZpCheckBoxDayTip->SetCheckedPlain(FShowDayTip);
    return ShowTipOnly();
}

bool TDialogDayTip::ShowTipOnly()
{
    // With 12 tips, Next from 12 gives 13, which wraps to 1, and Prev from 1 gives 0, which wraps
    // to 12. While the count is 0 the upper check is skipped, otherwise every number would fall
    // back to 1.
    if (FDayTipMax != 0 && FDayTip > FDayTipMax)
        FDayTip = 1;
    if (FDayTip < 1)
        FDayTip = FDayTipMax;
    TdmZpFrame *dm = new TdmZpFrame();
    // The order matters: the result set is touched only after the query opened and passed DMCheck,
    // and an empty result counts as no tip.
    const bool Loaded =
        FastQueryOpen(dm, QStringLiteral("Zephro_DayTip2"), qaView,
                      {Variant(QStringLiteral("LANG_CODE")), Variant(LngZephroCode), Variant(QStringLiteral("ROWX")),
                       Variant(QString::number(FDayTip))}) &&
        DMCheck(dm) && !dm->smResultSet->Eof();
    TdmZpFrame *Data = Loaded ? dm : nullptr;
    // A failed query reads as empty fields: the number stays and the count is unknown again.
    const QString X = Data ? GetStrField(Data, QStringLiteral("X"), QString()) : QString();
    const QString Cnt = Data ? GetStrField(Data, QStringLiteral("CNT"), QString()) : QString();
    ZpPanelName->SetCaption(QStringLiteral("<font size=5>") +
                            (Data ? GetStrField(Data, QStringLiteral("NAME"), QString()) : QString()));
    ZpLabelHTML->SetCaption(Data ? GetStrField(Data, QStringLiteral("TEXT"), QString()) : QString());
    // The server's row number replaces the requested one. Text that isn't a number gives 0, so the
    // following Next starts at tip 1.
    if (!X.isEmpty()) {
        bool Ok = false;
        const int Number = X.toInt(&Ok);
        FDayTip = Ok ? Number : 0;
    }
    FDayTipMax = Data ? GetIntField(Data, QStringLiteral("CNT"), 0) : 0;
    // Reads like "Tip dne: 3/12"; without a tip both numbers are empty and only the slash remains.
    SetCaption(TrA(QStringLiteral("Tip dne")) + QStringLiteral(": ") + X + u'/' + Cnt);
    // Reached on failure too, because dm was created whether or not the query opened. The fields
    // must be read before this point.
    DMCloseFreeAndNil(dm);
    return Loaded;
}

void TDialogDayTip::ZpImBtnNextClick(TObject *)
{
    Next();
    ShowTipOnly();
}

void TDialogDayTip::ZpImBtnPrevClick(TObject *)
{
    Prev();
    ShowTipOnly();
}

void TDialogDayTip::ZpCheckBoxDayTipChange(TObject *)
{
    FShowDayTip = ZpCheckBoxDayTip->Checked();
}
