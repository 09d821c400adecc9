#pragma once
// A person's photo with a small drop-down link button in its bottom-right corner, whose menu
// offers modules to open for that person; in the second mode a short text (the name, say) sits
// centred under the photo in up to four lines. The panel loads nothing itself: RefreshPhotoInfo
// asks the package core to raise its photo-information event, the host's handler loads the photo
// for the Key and fills the menu, and the panel lays itself out around the picture's real,
// proportionally scaled size.
#include "package/visual/ZpPanel.h"
#include "package/visual/ZpUDef.h"

#include <cstdint>

class TZpImage;
class TZpLabel;
class TZpLinkButton;

enum TZpPhotoLinkMode : std::uint8_t { plModeSimple, plModePhotoWithName };
enum TZpPhotoLabelMode : std::uint8_t { plaLabel, plaLabelPr };

class TCustomZpPhotoLinkPanel : public TCustomZpPanel
{
    ZP_CLASSNAME(TCustomZpPhotoLinkPanel)
public:
    explicit TCustomZpPhotoLinkPanel(TComponent *AOwner);
    ~TCustomZpPhotoLinkPanel() override;

    // The link button's settings.
    QString GetKey() const;
    QString Key() const { return GetKey(); }
    void SetKey(const QString &Value);
    QString WithoutModule() const;
    void SetWithoutModule(const QString &Value);
    QString QueryMenu() const;
    void SetQueryMenu(const QString &Value);
    QString MenuTitle() const;
    void SetMenuTitle(const QString &Value);
    QString UniLinkFieldName() const;
    void SetUniLinkFieldName(const QString &Value);
    TZpImageIndex ImageIndex() const;
    void SetImageIndex(TZpImageIndex Value);
    int LinkButtonHeight() const;
    void SetLinkButtonHeight(int Value);
    // Kept only.
    const QString &QueryHint() const { return FQueryHint; }
    void SetQueryHint(const QString &Value) { FQueryHint = Value; }
    TZpPhotoLabelMode LabelMode() const { return FLabelMode; }
    void SetLabelMode(TZpPhotoLabelMode Value) { FLabelMode = Value; }

    TZpPhotoLinkMode PhotoLinkMode() const { return FPhotoLinkMode; }
    void SetPhotoLinkMode(TZpPhotoLinkMode Value);
    // The text under the photo (the label's text and hint).
    const QString &LabelInfo() const { return FLabelInfo; }
    void SetLabelInfo(const QString &Value);

    // Writing these replaces the reference only.
    TZpImage *ImagePhoto() const { return FZpImagePhoto; }
    void SetImagePhoto(TZpImage *Value) { FZpImagePhoto = Value; }
    TZpLinkButton *LinkButton() const { return FZpLinkButton; }
    void SetLinkButton(TZpLinkButton *Value) { FZpLinkButton = Value; }
    TZpLabel *InfoLabel() const { return FZpInfoLabel; }

    // The host loads the photo and fills the menu (the core's photo-information event); then the
    // layout follows the picture.
    void RefreshPhotoInfo();
    void ResizePanel(TObject *Sender);
    void SetPosition();
    // The size W x H at which a picture of W x H shows fitted proportionally into CW x CH (the
    // whole box for an empty picture).
    static void CalcSize(int ClientWidth, int ClientHeight, int &Width, int &Height);

private:
    TZpLabel *FZpInfoLabel = nullptr;
    TZpImage *FZpImagePhoto = nullptr;
    TZpLinkButton *FZpLinkButton = nullptr;
    QString FQueryHint;
    QString FLabelInfo;
    TZpPhotoLinkMode FPhotoLinkMode = plModeSimple;
    TZpPhotoLabelMode FLabelMode = plaLabel;
};

class TZpPhotoLinkPanel : public TCustomZpPhotoLinkPanel
{
    ZP_CLASSNAME(TZpPhotoLinkPanel)
public:
    explicit TZpPhotoLinkPanel(TComponent *AOwner) : TCustomZpPhotoLinkPanel(AOwner) {}
};
