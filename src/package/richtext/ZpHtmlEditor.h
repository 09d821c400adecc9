#pragma once
// The HTML editor control: a short piece of formatted text (a notice, a report remark) edited as
// HTML source in a labeled memo, as formatted text in a view over the memo's edit area, or both
// side by side with a splitter between them; a bottom bar holds the display-mode button, eleven
// formatting buttons and a length counter. The text it takes in and hands out is purified to a
// whitelist level (ZpHtmlPurify.h); the view only ever shows purified markup.
//
// The formatting buttons act on the part that lost the focus last (a button press takes the
// focus): the memo through the tag-pair routines (uHTML.h), the view through its own operations
// (HtmlEditorView.h).
#include "package/richtext/ZpHtmlPurify.h"
#include "package/visual/ZpPanel.h"
#include "package/visual/ZpUDef.h"

#include <QString>
#include <QStringList>

#include <functional>

class THtmlEditor;
class TZpImBtn;
class TZpLabel;
class TZpMemo;
class TZpSplitter;

enum TZpDisplayStatus { dsSource, dsView, dsSourceAndView };
using TOnURLClick = std::function<void(const QString &URL, bool &Handled)>;

// The eleven formatting buttons, in the order they are made.
enum TZpHtmlEditorButton {
    hebBold,
    hebItalic,
    hebUnderLine,
    hebParagraph,
    hebURL,
    hebSup,
    hebSub,
    hebBreakLine,
    hebListUnordered,
    hebListOrdered,
    hebBack
};

class TCustomZpHtmlEditor : public TCustomZpPanel
{
    ZP_CLASSNAME(TCustomZpHtmlEditor)
public:
    explicit TCustomZpHtmlEditor(TComponent *AOwner);
    ~TCustomZpHtmlEditor() override;

    // ---- the text
    // Purified to HtmlType with PurifyEnabled (also when set); the view is always purified.
    QString Text() const;
    void SetText(const QString &Value);
    QString TextEnter() const;
    void SetTextEnter(const QString &Value);
    TZpHtmlType HtmlType() const { return FHtmlType; }
    // Shows the buttons of the level.
    void SetHtmlType(TZpHtmlType Value);
    bool PurifyEnabled() const { return FPurifyEnabled; }
    void SetPurifyEnabled(bool Value) { FPurifyEnabled = Value; }
    // Style sheet lines of the view (applied to the documents it shows from now on).
    const QStringList &HtmlStyles() const { return FHtmlStyles; }
    void SetHtmlStyles(const QStringList &Value);

    // ---- look
    TZpDisplayStatus DisplayStatus() const { return FDisplayStatus; }
    void SetDisplayStatus(TZpDisplayStatus Value);
    // The memo's share of the width side by side, 20..80 percent.
    int ProportionViewMode() const { return FProportionViewMode; }
    void SetProportionViewMode(int Value);
    bool ButtonsVisible() const { return FButtonsVisible; }
    void SetButtonsVisible(bool Value);
    bool UseRecoloring() const { return FUseRecoloring; }
    void SetUseRecoloring(bool Value);
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    const QString &Hint() const { return FHint; }
    void SetHint(const QString &Value);
    int LabelWidth() const;
    void SetLabelWidth(int Value);
    int LabelHeight() const;
    void SetLabelHeight(int Value);
    bool LabelVisible() const;
    void SetLabelVisible(bool Value);
    TLabelPosition LabelPosition() const;
    void SetLabelPosition(TLabelPosition Value);

    // ---- limits
    // 0: no limit and no counter.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    bool TestLengthUTF8() const { return FTestLengthUTF8; }
    void SetTestLengthUTF8(bool Value);
    bool RequiredValue() const;
    void SetRequiredValue(bool Value);

    // ---- editing from code: at the memo's selection or the view's cursor
    void InsertText(const QString &Value);
    void InsertTag(const QString &StartTag, const QString &EndTag);

