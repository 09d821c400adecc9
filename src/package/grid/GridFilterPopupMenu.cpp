#include "package/grid/GridFilterPopupMenu.h"

#include "package/foundation/ZpLng.h"

TZpImageIndex FilterType2ImageIndex(TFilterType Type)
{
    switch (Type) {
    case cft_none: return 463;
    case cft_equal: return 452;
    case cft_unequal: return 453;
    case cft_greater: return 474;
    case cft_greaterEqual: return 476;
    case cft_less: return 475;
    case cft_lessEqual: return 477;
    case cft_starting: return 454;
    case cft_contain: return 456;
    case cft_ending: return 458;
    case cft_notstarting: return 455;
    case cft_notcontain: return 457;
    case cft_notending: return 459;
    case cft_custom: return 460;
    default: return -1;
    }
}

QString FilterType2Text(TFilterType Type)
{
    switch (Type) {
    case cft_none: return sTxtGridFilterOff;
    case cft_equal: return sTxtGridFilterEqual;
    case cft_unequal: return sTxtGridFilterNotEqual;
    case cft_greater: return sTxtGridFilterIsBigger;
    case cft_greaterEqual: return sTxtGridFilterIsBiggerOrEqual;
    case cft_less: return sTxtGridFilterIsSmaller;
    case cft_lessEqual: return sTxtGridFilterIsSmallerOrEqual;
    case cft_starting: return sTxtGridFilterStarts;
    case cft_contain: return sTxtGridFilterContains;
    case cft_ending: return sTxtGridFilterEnd;
    case cft_notstarting: return sTxtGridFilterNotStarts;
    case cft_notcontain: return sTxtGridFilterNotContains;
    case cft_notending: return sTxtGridFilterNotEnd;
    case cft_custom: return sTxtGridFilterCustom;
    case cft_nothing: return sTxtGridFiltersNoData;
    default: return QString();
    }
}
