#pragma once
// The tip of the day: a tip of the session's language fetched from the server by its number,
// with the next and the previous tip, the program's help and the choice to see it after start.
// The tip's number, the number of tips and the choice belong to the main window, which keeps and
// stores them; the dialog changes them in place.
#include "package/visual/ZpForm.h"

#include <QString>

#include <cstdint>
#include <functional>

class TZpCheckBox;
class TZpImage;
class TZpImBtn;
class TZpLabel;
class TZpPanel;
class TZpScrollBox;

class TDialogDayTip : public TZpForm
{
    ZP_CLASSNAME(TDialogDayTip)
public:
    // nDayTip: the current tip (0 before the first); nDayTipMax: the number of tips the server
    // gave last (0 until known); bDayTip: shown after start.
    TDialogDayTip(TComponent *AOwner, std::int32_t &nDayTip, std::int32_t &nDayTipMax, bool &bDayTip);
    ~TDialogDayTip() override;

    TZpImage *ZpImage1 = nullptr;
    TZpPanel *ZpPanelName = nullptr;
    TZpScrollBox *ZpScrollBox = nullptr;
    TZpLabel *ZpLabelHTML = nullptr;
    TZpCheckBox *ZpCheckBoxDayTip = nullptr;
    TZpImBtn *ZpImBtnHelp = nullptr;
    TZpImBtn *ZpImBtnPrev = nullptr;
    TZpImBtn *ZpImBtnNext = nullptr;
    TZpImBtn *ZpImBtnClose = nullptr;

    // The next tip with the check box set from bDayTip; the caller then shows the dialog. False
    // when no tip came (the server failed, which was reported, or holds none).
    bool ShowTip();
    // Loads and shows tip nDayTip (wrapped into the known number of tips); false when no tip came.
    bool ShowTipOnly();
    void Next() { ++FDayTip; }
    void Prev() { --FDayTip; }

    void ZpImBtnNextClick(TObject *Sender);
    void ZpImBtnPrevClick(TObject *Sender);
    void ZpCheckBoxDayTipChange(TObject *Sender);

private:
    std::int32_t &FDayTip;
    std::int32_t &FDayTipMax;
    bool &FShowDayTip;
};
