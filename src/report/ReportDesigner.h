#pragma once
// The designer component: what the designer window calls when the user saves. The report's
// DesignReport opens the window on the report; Save and Save as... call OnSaveReport, whose
// result tells whether the template was stored (the window then counts it as saved).
#include "platform/Component.h"

#include <functional>

class TfrxReport;

using TfrxSaveReportEvent = std::function<bool(TfrxReport *Report, bool SaveAs)>;

class TfrxDesigner : public TComponent
{
    ZP_CLASSNAME(TfrxDesigner)
public:
    explicit TfrxDesigner(TComponent *AOwner = nullptr) : TComponent(AOwner) {}

    TfrxSaveReportEvent OnSaveReport;
};
