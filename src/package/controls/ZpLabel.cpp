/*
 * Strips markup from label text and implements the label around it. The colour alone carries
 * transparency: SetTransparent sets it, CMColorChanged derives csOpaque from it, and Paint picks
 * direct or buffered drawing by it. A context menu request rebuilds the label's own menu, whose
 * first item copies the text to the clipboard, through HTML2Text when markup is enabled.
 */
#include "package/controls/ZpLabel.h"

#include "package/foundation/ZpClipboard.h"
#include "package/visual/ZpGraphics.h"
#include "package/visual/ZpPopupMenu.h"
#include "platform/Graphics.h"
#include "platform/Menus.h"

// An opening bracket that is never closed swallows the rest: "1 < 2" gives "1 ".
QString ZpLabel::RemoveTags(const QString &Text)
{
    QString R;
    R.reserve(Text.size());
    bool InTag = false;
    for (QChar C : Text) {
        if (InTag) {
            if (C == u'>')
                InTag = false;
        } else if (C == u'<') {
            InTag = true;
        } else if (C != u'>') {
            R += C;
        }
    }
    return R;
}

QString ZpLabel::HTML2Text(const QString &Text)
{
    QString S = Text;
    // Breaks go first, because RemoveTags would drop them; other spellings of the tag, such as one
    // with a slash, vanish there without a new line.
    S.replace(QStringLiteral("<br>"), QStringLiteral("\r\n"));
    S.replace(QStringLiteral("<BR>"), QStringLiteral("\r\n"));
    S = RemoveTags(S);
    // Decoded after the tags are gone, so that escaped angle brackets come out as text instead of
    // being taken for a tag.
    S.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    S.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    S.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    S.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    S.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    S.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return S;
}

TCustomZpLabel::TCustomZpLabel(TComponent *AOwner)
    : TZpGraphicControlWithCaption(AOwner, TZpCaptionedComponentCaptionClass::Of<TZpCaptionedComponentCaptionWWfAlAVt>())
{
    SetControlStyle((ControlStyle() | TControlStyle{csReplicatable}) - TControlStyle{csOpaque});
    SetBounds(Left(), Top(), 65, 17);
    SetAutoSize(true);
    SetColor(clZpLabelTransparent);
    SetParentColor(false);
}

TCustomZpLabel::~TCustomZpLabel() = default;

TZpCaptionedComponentCaptionClass TCustomZpLabel::GetCaptionInfoClass()
{
    return TZpCaptionedComponentCaptionClass::Of<TZpCaptionedComponentCaptionWWfAlAVt>();
}

// Turning transparency off sets a fixed grey, not the colour the label had before.
void TCustomZpLabel::SetTransparent(bool Value)
{
    SetColor(Value ? clZpLabelTransparent : TColor(0xF0F0F0));
    Invalidate();
}

void TCustomZpLabel::CMColorChanged(TMessage &Message)
{
    TZpGraphicControlWithCaption::CMColorChanged(Message);
    const TControlStyle S = ControlStyle();
    SetControlStyle(Color() != clZpLabelTransparent ? S | TControlStyle{csOpaque} : S - TControlStyle{csOpaque});
    if (!ComponentState().Contains(csLoading))
        Invalidate();
}

