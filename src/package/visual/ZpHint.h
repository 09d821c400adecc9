#pragma once
// The package's hint window: every tooltip of the program goes through it once InitializeZpHint
// has installed it. A hint of a package control starts with that control's identity (#1 and
// 16 hexadecimal digits); the window strips it, asks the control whether its hint is markup and
// which icon lists serve it, and shows the rest as rich text, wrapped at about 80 average
// characters, at the DPI of the monitor it appears on. A data grid may split its hint into a bold
// title line and the text below.
#include "package/visual/ZpCore.h"
#include "platform/Forms.h"

#include <QString>

#include <cstdint>
#include <memory>

class THTMLTextString;
class TZpImageList;
class QPropertyAnimation;

// How a data grid draws the hint it shows.
enum THintDrwType { drw_standart, drw_text, drw_textwtitle, drw_html };

// What the hint window reads of a data grid whose hint it shows; the grid's implementation base
// implements it.
class IZpGridHintSource
{
public:
    virtual ~IZpGridHintSource() = default;
    // The draw type of the hint the grid shows now.
    virtual THintDrwType ZpGridHintDrwType() = 0;
    // The grid's hint icon lists (its GetShowHintWithImageList1 and 2).
    virtual TZpImageList *ZpGridHintImageList1() = 0;
    virtual TZpImageList *ZpGridHintImageList2() = 0;
};

class TZpHintWindow : public THintWindow, public TZpCoreClient
{
    ZP_CLASSNAME(TZpHintWindow)
public:
    explicit TZpHintWindow(TComponent *AOwner);
    ~TZpHintWindow() override;

    TZpDPIInfo *ZpCoreGetDPIInfo() override { return FFormDPIInfo; }
    void ZpCoreDPIChanged() override { DPIChanged(); }

    // The entry of the DPI of the monitor where the hint was last shown.
    void DPIChanged();
    // The application's hint again at the mouse cursor, so that it is built at the new DPI.
    void RestartAfterDPIChange();
    TZpDPIInfo *GetDPIInfo();
    TZpImageList *GetCoreZpImageList(TCoreImageListType ImageListType);
    int GetDPIpix(int Pix);
    void GetCoreFont(QString &Name, int &Height);

    // The title and content text objects: markup (True) or plain, built for the current DPI.
    void SetTitleHTMLEnabled(bool NewValue);
    void SetContentHTMLEnabled(bool NewValue);

    // Prepares both texts for AHint and answers the window's size (origin 0, 0).
    TRect CalcHintRect(int MaxWidth, const QString &AHint, void *AData) override;
    // Places the window at Rect (moved inside the monitor, towards the cursor) and shows it.
    void ActivateHintData(TRect Rect, const QString &AHint, void *AData) override;

    THTMLTextString *TextTitle() const { return FTextTitle.get(); }
    THTMLTextString *TextContent() const { return FTextContent.get(); }
    bool TitleEnabled() const { return FTitleEnabled; }
    int TextTitleDPI() const { return FTextTitleDPI; }
    int TextContentDPI() const { return FTextContentDPI; }
    // The show animation runs (a 100 ms fade).
    bool Fading() const;

protected:
    void Loaded() override;
    void Paint() override;
    void CreateParams(TCreateParams &Params) override;
    void Dispatch(TMessage &Message) override;
    void CMTextChanged(TMessage &Message) override;

private:
    void MakeText(std::unique_ptr<THTMLTextString> &Text, int &TextDPI, bool NewValue, bool Bold);
    // A 100 ms fade when wanted and the desktop's tooltip effects are on; else shown at once.
    void StartShowAnimation(bool Wanted);

    TZpDPIInfo *FFormDPIInfo = nullptr;
    int FMonitorPPI = 96;
    bool FActivating = false;
    bool FRestarting = false;
    std::uint32_t FLastActive = 0;
    bool FEverActive = false;
    int FTextTitleDPI = 96;
    int FTextContentDPI = 96;
    std::unique_ptr<THTMLTextString> FTextTitle;
    std::unique_ptr<THTMLTextString> FTextContent;
    QString FTitleHotURL;
    QString FContentHotURL;
    bool FTitleEnabled = false;
    QPropertyAnimation *FFade = nullptr;
};

// Installs the package hint window as the application's hint-window class (the application makes
// its hint window anew); from then on the control bases put their identity into their hints.
void InitializeZpHint();
// Back to the platform's hint window; nothing when the package one is not installed.
void RestoreOriginalHint();
// Whether the package hint window is installed.
bool IsZpHintInitialized();
