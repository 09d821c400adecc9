#pragma once
// A balloon: a small frameless, top-most window in the shape of a speech bubble (a rounded
// rectangle with a triangular pointer) that shows an icon, a title and a text next to a point on
// the screen or next to a control, and closes itself after a set time or when clicked. It never
// takes the focus. TZpBalloonControl is the component a form places; it makes the balloon on
// demand and shows at most one at a time.
#include "package/visual/ZpCore.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Forms.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QString>

#include <memory>

class TStringList;
class TTimer;
class TZpBalloonControl;
class TZpImage;
class TZpLabel;

// The icon, from the core 24-pixel image list.
enum TZpBalloonType { blnInfo, blnError, blnWarning };
// Which point of the control the balloon points at.
enum TZpBalloonHoriz { blnLeft, blnMiddle, blnRight };
enum TZpBalloonVert { blnTop, blnCenter, blnBottom };
// On which side of the point the balloon lies; the pointer sits on its edge towards the point.
enum TZpBalloonPosition { blnArrowTopLeft, blnArrowTopRight, blnArrowBottomLeft, blnArrowBottomRight };

// The balloon's colour, pale yellow.
constexpr TColor clZpBalloon = TColor(0xE1FFFF);
int ZpBalloonImageIndex(TZpBalloonType Type);
// The side for a point of a control.
TZpBalloonPosition ZpBalloonPositionFor(TZpBalloonHoriz Horiz, TZpBalloonVert Vert);

// A package form to its controls: they take the balloon's DPI entry.
class TZpBalloon : public TCustomForm, public IZpForm, public TZpCoreClient
{
    ZP_CLASSNAME(TZpBalloon)
public:
    explicit TZpBalloon(TComponent *AOwner);
    ~TZpBalloon() override;

    // Shows the balloon with its pointer's tip on (ALeft, ATop) (screen); Duration in seconds,
    // 0 keeps it until clicked or hidden. A plain title or text is shown in bold, as written.
    void ShowBalloon(int ALeft, int ATop, const QString &Title, const QString &Text, TZpBalloonType Type,
        int Duration, TZpBalloonPosition Position, bool HTMLEnabled);
    // Points at a point of the control (screen rectangle; anything but a windowed or graphic
    // control counts as an empty one at (0, 0)).
    void ShowControlBalloon(TControl *Control, TZpBalloonHoriz Horiz, TZpBalloonVert Vert, const QString &Title,
        const QString &Text, TZpBalloonType Type, int Duration, bool HTMLEnabled);
    // Closes the balloon as a click does: the creating control's text is emptied, the balloon freed
    // once its messages are handled.
    void CloseBalloon();
    bool Closing() const { return FClosing; }

    bool GetCreatingMainForm() const { return CreatingMainForm(); }
    void SetCreatingMainForm(bool Value) { TCustomForm::SetCreatingMainForm(Value); }
    TZpBalloonControl *DriverBalloonControl() const { return FDriverBalloonControl; }
    void SetDriverBalloonControl(TZpBalloonControl *Value) { FDriverBalloonControl = Value; }

    // The window's shape (window coordinates) and its parts, for tests and the gallery.
    const QRegion &Region() const { return FRegion; }
    TZpLabel *TitleLabel() const { return FTitle; }
    TZpLabel *TextLabel() const { return FText; }
    TZpImage *Image() const { return FBitmap; }
    TTimer *ExitTimer() const { return FTimerExit; }
    TZpBalloonPosition Position() const { return FPosition; }
    TZpDPIInfo *ZpCoreGetDPIInfo() override;

protected:
    void CreateParams(TCreateParams &Params) override;
    void WndProc(TMessage &Message) override;
    void PaintWindow(HDC DC) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool event(QEvent *Event) override;

private:
    int D(int Value);
    void MakeRegion(int W, int H, int AH, int AW);

    TZpLabel *FTitle = nullptr;
    TZpLabel *FText = nullptr;
    TZpImage *FBitmap = nullptr;
    TTimer *FTimerExit = nullptr;
    TZpBalloonControl *FDriverBalloonControl = nullptr;
    TZpBalloonPosition FPosition = blnArrowTopLeft;
    QRegion FRegion;
    QImage FFrame; // the region's one-pixel black frame
    bool FClosing = false;
};

class TZpBalloonControl : public TComponent
{
    ZP_CLASSNAME(TZpBalloonControl)
public:
    explicit TZpBalloonControl(TComponent *AOwner);
    ~TZpBalloonControl() override;

    QString Title() const { return FTitle; }
    void SetTitle(const QString &Value) { FTitle = Value; }
    TStringList *Text() const { return FText.get(); }
    void SetText(TStringList *Value);
    int Duration() const { return FDuration; }
    void SetDuration(int Value) { FDuration = Value; }
    int PixelCoordinateX() const { return FPixelCoordinateX; }
    void SetPixelCoordinateX(int Value) { FPixelCoordinateX = Value; }
    int PixelCoordinateY() const { return FPixelCoordinateY; }
    void SetPixelCoordinateY(int Value) { FPixelCoordinateY = Value; }
    TZpBalloonHoriz Horizontal() const { return FHorizontal; }
    void SetHorizontal(TZpBalloonHoriz Value) { FHorizontal = Value; }
    TZpBalloonVert Vertical() const { return FVertical; }
    void SetVertical(TZpBalloonVert Value) { FVertical = Value; }
    TZpBalloonPosition Position() const { return FPosition; }
    void SetPosition(TZpBalloonPosition Value) { FPosition = Value; }
    // Watched: a control that goes away leaves no balloon pointing at it later.
    TControl *Control() const { return FControl; }
    void SetControl(TControl *Value) { FControl = Value; }
    TZpBalloonType BalloonType() const { return FBalloonType; }
    void SetBalloonType(TZpBalloonType Value) { FBalloonType = Value; }
    bool HTMLEnabled() const { return FHTMLEnabled; }
    void SetHTMLEnabled(bool Value) { FHTMLEnabled = Value; }
    // The balloon shown now; nullptr once it closed.
    TZpBalloon *Balloon() const { return FBalloon && !FBalloon->Closing() ? FBalloon.data() : nullptr; }

    void ShowControlBalloon();
    void ShowPixelBalloon();
    void HideControlBalloon();

private:
    QString TrimmedText() const;
    TZpBalloon *NewBalloon(TComponent *BalloonOwner);

    QString FTitle;
    std::unique_ptr<TStringList> FText;
    int FDuration = 0;
    int FPixelCoordinateX = 0;
    int FPixelCoordinateY = 0;
    TZpBalloonHoriz FHorizontal = blnLeft;
    TZpBalloonVert FVertical = blnTop;
    TZpBalloonPosition FPosition = blnArrowTopLeft;
    QPointer<TControl> FControl;
    TZpBalloonType FBalloonType = blnInfo;
    bool FHTMLEnabled = false;
    QPointer<TZpBalloon> FBalloon;
};
