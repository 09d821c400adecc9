// The published properties of the visual core's classes that code reaches by name (TypInfo.h):
// the translation mode, the texts and the layout facts that the program's translation reads.
#include "package/visual/ZpCoolPanel.h"
#include "package/visual/ZpForm.h"
#include "package/visual/ZpFrame.h"
#include "package/visual/ZpLabeledEditControl.h"
#include "package/visual/ZpMenu.h"
#include "package/visual/ZpPanelStyleCtrl.h"
#include "package/visual/ZpUDef.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Controls.h"
#include "platform/Menus.h"
#include "platform/TypInfo.h"

namespace {

// Registers, during static initialisation, named accessors for the visual classes, so that code
// can read and write their properties by string. One lambda does all the work: template helpers
// enter what several classes have in common, and chained calls then add the captions of the
// caption-bearing controls. Text, flag and enum entries pair a getter with a setter, while object
// entries have a getter only, so the nested object is reached but not replaced. The two name
// constants must stay above the lambda, because initialisation within a source file follows the
// order of definition.
const QString cTranslateTypeName = QStringLiteral("TTranslateType");
const QStringList cTranslateTypeNames{QStringLiteral("trNone"), QStringLiteral("trAll"), QStringLiteral("trBasic")};

template <class T>
void PublishTranslateType()
{
    // The type of PublishedProps<T>() depends on T, so the word template is required; without it
    // the < after Enum would parse as a comparison.
    PublishedProps<T>().template Enum<TTranslateType>(
        QStringLiteral("TranslateType"), cTranslateTypeName, cTranslateTypeNames,
        [](T &C) { return C.TranslateType(); }, [](T &C, TTranslateType V) { C.SetTranslateType(V); });
}

// The control bases publish the raw hint (the platform's hint holds it decorated).
template <class T>
void PublishControlBase()
{
    PublishTranslateType<T>();
    // Both accessors use the twin's own Hint and SetHint, so a read returns FHint and not the text
    // that GetComponentHint gives.
    PublishedProps<T>().Str(
        QStringLiteral("Hint"), [](T &C) { return C.Hint(); }, [](T &C, const QString &V) { C.SetHint(V); });
}

const bool cVisualPropsPublished = [] {
    PublishControlBase<TZpControlTwin<TGraphicControl>>();
    PublishControlBase<TZpControlTwin<TWinControl>>();
    // These four classes get the translation mode alone, without the raw hint.
    PublishTranslateType<TZpForm>();
    PublishTranslateType<TZpFrame>();
    PublishTranslateType<TZpMainMenu>();
    PublishTranslateType<TZpPopupMenu>();

    // GetCaptionVal and SetCaptionVal forward to Text and SetText. The two flags live in the
    // caption element and are inert while that element or its text object is missing.
    PublishedProps<TZpGraphicControlWithCaption>()
        .Str(QStringLiteral("Caption"), &TZpGraphicControlWithCaption::GetCaptionVal,
             &TZpGraphicControlWithCaption::SetCaptionVal)
        .Obj(QStringLiteral("CaptionInfo"), QStringLiteral("TZpCaptionedComponentCaption"),
             &TZpGraphicControlWithCaption::CaptionInfo)
        .Bool(QStringLiteral("HTMLEnabled"), &TZpGraphicControlWithCaption::HTMLEnabled,
              &TZpGraphicControlWithCaption::SetHTMLEnabled)
        .Bool(QStringLiteral("WordWrap"), &TZpGraphicControlWithCaption::WordWrap,
              &TZpGraphicControlWithCaption::SetWordWrap);

    PublishedProps<TZpLabeledEditControl>()
        .Str(QStringLiteral("Caption"), &TZpLabeledEditControl::Caption, &TZpLabeledEditControl::SetCaption)
        .Obj(QStringLiteral("LabelInfo"), QStringLiteral("TZpLabeledEditControlLabel"),
             &TZpLabeledEditControl::LabelInfo);

    PublishedProps<TCustomZpPanelBoxStyleCtrl>()
        .Str(QStringLiteral("Caption"), &TControl::Caption, &TControl::SetCaption)
        .Obj(QStringLiteral("CaptionInfo"), QStringLiteral("TZpCaptionedComponentCaption"),
             &TCustomZpPanelBoxStyleCtrl::CaptionInfo);
    // The cool panel's Caption is its caption bar; its text is CaptionText.
    PublishedProps<TCustomZpCoolPanel>()
        .Obj(QStringLiteral("Caption"), QStringLiteral("TZpCoolPanelCaption"), &TCustomZpCoolPanel::Caption)
        .Str(QStringLiteral("CaptionText"), &TCustomZpCoolPanel::CaptionText, &TCustomZpCoolPanel::SetCaptionText);
    return true;
}();

} // namespace
