#pragma once
// The form's task-bar handler: a component that a form calls at the moments its task-bar button
// needs attention. A form keeps at most one handler; a handler may serve several forms (a proxy
// window besides its owner). Either side may go first: a form that dies forgets its handler and
// a handler that dies leaves every form it served.
//
// The form calls Initialize when its window is first shown (the window system makes the button
// then), CheckApplyChanges when it is shown again and ActivateTab when it becomes active. Thumbnail
// requests and thumbnail-button clicks have no source on a Linux desktop; the hooks stay for
// callers that drive them.
#include "platform/Component.h"

#include <cstdint>
#include <vector>

class TCustomForm;

class TTaskbarHandler : public TComponent
{
    ZP_CLASSNAME(TTaskbarHandler)
public:
    explicit TTaskbarHandler(TComponent *AOwner);
    ~TTaskbarHandler() override;

    virtual void DoWindowPreviewRequest() {}
    virtual void DoThumbPreviewRequest(std::uint16_t APreviewHeight, std::uint16_t APreviewWidth)
    {
        (void)APreviewHeight;
        (void)APreviewWidth;
    }
    virtual void DoThumbButtonNotify(std::uint16_t ItemID) { (void)ItemID; }
    virtual void CheckApplyChanges() {}
    virtual void Initialize() {}
    virtual void UnregisterTab() {}
    virtual bool ActivateTab() { return false; }

    // The forms that have this handler now.
    const std::vector<TCustomForm *> &Forms() const { return FForms; }

private:
    friend class TCustomForm;
    std::vector<TCustomForm *> FForms;
};
