#pragma once
// A one-line panel that shows the application's current hint, like the hint line of a status
// bar, and keeps the last ten hints. The application offers every changed hint to the main form's
// components as a hint action; the panel carries it out unless it has an OnHint handler. A
// package control's hint carries the control's identity: the panel strips it and shows the hint
// with the control's own hint settings (markup, icon lists).
#include "package/visual/ZpPanel.h"

#include <array>

using TLastHints = std::array<QString, 10>;

class TCustomZpHintPanel : public TCustomZpPanel
{
    ZP_CLASSNAME(TCustomZpHintPanel)
public:
    explicit TCustomZpHintPanel(TComponent *AOwner);

    TZpCaptionedComponentCaptionClass GetCaptionInfoClass() override;
    // A hint action's text becomes the caption (see the source); other actions go to the base.
    bool ExecuteAction(TBasicAction *Action) override;
    // OnHint, when set and the panel neither loads nor goes: true.
    virtual bool DoHint();

    const QString &LineSeparator() const { return FLineSeparator; }
    void SetLineSeparator(const QString &Value) { FLineSeparator = Value; }
    bool IsLineSeparatorStored() const;
    // History entry Index (0 the newest); empty outside 0..9.
    QString GetLastHints(int Index) const;
    // Ignored outside 0..9.
    void SetLastHints(int Index, const QString &Value);

    TNotifyEvent OnHint;

private:
    QString FLineSeparator;
    TLastHints FLastHints;
};

class TZpHintPanel : public TCustomZpHintPanel
{
    ZP_CLASSNAME(TZpHintPanel)
public:
    explicit TZpHintPanel(TComponent *AOwner) : TCustomZpHintPanel(AOwner) {}
};
