/*
 * Arranges a photo, a link button and a text label by the size at which the picture is really
 * drawn. Changes of mode, text or panel size end in SetPosition, which computes the whole layout
 * anew, and so does RefreshPhotoInfo once the host has been asked for the picture. Nothing here
 * watches the picture itself, so a picture changed in another way needs a call of SetPosition.
 */
#include "package/tabs/ZpPhotoLinkPanel.h"

#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpLinkButton.h"
#include "package/foundation/ZpLng.h"
#include "platform/Picture.h"

namespace {

constexpr TZpImageIndex PhotoLinkImage = 638;

} // namespace

TCustomZpPhotoLinkPanel::TCustomZpPhotoLinkPanel(TComponent *AOwner) : TCustomZpPanel(AOwner)
{
    TControl::SetCaption(QString());
    SetBounds(Left(), Top(), 160, 190);
    // A resize that arrives while the children are still being made does nothing: SetPosition
    // returns until all three pointers are set.
    OnResize = [this](TObject *Sender) { ResizePanel(Sender); };

    FZpImagePhoto = new TZpImage(this);
    FZpImagePhoto->SetParent(this);
    FZpImagePhoto->SetAlign(alClient);
    FZpImagePhoto->SetStretch(true);
    FZpImagePhoto->SetProportional(true);
    FZpImagePhoto->SetCenter(true);
    FZpImagePhoto->SetTranslateType(trNone);
    FZpImagePhoto->SetHTMLEnabledForHint(hhemAuto);
    FZpImagePhoto->SetShowHint(true);

    FZpLinkButton = new TZpLinkButton(this);
    FZpLinkButton->SetParent(this);
    FZpLinkButton->SetCaption(QString());
    FZpLinkButton->SetAlign(alNone);
    FZpLinkButton->SetBtnStyle(absDropDown);
    FZpLinkButton->SetImageIndex(PhotoLinkImage);
    FZpLinkButton->SetHint(sTxtOtevritV);
    FZpLinkButton->SetMenuTitle(cTxtPhotoLinkPaneltMenuTitle);
    FZpLinkButton->SetUniLinkFieldName(QStringLiteral("PER_ID"));
    FZpLinkButton->SetKey(QString());
    FZpLinkButton->SetWithoutModule(QString());
    FZpLinkButton->SetQueryMenu(QString());
    FZpLinkButton->SetTranslateType(trNone);

    FZpInfoLabel = new TZpLabel(this);
    FZpInfoLabel->SetParent(this);
    FZpInfoLabel->SetAutoSize(false);
    FZpInfoLabel->SetHeight(40);
    FZpInfoLabel->SetVisible(false);
    FZpInfoLabel->SetAlign(alNone);
    FZpInfoLabel->SetWordWrap(true);
    FZpInfoLabel->CaptionInfo()->SetAlignmentHorz(afCenter);
    FZpInfoLabel->SetEllipsis(teEnd);
    FZpInfoLabel->SetShowHint(true);

    FQueryHint.clear();
    SetPosition();
}

TCustomZpPhotoLinkPanel::~TCustomZpPhotoLinkPanel()
{
    // Marking the panel as going and dropping the handler keep a resize during the deletes from
    // starting a layout over freed controls.
    Destroying();
    OnResize = nullptr;
    delete FZpLinkButton;
    delete FZpImagePhoto;
    delete FZpInfoLabel;
}

// The panel keeps no copy of these settings, so the accessors need a non-null button, and one put
// in with SetLinkButton brings its own values.
QString TCustomZpPhotoLinkPanel::GetKey() const { return FZpLinkButton->Key(); }
void TCustomZpPhotoLinkPanel::SetKey(const QString &Value) { FZpLinkButton->SetKey(Value); }
QString TCustomZpPhotoLinkPanel::WithoutModule() const { return FZpLinkButton->WithoutModule(); }
void TCustomZpPhotoLinkPanel::SetWithoutModule(const QString &Value) { FZpLinkButton->SetWithoutModule(Value); }
QString TCustomZpPhotoLinkPanel::QueryMenu() const { return FZpLinkButton->QueryMenu(); }
void TCustomZpPhotoLinkPanel::SetQueryMenu(const QString &Value) { FZpLinkButton->SetQueryMenu(Value); }
QString TCustomZpPhotoLinkPanel::MenuTitle() const { return FZpLinkButton->MenuTitle(); }
void TCustomZpPhotoLinkPanel::SetMenuTitle(const QString &Value) { FZpLinkButton->SetMenuTitle(Value); }
QString TCustomZpPhotoLinkPanel::UniLinkFieldName() const { return FZpLinkButton->UniLinkFieldName(); }
void TCustomZpPhotoLinkPanel::SetUniLinkFieldName(const QString &Value) { FZpLinkButton->SetUniLinkFieldName(Value); }
TZpImageIndex TCustomZpPhotoLinkPanel::ImageIndex() const { return FZpLinkButton->ImageIndex(); }
void TCustomZpPhotoLinkPanel::SetImageIndex(TZpImageIndex Value) { FZpLinkButton->SetImageIndex(Value); }
int TCustomZpPhotoLinkPanel::LinkButtonHeight() const { return FZpLinkButton->Height(); }
void TCustomZpPhotoLinkPanel::SetLinkButtonHeight(int Value) { FZpLinkButton->SetHeight(Value); }

