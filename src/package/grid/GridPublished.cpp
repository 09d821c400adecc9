// The published columns of every grid (TypInfo.h): the program's translation reaches the titles and
// hints of a grid's columns through them.
#include "package/grid/CoolColumn.h"
#include "package/grid/CustomCoolDBGrid.h"
#include "package/grid/GridSettingsManager.h"
#include "platform/TypInfo.h"

namespace {

const bool cGridPropsPublished = [] {
    PublishedProps<TCustomCoolDBGrid>().Obj(QStringLiteral("Columns"), QStringLiteral("TCoolColumns"),
                                            [](TCustomCoolDBGrid &Grid) -> TObject * { return Grid.GetColumns(); });
    // The settings bar's buttons.
    PublishedProps<TCoolBtn>().Int(QStringLiteral("ImageIndex"), &TCoolBtn::ImageIndex, &TCoolBtn::SetImageIndex);
    return true;
}();

} // namespace
