/*
 * Shows the application's current hint on one line and keeps the latest ones. A hint action comes
 * in through ExecuteAction, which first offers it to the OnHint handler. If that does not take it,
 * the method shifts the history, splits off the identity of the hinted control, takes over that
 * control's hint settings for the caption and shows the text with its line breaks turned into
 * separators.
 */
#include "package/tabs/ZpHintPanel.h"

#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpWinControl.h"
#include "platform/Forms.h"

namespace {

const QString DefaultLineSeparator = QStringLiteral(" | ");

// The hint settings of a package control: markup or plain, and its two hint icon lists.
template <class TControlBase>
bool TakeHintSettings(TObject *Source, TZpCaptionedComponentCaption *Caption)
{
    // A null Source fails the cast too, so a hint without a control finds no settings here.
    auto *C = dynamic_cast<TControlBase *>(Source);
    if (!C)
        return false;
    Caption->SetHTMLEnabled(C->GetShowHintInHTMLMode());
    if (THTMLTextString *T = Caption->CaptionText()) {
        T->SetImageList(C->GetShowHintWithImageList1());
        T->SetImageList2(C->GetShowHintWithImageList2());
    }
    return true;
}

} // namespace

TCustomZpHintPanel::TCustomZpHintPanel(TComponent *AOwner)
    : TCustomZpPanel(AOwner, TZpCaptionedComponentCaptionClass::Of<TZpCaptionedComponentCaptionWWfAl>()),
      FLineSeparator(DefaultLineSeparator)
{
    SetCaption(QString());
}

TZpCaptionedComponentCaptionClass TCustomZpHintPanel::GetCaptionInfoClass()
{
    return TZpCaptionedComponentCaptionClass::Of<TZpCaptionedComponentCaptionWWfAl>();
}

bool TCustomZpHintPanel::IsLineSeparatorStored() const
{
    return FLineSeparator != DefaultLineSeparator;
}

QString TCustomZpHintPanel::GetLastHints(int Index) const
{
    return Index >= 0 && Index < int(FLastHints.size()) ? FLastHints[std::size_t(Index)] : QString();
}

void TCustomZpHintPanel::SetLastHints(int Index, const QString &Value)
{
    if (Index >= 0 && Index < int(FLastHints.size()))
        FLastHints[std::size_t(Index)] = Value;
}

bool TCustomZpHintPanel::DoHint()
{
    const TComponentState S = ComponentState();
    // False makes ExecuteAction show the hint itself, even with a handler set.
    if (!OnHint || S.Contains(csLoading) || S.Contains(csDestroying))
        return false;
    OnHint(this);
    return true;
}

bool TCustomZpHintPanel::ExecuteAction(TBasicAction *Action)
{
    auto *HintAction = dynamic_cast<THintAction *>(Action);
    // A hint taken by the handler goes on to the base and leaves history and caption alone.
    if (!HintAction || DoHint())
        return TCustomZpPanel::ExecuteAction(Action);
    // Runs from the oldest slot down, so that an entry is copied before it is overwritten; slot 0
    // gets the new text further on.
    for (std::size_t I = FLastHints.size() - 1; I > 0; --I)
        FLastHints[I] = FLastHints[I - 1];

    // A package hint names its control by its number among the live controls; a number that
    // names none leaves the hint without a control.
    const QString &S = HintAction->Hint;
    QString Text = S;
    TObject *Source = nullptr;
    if (S.size() > 8 && S.at(0) == QChar(u'\x01')) {
        bool Ok = false;
        const std::uint64_t Ident = S.mid(1, ZpHintPrefixLength - 1).toULongLong(&Ok, 16);
        if (Ok)
            Source = ZpHintSource(Ident);
        Text = S.mid(ZpHintPrefixLength);
    }
    TZpCaptionedComponentCaption *Caption = CaptionInfo();
    if (!TakeHintSettings<TZpGraphicControl>(Source, Caption) && !TakeHintSettings<TZpWinControl>(Source, Caption)) {
        Caption->SetHTMLEnabled(false);
        if (Source && Caption->CaptionText()) {
            Caption->CaptionText()->SetImageList(nullptr);
            Caption->CaptionText()->SetImageList2(nullptr);
        }
    }
    // The history keeps the original line breaks, as the separators are put in only afterwards.
    FLastHints[0] = Text;

    if (Caption->HTMLEnabled()) {
        Text.replace(QStringLiteral("<br>"), FLineSeparator);
    } else {
        // The pair goes first: a CR LF becomes one separator, while replacing the single
        // characters first would give two.
        Text.replace(QStringLiteral("\r\n"), FLineSeparator);
        Text.replace(QChar(u'\n'), FLineSeparator);
        Text.replace(QChar(u'\r'), FLineSeparator);
    }
    SetCaption(Text);
    DoChange();
    return true;
}
