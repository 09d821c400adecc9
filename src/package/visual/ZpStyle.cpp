/*
 * Finds the painter class for a control from its class and the name of its style. A theme owns one
 * style object for each registered visual style and reaches it by enumeration value or by
 * lower-case name. The style searches by class name, from the control's class up through its
 * ancestors, and remembers the answer. When the named style has no painter, the theme asks its
 * default style.
 */
#include "package/visual/ZpStyle.h"

namespace {

// Indexed by the enumeration value, so the order must follow TZpControlVisualStyle up to
// vsOldStyle.
const char *const cStyleNames[vsOldStyle] = {
    "Basic",
    "Flat",
    "AppModuleList",
    "AppISMenu",
    "Windows",
    "Dialog-Title",
    "Dialog-Content",
    "Dialog-Buttons",
    "AppDlgCaption-Inactive",
    "AppDlgLogin",
    "AppDlgCaption-Active",
    "Module-Frame",
};

bool Named(TZpControlVisualStyle VisualStyle)
{
    return int(VisualStyle) >= 0 && int(VisualStyle) < int(vsOldStyle);
}

[[noreturn]] void Duplicate()
{
    throw EListError(QStringLiteral("Duplicates not allowed"));
}

} // namespace

QString ZpVisualStyleName(TZpControlVisualStyle VisualStyle)
{
    if (!Named(VisualStyle))
        throw EZpTheme(QStringLiteral("Internal error 2017-06-23-13-26!"));
    return QString::fromLatin1(cStyleNames[VisualStyle]);
}

// ---------------------------------------------------------------- TZpStyle

TZpStyle::TZpStyle() = default;

TZpStyle::~TZpStyle() = default;

void TZpStyle::RegisterStyleComponent(const QString &ClassName, TZpStyleComponentClass StyleComponentClass)
{
    if (!FList.emplace(ClassName, StyleComponentClass).second)
        Duplicate();
    // A new entry can change answers already remembered, null ones included.
    FFound.clear();
}

TZpStyleComponentClass TZpStyle::GetStyleComponent(TClass ComponentClass) const
{
    if (!ComponentClass)
        return {};
    const auto Known = FFound.find(ComponentClass.Info());
    if (Known != FFound.end())
        return Known->second;
    TZpStyleComponentClass Found;
    for (TClass C = ComponentClass; C; C = C.ClassParent()) {
        const auto It = FList.find(C.ClassName());
        if (It != FList.end()) {
            Found = It->second;
            break;
        }
    }
    // A null answer is remembered too, so a class without a painter is not searched again.
    FFound.emplace(ComponentClass.Info(), Found);
    return Found;
}

void TZpStyle::DrawCheckBox(TCanvas * /*Canvas*/) {}

void TZpStyle::DrawRadioButton(TCanvas * /*Canvas*/) {}

// ---------------------------------------------------------------- TZpTheme

TZpTheme::TZpTheme() = default;

TZpTheme::~TZpTheme()
{
    // The raw pointers go first, before the styles they point to are destroyed.
    FDefaultStyle = nullptr;
    FStringStyleList.clear();
    for (auto &Style : FVisualStyleList)
        Style.reset();
}

void TZpTheme::RegisterStyle(TZpControlVisualStyle VisualStyle, TZpStyleClass StyleClass, bool DefaultStyle)
{
    const QString Key = ZpVisualStyleName(VisualStyle).toLower();
    // Checked before the style is created, so a refused call leaves the theme unchanged.
    if (FVisualStyleList[VisualStyle] || FStringStyleList.count(Key))
        Duplicate();
    std::unique_ptr<TZpStyle> Style(StyleClass.Create());
    if (!Style)
        return;
    FStringStyleList.emplace(Key, Style.get());
    if (DefaultStyle)
        FDefaultStyle = Style.get();
    // Must stay last: after the move Style is empty, and the two lines above need its pointer.
    FVisualStyleList[VisualStyle] = std::move(Style);
}

TZpStyle *TZpTheme::GetStyle(TZpControlVisualStyle VisualStyle) const
{
    return Named(VisualStyle) ? FVisualStyleList[VisualStyle].get() : nullptr;
}

TZpStyleComponentClass TZpTheme::GetStyleComponent(const QString &StyleName, TClass ClassType) const
{
    TZpStyle *Style = FDefaultStyle;
    if (!StyleName.isEmpty()) {
        const auto It = FStringStyleList.find(StyleName.toLower());
        if (It != FStringStyleList.end())
            Style = It->second;
    }
    if (!Style)
        return {};
    TZpStyleComponentClass Found = Style->GetStyleComponent(ClassType);
    // The default style is not asked twice when it was the one searched first.
    if (!Found && Style != FDefaultStyle && FDefaultStyle)
        Found = FDefaultStyle->GetStyleComponent(ClassType);
    return Found;
}
