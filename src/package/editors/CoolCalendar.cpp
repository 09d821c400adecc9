/*
 * Sets the calendar's colours and date-time mode once, at construction; the base does the rest.
 */
#include "package/editors/CoolCalendar.h"

#include "platform/Graphics.h"

TCoolCalendarPanel::TCoolCalendarPanel(TComponent *AOwner) : TZpCalendarPanel(AOwner)
{
    FLook.Outline = clNavy;
    FLook.WeekNumbers = clNavy;
    FLook.AllDaysBold = true;
    FLook.WeekLine = false;
    SetDateTimeMode(cdtmDateTime);
}
