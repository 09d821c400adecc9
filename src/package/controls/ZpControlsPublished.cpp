// The published properties of the input controls that code reaches by name (TypInfo.h): their
// texts, item lists and images, as the program's translation reads and writes them.
#include "package/controls/ZpComboBox.h"
#include "package/controls/ZpComboEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpImage.h"
#include "package/controls/ZpRadioCheckControl.h"
#include "package/controls/ZpRadioGroup.h"
#include "platform/Controls.h"
#include "platform/TypInfo.h"

namespace {

// The class name registered with the caption objects, shared so that the button and the
// radio/check control give the same text. It has to stand above the registrations: constants of
// one file are initialised in order, and the lambda below reads it.
const QString cCaptionClass = QStringLiteral("TZpCaptionedComponentCaption");

// The registering is a side effect of initialising this constant: the lambda runs once with the
// file's other constants, and its result merely gives the constant a value.
const bool cControlsPropsPublished = [] {
    // Caption goes through TControl's accessors, Caption2 through the button's own. The Obj
    // entries take a getter and no setter, so they hand out the caption object but offer no way to
    // replace it.
    PublishedProps<TCustomZpImBtn>()
        .Str(QStringLiteral("Caption"), &TControl::Caption, &TControl::SetCaption)
        .Str(QStringLiteral("Caption2"), &TCustomZpImBtn::Caption2, &TCustomZpImBtn::SetCaption2)
        .Obj(QStringLiteral("CaptionInfo"), cCaptionClass, &TCustomZpImBtn::CaptionInfo)
        .Obj(QStringLiteral("Caption2Info"), cCaptionClass, &TCustomZpImBtn::Caption2Info)
        .Int(QStringLiteral("ImageIndex"), &TCustomZpImBtn::ImageIndex, &TCustomZpImBtn::SetImageIndex);
    PublishedProps<TCustomZpRadioCheckControl>()
        .Str(QStringLiteral("Caption"), &TControl::Caption, &TControl::SetCaption)
        .Str(QStringLiteral("Caption2"), &TCustomZpRadioCheckControl::Caption2, &TCustomZpRadioCheckControl::SetCaption2)
        .Obj(QStringLiteral("CaptionInfo"), cCaptionClass, &TCustomZpRadioCheckControl::CaptionInfo)
        .Obj(QStringLiteral("Caption2Info"), cCaptionClass, &TCustomZpRadioCheckControl::Caption2Info);
    PublishedProps<TZpImage>().Int(QStringLiteral("ImageIndex"), &TZpImage::ImageIndex, &TZpImage::SetImageIndex);
    // The class name is plain text beside the getter, so renaming a C++ type leaves it as it is.
    PublishedProps<TCustomZpComboBox>().Obj(QStringLiteral("Items"), QStringLiteral("TCustomZpComboBoxStrings"),
                                            &TCustomZpComboBox::Items);
    PublishedProps<TCustomZpComboEdit>().Obj(QStringLiteral("Items"), QStringLiteral("TCustomZpComboEditStrings"),
                                             &TCustomZpComboEdit::Items);
    PublishedProps<TCustomZpRadioGroup>().Obj(QStringLiteral("Items"), QStringLiteral("TStrings"),
                                              &TCustomZpRadioGroup::Items);
    return true;
}();

} // namespace
