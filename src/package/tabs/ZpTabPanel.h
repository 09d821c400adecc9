#pragma once
// A group box whose caption is drawn as a single tab: a small tab with a fade from white carries
// the bold caption, and a line of the tab's colour runs from the tab's foot across the whole
// panel; the children sit below the line. Dialogs head their sections with it.
#include "package/visual/ZpContainerSeams.h"
#include "package/visual/ZpPanelStyleCtrl.h"

class TCustomZpTabPanel : public TCustomZpGroupBoxStyleCtrl, public IZpTabPanel
{
    ZP_CLASSNAME(TCustomZpTabPanel)
public:
    explicit TCustomZpTabPanel(TComponent *AOwner);

    TZpCaptionedComponentCaptionClass GetCaptionInfoClass() override;
    // The caption is always bold; nothing else of its font changes.
    void EvUpdateFont(TZpCaptionedComponentCaption *Caption, bool Reset, QString &Name, std::int32_t &Height,
        TColor &Color, TFontStyles &Style) override;

    int LeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(int Value);
    int TextMargin() const { return FTextMargin; }
    void SetTextMargin(int Value);
    int LineHeight() const { return FLineHeight; }
    void SetLineHeight(int Value);
    TColor ColorTab() const { return FColorTab; }
    void SetColorTab(TColor Value);
    TColor ROColorTab() const { return FROColorTab; }
    void SetROColorTab(TColor Value);
    TColor HotColorTab() const { return FHotColorTab; }
    void SetHotColorTab(TColor Value);
    TColor ROHotColorTab() const { return FROHotColorTab; }
    void SetROHotColorTab(TColor Value);

    // The height of the caption line: at least 16, else the height of "0yŠ" in the caption's font.
    int CaptionHeight();
    // The colour the tab and the line take now (hot with the mouse inside, read-only).
    TColor CurrentTabColor();

protected:
    void AdjustClientRect(TRect &Rect) override;
    void ChangeScale(int M, int D) override;
    void Paint() override;

private:
    void SetCaptionFontToCanvas();
    // Draws the tab for a caption TW wide in the caption rectangle R; answers its inner rectangle.
    TRect DrawTab(const TRect &R, int TW, int TH);
    // A changed length or colour (TColor is an int) is stored and repainted.
    void SetAndRepaint(int &Field, int Value);

    int FLeftMargin = 10;
    int FTextMargin = 2;
    int FLineHeight = 2;
    TColor FColorTab = TColor(0xFFCC82);
    TColor FROColorTab = TColor(0x808080);
    TColor FHotColorTab = TColor(0xFFCC82);
    TColor FROHotColorTab = TColor(0xFFCC82);
};

class TZpTabPanel : public TCustomZpTabPanel
{
    ZP_CLASSNAME(TZpTabPanel)
public:
    explicit TZpTabPanel(TComponent *AOwner) : TCustomZpTabPanel(AOwner) {}
};
