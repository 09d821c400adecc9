#pragma once
// The small window shown at the end of the program while network threads (the reachability
// probes' time-out threads) are still running: a Czech and an English line and a four-picture
// animation. The user cannot close it; the program hides it once the threads have ended.
#include "package/visual/ZpForm.h"

#include <cstdint>

class TThreadedTimer;
class TZpImage;
class TZpLabel;

class TZpFormWaitForTermination : public TZpForm
{
    ZP_CLASSNAME(TZpFormWaitForTermination)
public:
    explicit TZpFormWaitForTermination(TComponent *AOwner);
    ~TZpFormWaitForTermination() override;

    // The picture shown now: image 443 + AnimationStep of the core's 24-pixel list.
    std::int32_t AnimationStep = 0;

    TZpLabel *LabelCZ = nullptr;
    TZpLabel *LabelEN = nullptr;
    TZpImage *ImageStep = nullptr;
    TThreadedTimer *TimerAnim = nullptr;

    void FormCreate(TObject *Sender);
    // The next picture of the four.
    void TimerAnimTimer(TObject *Sender);
    // Refuses every close.
    void FormCloseQuery(TObject *Sender, bool &CanClose);
};