void TCustomZpPhotoLinkPanel::SetPhotoLinkMode(TZpPhotoLinkMode Value)
{
    FPhotoLinkMode = Value;
    SetPosition();
}

void TCustomZpPhotoLinkPanel::SetLabelInfo(const QString &Value)
{
    FLabelInfo = Value;
    FZpInfoLabel->SetCaption(Value);
    // The hint repeats the text so that it can be read in full when the label cuts it off with an
    // ellipsis.
    FZpInfoLabel->SetHint(Value);
    SetPosition();
}

void TCustomZpPhotoLinkPanel::RefreshPhotoInfo()
{
    if (TZpCore *Core = GetZpCore(true))
        Core->PhotoInfo(this);
    SetPosition();
}

void TCustomZpPhotoLinkPanel::ResizePanel(TObject *)
{
    SetPosition();
}

void TCustomZpPhotoLinkPanel::CalcSize(int CW, int CH, int &W, int &H)
{
    // An empty picture has no proportions to keep; with the whole box the button lands in the
    // corner of the image area.
    if (W == 0 || H == 0) {
        W = CW;
        H = CH;
        return;
    }
    ZpFitProportionally(CW, CH, W, H);
}

void TCustomZpPhotoLinkPanel::SetPosition()
{
    if (!FZpImagePhoto || !FZpLinkButton || !FZpInfoLabel || ComponentState().Contains(csDestroying))
        return;
    int CW = 0, CH = 0, W = 0, H = 0;
    // Must run again after each change of the image control's align or bounds: CW x CH is that
    // control's size, W x H the drawn picture's.
    auto Fit = [&] {
        CW = FZpImagePhoto->Width();
        CH = FZpImagePhoto->Height();
        W = FZpImagePhoto->Picture()->Width();
        H = FZpImagePhoto->Picture()->Height();
        CalcSize(CW, CH, W, H);
    };
    FZpLinkButton->SetImageIndex(PhotoLinkImage);
    FZpLinkButton->SetWTabStop(true);
    if (FPhotoLinkMode == plModeSimple) {
        FZpInfoLabel->SetVisible(false);
        FZpImagePhoto->SetAlign(alClient);
        Fit();
    } else {
        FZpInfoLabel->SetVisible(true);
        FZpImagePhoto->SetAlign(alNone);
        // Starts from the full panel height, or the height cut for the previous text would stay.
        FZpImagePhoto->SetBounds(0, 0, Width(), Height());
        Fit();
        if (!FLabelInfo.isEmpty()) {
            TCanvas *C = Canvas();
            // The package's controls, the label among them, write in the core font of their DPI.
            GetDPIInfo()->SetFontToCoreFont(C->Font());
            TRect LineR(0, 0, CW, 0);
            DrawText(C, QStringLiteral("█"), -1, LineR, DT_CALCRECT | DT_SINGLELINE | DT_CENTER | DT_NOPREFIX);
            const int V = LineR.Height();
            if (V > 0) {
                int N = 4;
                TRect TextR(0, 0, CW, 0);
                DrawText(C, FLabelInfo, -1, TextR, DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
                while (N > 1 && TextR.Height() < N * V)
                    --N;
                // Two lines of 13 in a panel 190 high leave 190 - 26 - 4 = 160 for the photo.
                FZpImagePhoto->SetHeight(Height() - N * V - 4);
                Fit();
                FZpInfoLabel->SetAnchors(TAnchors{});
                // Follows the drawn picture, not its control: a picture 120 high centred in 160
                // puts the label at 20 + 120 + 4 = 144.
                FZpInfoLabel->SetBounds(FZpImagePhoto->Left(), (CH - H) / 2 + H + 4, CW, N * V);
            }
        }
    }
    FZpLinkButton->SetAnchors(TAnchors{akRight, akBottom});
    // Keeps the button 4 pixels inside the picture's corner: for a picture drawn 152 x 190 in a
    // control of 160 x 190, left is 4 + 152 - 54 = 102 and top is 190 - 29 = 161.
    FZpLinkButton->SetBounds((CW - W) / 2 + W - 54, (CH - H) / 2 + H - 29, 50, 25);
}
