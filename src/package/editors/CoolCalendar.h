#pragma once
// The calendar that the date-time cell editor drops down under its cell: the package's calendar
// panel in its date modes, with the grid family's look (a navy outline, bold navy week numbers,
// every day number bold and black, no line beside the week numbers) and a time field from the
// start. It is a popup that never takes the activation; its owner hands it the keys (KeyTarget).
#include "package/controls/ZpCalendar.h"

class TCoolCalendarPanel : public TZpCalendarPanel
{
    ZP_CLASSNAME(TCoolCalendarPanel)
public:
    explicit TCoolCalendarPanel(TComponent *AOwner);
};
