#pragma once
// The formatted view and editor of the HTML editor control: a rich-text edit held in a windowed
// control. It shows a document given as HTML source and hands out its body as the markup of our
// own writer (HtmlEditorMarkup.h). It runs no scripts and loads nothing, neither from the network
// nor from files; markup pasted or dropped into it is purified to its level first, and what it
// puts on the clipboard passes OnPrepareClipboardText.
//
// Its focus, keys and changes reach the control as the platform's: OnEnter and OnExit (through
// the form's focus tracking), OnKeyDown before the edit handles a key (Key set to 0 swallows it),
// OnChange after every change of the document unless changes are held (THold).
#include "package/richtext/ZpHtmlPurify.h"
#include "platform/Controls.h"

#include <QImage>
#include <QString>

#include <functional>

class QKeyEvent;
class QTextEdit;
class THtmlEditorEdit;

using THtmlEditorLinkEvent = std::function<void(TObject *Sender, const QString &Href, TShiftState Shift)>;
using THtmlEditorClipboardEvent = std::function<void(TObject *Sender, QString &ClipboardHTML)>;

class THtmlEditor : public TWinControl
{
    ZP_CLASSNAME(THtmlEditor)
public:
    explicit THtmlEditor(TComponent *AOwner);
    ~THtmlEditor() override;

    // Holds the change event while it lives (the operations of one button make one change).
    class THold
    {
    public:
        explicit THold(THtmlEditor *Editor) : FEditor(Editor) { ++FEditor->FHeld; }
        ~THold() { --FEditor->FHeld; }
        THold(const THold &) = delete;
        THold &operator=(const THold &) = delete;

    private:
        THtmlEditor *FEditor;
    };

    // ---- document
    // The whole document as HTML; setting it fires no change event.
    void SetDocumentSource(const QString &Source);
    const QString &DocumentSource() const { return FSource; }
    // The inside of the body, written by our writer.
    QString BodyMarkup() const;
    // The plain text of the document.
    QString PlainText() const;
    // The style sheet applied to documents set from now on.
    void SetStyleSheet(const QString &Css);
    // Markup pasted or inserted is purified to this level.
    TZpHtmlType HtmlType() const { return FHtmlType; }
    void SetHtmlType(TZpHtmlType Value) { FHtmlType = Value; }

    // ---- selection and caret
    bool HasSelection() const;
    QString SelectedText() const;
    void ClearSelection();
    void SelectWordAtCursor();
    // Selects characters [Start, Start + Length) of the plain text (tests, the control).
    void Select(int Start, int Length);
    int CursorPosition() const;
    // There is an element at the caret: the document is shown.
    bool HasElementAtCaret() const;
    // The caret's block is a p element.
    bool CaretInParagraph() const;
    // The caret stands in a link: its href and its text.
    bool CaretInLink(QString &Href, QString &Text) const;

    // ---- editing (each fires the change event unless held)
    // Replaces the selection with Markup (purified to the level).
    void InsertHtml(const QString &Markup);
    void AddLineBreak();
    // The blocks of the selection (or the caret's block) become p elements, leaving their lists.
    void WrapSelectionInParagraph();
    // The link at the caret: new target and text, replaced by plain text, or removed.
    void SetLinkAtCaret(const QString &Href, const QString &Text);
    void ReplaceLinkAtCaret(const QString &PlainText);
    // The caret's text style, read and set (on the selection, else for what is typed next).
    bool Bold() const;
    void SetBold(bool Value);
    bool Italic() const;
    void SetItalic(bool Value);
    bool Underline() const;
    void SetUnderline(bool Value);
    bool Subscript() const;
    void SetSubscript(bool Value);
    bool Superscript() const;
    void SetSuperscript(bool Value);
    // The caret's block in a bulleted (numbered) list; setting false takes it out of the list.
    bool UnorderedList() const;
    void SetUnorderedList(bool Value);
    bool OrderedList() const;
    void SetOrderedList(bool Value);
    void Paste();
    // Raises the change event (unless held).
    void Changed();

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    // The background of the text.
    TColor ViewColor() const { return FViewColor; }
    void SetViewColor(TColor Value);
    QTextEdit *Edit() const;

    bool Focused() const override;
    void SetFocus() override;
    bool CanFocus() const override;

    TNotifyEvent OnChange;
    THtmlEditorLinkEvent OnLinkClick;
    THtmlEditorClipboardEvent OnPrepareClipboardText;
    // The picture of an image source ("idx:12"); a null image or no handler: none. With a
    // handler, icon tags ("<ico src=...>") show as pictures too.
    std::function<QImage(const QString &Source)> OnImage;

protected:
    void CMFontChanged(TMessage &Message) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    friend class THtmlEditorEdit;
    void DocumentChanged();
    // A key from the edit; true when the control's handler swallowed it.
    bool EditKeyDown(int QtKey, Qt::KeyboardModifiers Modifiers);
    void EditFocusChanged(bool In);
    // Keys the edit leaves to the form (Tab).
    void HostKey(QKeyEvent *Event);
    void SetListStyle(bool Ordered, bool Value);
    // Sets the document from Html whose images are all bare tags; false (nothing set) otherwise.
    bool SetHtmlWithPlainImages(const QString &Html);

    THtmlEditorEdit *FEdit;
    QString FSource;
    TZpHtmlType FHtmlType = htmlTypeStandard;
    TColor FViewColor = TColor(0xFFFFFF);
    bool FColorSet = false;
    bool FReadOnly = false;
    int FHeld = 0;
    bool FLoading = false;
};
