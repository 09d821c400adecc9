// The published item lists of the list controls that code reaches by name (TypInfo.h), as the
// program's translation reads and writes them.
#include "package/lists/ZpListBox.h"
#include "package/lists/ZpTreeView.h"
#include "platform/TypInfo.h"

namespace {

const bool cListsPropsPublished = [] {
    PublishedProps<TCustomZpTreeView>().Obj(QStringLiteral("Items"), QStringLiteral("TZpTreeNodes"),
                                            &TCustomZpTreeView::Items);
    PublishedProps<TCustomZpListBox>().Obj(QStringLiteral("Items"), QStringLiteral("TZpListBoxStrings"),
                                           &TCustomZpListBox::Items);
    return true;
}();

} // namespace
