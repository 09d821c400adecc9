#pragma once
// The heading block of a dialog: a large icon on the left and beside it the title in bold large
// type with a rich-text description under it, optionally on a white band; the panel's height
// follows the text.
#include "package/visual/ZpPanel.h"
#include "package/visual/ZpUDef.h"

class TZpImage;
class TZpLabel;
class TZpShape;

class TCustomZpTitlePanel : public TCustomZpPanel
{
    ZP_CLASSNAME(TCustomZpTitlePanel)
public:
    explicit TCustomZpTitlePanel(TComponent *AOwner);
    ~TCustomZpTitlePanel() override;

    // The title and the description (markup); the panel's own control caption stays empty.
    const TZpCaptionString &Caption() const { return FCaption; }
    void SetCaption(const TZpCaptionString &Value);
    const QString &Description() const { return FDescription; }
    void SetDescription(const QString &Value);
    // The icon's index in the core 64-pixel image list.
    TZpImageIndex GetImageIndex() const;
    void SetImageIndex(TZpImageIndex Value);
    // The white band behind the block.
    bool GetForDialog() const;
    void SetForDialog(bool Value);

    TZpImage *ZpImageIcon() const { return FZpImageIcon; }
    TZpLabel *ZpLabelDescription() const { return FZpLabelDescription; }
    TZpShape *ZpShapeBackground() const { return FZpShapeBackground; }

protected:
    bool CanAutoSize(int &NewWidth, int &NewHeight) override;

private:
    void UpdateLabel();

    TZpImage *FZpImageIcon = nullptr;
    TZpLabel *FZpLabelDescription = nullptr;
    TZpShape *FZpShapeBackground = nullptr;
    TZpCaptionString FCaption;
    QString FDescription;
};

class TZpTitlePanel : public TCustomZpTitlePanel
{
    ZP_CLASSNAME(TZpTitlePanel)
public:
    explicit TZpTitlePanel(TComponent *AOwner) : TCustomZpTitlePanel(AOwner) {}
};
