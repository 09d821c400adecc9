#include "program/startup/ZpFormWaitForTermination.h"

#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/foundation/ZpTimer.h"

TZpFormWaitForTermination::TZpFormWaitForTermination(TComponent *AOwner) : TZpForm(AOwner)
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    SetName(QStringLiteral("ZpFormWaitForTermination"));
    SetTranslateModul(trmZephro);
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetCaption(QStringLiteral("Probíhá ukončování aplikace"));
    SetPosition(poScreenCenter);
    SetColor(TColor(0xFAFAFA));
    SetClientWidth(Px(361));
    SetClientHeight(Px(84));

    auto MakeLabel = [&](const QString &Name, const QString &Text, int Top, int Height, TAlignmentVert Vert) {
        auto *L = new TZpLabel(this);
        L->SetName(Name);
        L->SetParent(this);
        L->SetHTMLEnabled(true);
        L->SetAutoSize(false);
        // Clear of the animation on the left, so the wider fonts here never run under it.
        L->SetBounds(Px(40), Px(Top), ClientWidth() - Px(44), Px(Height));
        L->SetAlignmentHorz(afCenter);
        L->SetAlignmentVert(Vert);
        L->SetText(Text);
        return L;
    };
    LabelCZ = MakeLabel(QStringLiteral("LabelCZ"), QStringLiteral("<font size=4><b>Počkejte prosím na ukončení Zephra..."),
                        0, 41, taBottomJustify);
    LabelEN = MakeLabel(QStringLiteral("LabelEN"), QStringLiteral("<font size=4>Please, wait for termination of Zephro..."),
                        41, 40, taCenterVert);

    ImageStep = new TZpImage(this);
    ImageStep->SetName(QStringLiteral("ImageStep"));
    ImageStep->SetParent(this);
    ImageStep->SetImageListForControlType(ilt24);
    ImageStep->SetBounds(Px(12), Px(28), Px(24), Px(24));

    TimerAnim = new TThreadedTimer(this);
    TimerAnim->SetName(QStringLiteral("TimerAnim"));
    TimerAnim->SetEnabled(false);
    TimerAnim->SetInterval(250);
    TimerAnim->SetThreadPriority(tpHigher);
    TimerAnim->SetOnTimer([this](TObject *Sender) { TimerAnimTimer(Sender); });

    OnCloseQuery = [this](TObject *Sender, bool &CanClose) { FormCloseQuery(Sender, CanClose); };
    FormCreate(this);
}

TZpFormWaitForTermination::~TZpFormWaitForTermination()
{
    TimerAnim->SetEnabled(false);
}

void TZpFormWaitForTermination::FormCreate(TObject *)
{
    AnimationStep = 0;
    ImageStep->SetImageIndex(443);
}

void TZpFormWaitForTermination::TimerAnimTimer(TObject *)
{
    AnimationStep = (AnimationStep + 1) % 4;
    ImageStep->SetImageIndex(443 + AnimationStep);
}

void TZpFormWaitForTermination::FormCloseQuery(TObject *, bool &CanClose)
{
    CanClose = false;
}
