#pragma once
// Themes and styles: which painter class draws a control. A theme maps each visual style to a
// style object and knows a default style; a style maps control class names to painter classes.
// The package core owns one active theme; the control bases ask it for their painter class.
#include "package/visual/ZpUDef.h"
#include "platform/Component.h"
#include "platform/Exceptions.h"

#include <QString>

#include <array>
#include <memory>
#include <unordered_map>

class TCanvas;
class TZpStyle;
class TZpStyleComponent;
class TZpTheme;

ZP_DECLARE_EXCEPTION(EZpTheme, Exception);

// Painter class: constructed with (real drawn object, drawn object, paint rectangle, canvas,
// mouse on the screen, mouse in the client, colour or clNone, rotation angle).
using TZpStyleComponentClass =
    TClassOf<TZpStyleComponent, TObject *, TObject *, const TRect &, TCanvas *, TPoint, TPoint, int, int>;
using TZpStyleClass = TClassOf<TZpStyle>;
using TZpThemeClass = TClassOf<TZpTheme>;

// The name of a visual style ("Basic", "Flat", ..., "Module-Frame"); EZpTheme "Internal error
// 2017-06-23-13-26!" for vsOldStyle and values outside the enumeration.
QString ZpVisualStyleName(TZpControlVisualStyle VisualStyle);

// A style: control class name (exact) -> painter class. Styles register their painters in their
// constructors and never change afterwards.
class TZpStyle : public TObject
{
    ZP_CLASSNAME(TZpStyle)
public:
    TZpStyle();
    ~TZpStyle() override;

    // EListError "Duplicates not allowed" for a class name registered before.
    void RegisterStyleComponent(const QString &ClassName, TZpStyleComponentClass StyleComponentClass);
    // The painter of the class or of its nearest registered ancestor; null when none is.
    TZpStyleComponentClass GetStyleComponent(TClass ComponentClass) const;

    // Check boxes and radio buttons call these instead of a painter for every visual style but
    // vsOldStyle; no style of the package draws anything here.
    virtual void DrawCheckBox(TCanvas *Canvas);
    virtual void DrawRadioButton(TCanvas *Canvas);

private:
    std::unordered_map<QString, TZpStyleComponentClass> FList;
    // Answers by run-time class, so that a repaint walks no class names (the lists never change).
    mutable std::unordered_map<const std::type_info *, TZpStyleComponentClass> FFound;
};

// A theme: visual style -> style, owning the styles, and a default style.
class TZpTheme : public TObject
{
    ZP_CLASSNAME(TZpTheme)
public:
    TZpTheme();
    ~TZpTheme() override;

    TZpStyle *DefaultStyle() const { return FDefaultStyle; }
    // Creates the style, registers it under the visual style and its lower-case name and, with
    // DefaultStyle, makes it the default (a later default replaces an earlier one).
    // EZpTheme for a visual style without a name; EListError for one registered before.
    void RegisterStyle(TZpControlVisualStyle VisualStyle, TZpStyleClass StyleClass, bool DefaultStyle);
    // The style of the visual style; nullptr when none is registered (always for vsOldStyle).
    TZpStyle *GetStyle(TZpControlVisualStyle VisualStyle) const;
    // The painter for a control of ClassType that names StyleName (any letter case): the named
    // style's, else the default style's; null when neither has one.
    TZpStyleComponentClass GetStyleComponent(const QString &StyleName, TClass ClassType) const;

private:
    std::array<std::unique_ptr<TZpStyle>, vsOldStyle> FVisualStyleList;
    std::unordered_map<QString, TZpStyle *> FStringStyleList;
    TZpStyle *FDefaultStyle = nullptr;
};