void TCustomZpLabel::Paint()
{
    if (!Visible())
        return;
    // Sizing comes first, as it can change the client rectangle read below.
    DoAutosize();
    // A transparent label derives its light and shadow from the parent's brush colour; if that is
    // the marker value too, the grey stands in.
    const TColor Face = Transparent() && Parent() ? Parent()->Brush()->Color() : Color();
    TColor Light, Shadow;
    CreateColorLS(Face == clZpLabelTransparent ? TColor(0xF0F0F0) : Face, Light, Shadow, 50);
    TPoint MouseScreen;
    GetCursorPos(MouseScreen);
    const TPoint MouseClient = ScreenToClient(MouseScreen);
    const TRect C = ClientRect();
    if (Transparent()) {
        CaptionInfo()->PaintTo(Canvas(), C, Enabled(), Light, Shadow, MouseScreen, MouseClient);
        return;
    }
    if (C.IsEmpty())
        return;
    TBitmap B;
    B.SetPixelFormat(pf32bit);
    B.SetSize(C.Width(), C.Height());
    B.Canvas()->Brush()->SetColor(Face);
    B.Canvas()->FillRect(TRect(0, 0, C.Width(), C.Height()));
    B.Canvas()->Font()->Assign(Canvas()->Font());
    CaptionInfo()->PaintTo(B.Canvas(), TRect(0, 0, C.Width(), C.Height()), Enabled(), Light, Shadow, MouseScreen,
        MouseClient);
    B.Canvas()->Flush();
    QImage &Img = B.Image();
    // The label has declared csOpaque, so its pixels get full alpha whatever the drawing left
    // there: 0x00F0F0F0 becomes 0xFFF0F0F0.
    for (int Y = 0; Y < Img.height(); ++Y) {
        auto *Row = reinterpret_cast<std::uint32_t *>(Img.scanLine(Y));
        for (int X = 0; X < Img.width(); ++X)
            Row[X] |= 0xFF000000u;
    }
    Canvas()->Draw(0, 0, &B);
}

void TCustomZpLabel::SetUserPopupMenu(TPopupMenu *Value)
{
    if (FPopupMenu == Value)
        return;
    // The menu is not owned, so the label registers for news of its removal; Notification then
    // clears the pointer that GetPopupMenu would read.
    if (FPopupMenu)
        FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TCustomZpLabel::Notification(TComponent *AComponent, TOperation Operation)
{
    TZpGraphicControlWithCaption::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupMenu)
        FPopupMenu = nullptr;
}

// Copies the items with their submenus, depth first. The copies share the OnClick handlers, and
// the suffix keeps their names apart from the originals: miOpen becomes miOpenCopy.
static void CopyItems(TMenuItem *From, TMenuItem *To)
{
    for (int I = 0; I < From->Count(); ++I) {
        TMenuItem *Src = From->Items(I);
        auto *Item = new TMenuItem(nullptr);
        Item->SetCaption(Src->Caption());
        Item->SetShortCut(Src->ShortCut());
        Item->SetChecked(Src->Checked());
        Item->SetEnabled(Src->Enabled());
        Item->OnClick = Src->OnClick;
        Item->SetHelpContext(Src->HelpContext());
        Item->SetImageIndex(Src->ImageIndex());
        Item->SetName(Src->Name().isEmpty() ? QString() : Src->Name() + QStringLiteral("Copy"));
        To->Add(Item);
        CopyItems(Src, Item);
    }
}

TZpPopupMenu *TCustomZpLabel::GetPopupMenu()
{
    if (!FPopupMenuInt)
        FPopupMenuInt = std::make_unique<TZpPopupMenu>(nullptr);
    // Refilled on each call, so the copies show the current checks and enabled states; items from
    // an earlier call must not be kept.
    FPopupMenuInt->Clear();
    FPopupMenuInt->ItemFastAdd(QStringLiteral("Zkopírovat text do schránky"), 265)->OnClick =
        [this](TObject *Sender) { CopyTextToClipboard(Sender); };
    if (FPopupMenu) {
        FPopupMenuInt->ItemFastAdd(QStringLiteral("-"), -1);
        CopyItems(FPopupMenu->Items(), FPopupMenuInt->Items());
    }
    return FPopupMenuInt.get();
}

void TCustomZpLabel::WMContextMenu(TMessage &Message)
{
    TPoint P = SmallPointToPoint(Message.LParam);
    // Both coordinates at -1 mean the menu was asked for from the keyboard; it then opens at the
    // label's top left corner.
    if (P.X == -1 && P.Y == -1)
        P = ClientToScreen(TPoint(0, 0));
    GetPopupMenu()->Popup(P.X, P.Y);
    Message.Result = 1;
}

void TCustomZpLabel::CopyTextToClipboard(TObject *)
{
    ZpClipboardSetTEXT(HTMLEnabled() ? ZpLabel::HTML2Text(Text()) : Text());
}
