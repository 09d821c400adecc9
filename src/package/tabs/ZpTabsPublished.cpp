// The published tabs and page texts of the tab and page controls that code reaches by name
// (TypInfo.h), as the program's translation reads and writes them.
#include "package/tabs/ZpCoolTabs.h"
#include "package/tabs/ZpScrollPages.h"
#include "platform/TypInfo.h"

namespace {

const bool cTabsPropsPublished = [] {
    PublishedProps<TZpCoolTabs>().Obj(QStringLiteral("Tabs"), QStringLiteral("TZpCTabs"), &TZpCoolTabs::Tabs);
    PublishedProps<TZpScrollPage>()
        .Str(QStringLiteral("Description"), &TZpScrollPage::Description, &TZpScrollPage::SetDescription)
        .Str(QStringLiteral("HelpText"), &TZpScrollPage::HelpText, &TZpScrollPage::SetHelpText)
        .Int(QStringLiteral("ImageIndex"), &TZpScrollPage::ImageIndex, &TZpScrollPage::SetImageIndex);
    PublishedProps<TZpScrollPageLine>().Str(QStringLiteral("Description"), &TZpScrollPageLine::Description,
                                            &TZpScrollPageLine::SetDescription);
    return true;
}();

} // namespace