    // ---- parts
    TZpMemo *Memo() const { return FZpMemoHtml; }
    THtmlEditor *View() const { return FHtmlEditor; }
    TZpSplitter *Splitter() const { return FZpSplitterLeft; }
    TZpPanel *PanelBottom() const { return FZpPanelBottom; }
    TZpPanel *PanelButton() const { return FZpPanelButton; }
    TZpImBtn *SourceCodeButton() const { return FZpImBtnSourceCode; }
    TZpImBtn *Button(TZpHtmlEditorButton Which) const { return FButtons[Which]; }
    TZpLabel *LengthLabel() const { return FZpLabelLenght; }
    // The buttons act on the memo (true) or on the view.
    bool MemoFocused() const { return FMemoFocused; }

    // ---- overrides
    void SetParent(TWinControl *AParent) override;
    void SetFocus() override;
    void DoSetReadOnly(bool Value) override;
    void SetAllValueToEnter(bool Rekurzivne) override;
    void SetAllEnterToValue(bool Rekurzivne) override;
    void SetAllReadOnly(bool aReadOnly, bool Rekurzivne) override;
    void ClearAllComponents(bool Rekurzivne) override;

    TOnURLClick OnURLClick;

protected:
    void Loaded() override;
    void Resize() override;
    void ChangeScale(int M, int D) override;

private:
    class TMemoTags;
    bool Loading() const;
    // The view's font: the core font of the control's DPI.
    void UpdateViewFont();
    void SetHtmlText();
    void DoRefreshLength();
    void DoRecoloring();
    void SetPositions();
    void ResizeMemo();
    // The memo's value set from code, its change event held.
    void SetMemoValue(const QString &Value);
    void ZpMemoHtmlChange();
    void HtmlEditorChange();
    void FireChange();
    void KeyDownZpMemoHtml(TObject *Sender, WORD &Key, TShiftState Shift);
    void UrlClick(const QString &Href, TShiftState Shift);
    void OnPrepareClipboardText(QString &ClipboardHTML);
    void Pressed(TZpHtmlEditorButton Which);
    void PressZpImBtnSourceCode();
    void PressMemoSide(TZpHtmlEditorButton Which);
    void PressViewSide(TZpHtmlEditorButton Which);
    void MemoList(const QString &Tag, const QString &OtherTag);
    void MemoLink();
    void ViewLink();
    void ViewParagraph();
    void PressZpImBtnBack();
    // The link dialog; false when cancelled.
    bool LinkQuery(QString &URL, QString &LinkText);

    TZpLabel *FZpLabelLenght = nullptr;
    TZpImBtn *FZpImBtnSourceCode = nullptr;
    bool FMemoFocused = false;
    TZpMemo *FZpMemoHtml = nullptr;
    bool FTestLengthUTF8 = false;
    int FMaxLength = 0;
    int FProportionViewMode = 50;
    TZpSplitter *FZpSplitterLeft = nullptr;
    THtmlEditor *FHtmlEditor = nullptr;
    TZpPanel *FZpPanelBottom = nullptr;
    TZpPanel *FZpPanelButton = nullptr;
    TZpImBtn *FButtons[hebBack + 1] = {};
    QString FCaption;
    QString FHint;
    QString FText;
    bool FButtonsVisible = true;
    bool FUseRecoloring = true;
    TZpHtmlType FHtmlType = htmlTypeStandard;
    TZpDisplayStatus FDisplayStatus = dsView;
    bool FSplitterMove = false;
    bool FResizeMemo = false;
    bool FPurifyEnabled = true;
    QStringList FHtmlStyles;
    // The memo's change event is being held (a value set from code, a button's edits).
    int FMemoQuiet = 0;
    bool FDestroying = false;
};

class TZpHtmlEditor : public TCustomZpHtmlEditor
{
    ZP_CLASSNAME(TZpHtmlEditor)
public:
    explicit TZpHtmlEditor(TComponent *AOwner) : TCustomZpHtmlEditor(AOwner) {}
};
