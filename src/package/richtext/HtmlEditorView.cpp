#include "package/richtext/HtmlEditorView.h"

#include "package/richtext/HtmlEditorMarkup.h"
#include "platform/Forms.h"
#include "platform/VirtualKeys.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFormat>
#include <QTextEdit>
#include <QTextList>

namespace {

// The spacing Qt's own reading gives a p element; a block with it is written back as p.
constexpr qreal cParagraphMargin = 12;

// Loads no resource: no image or style sheet comes from a file or the network; only the
// pictures the control's OnImage gives (the core icons of icon tags).
class TNoLoadDocument : public QTextDocument
{
public:
    TNoLoadDocument(QObject *Parent, THtmlEditor *Owner) : QTextDocument(Parent), FOwner(Owner) {}

protected:
    QVariant loadResource(int Type, const QUrl &Name) override
    {
        if (Type != QTextDocument::ImageResource)
            return {};
        if (FOwner->OnImage) {
            const QImage Image = FOwner->OnImage(Name.toString());
            if (!Image.isNull())
                return Image;
        }
        // An image nobody gives is an empty picture: left without one, the text engine would try
        // the name as a file of the current folder.
        static const QImage Empty = [] {
            QImage I(1, 1, QImage::Format_ARGB32_Premultiplied);
            I.fill(Qt::transparent);
            return I;
        }();
        return Empty;
    }

private:
    THtmlEditor *FOwner;
};

// The span of the link around character Pos of its block's text, when there is one.
bool LinkAround(const QTextDocument *Doc, int Pos, int &Start, int &End, QString &Href)
{
    const QTextBlock B = Doc->findBlock(Pos);
    if (!B.isValid())
        return false;
    std::vector<QTextFragment> Frags;
    int Hit = -1;
    for (auto It = B.begin(); !It.atEnd(); ++It) {
        const QTextFragment F = It.fragment();
        if (F.position() <= Pos && Pos < F.position() + F.length())
            Hit = int(Frags.size());
        Frags.push_back(F);
    }
    if (Hit < 0 || !Frags[Hit].charFormat().isAnchor() || Frags[Hit].charFormat().anchorHref().isEmpty())
        return false;
    Href = Frags[Hit].charFormat().anchorHref();
    auto Same = [&](int I) { return Frags[I].charFormat().isAnchor() && Frags[I].charFormat().anchorHref() == Href; };
    int First = Hit, Last = Hit;
    while (First > 0 && Same(First - 1))
        --First;
    while (Last + 1 < int(Frags.size()) && Same(Last + 1))
        ++Last;
    Start = Frags[First].position();
    End = Frags[Last].position() + Frags[Last].length();
    return true;
}

bool FindLink(const QTextEdit *Edit, int &Start, int &End, QString &Href)
{
    const int P = Edit->textCursor().position();
    // The character before the caret first: typing continues its format.
    return (P > 0 && LinkAround(Edit->document(), P - 1, Start, End, Href)) || LinkAround(Edit->document(), P, Start, End, Href);
}

void SetParagraph(const QTextBlock &B)
{
    QTextCursor BC(B);
    if (QTextList *L = B.textList())
        L->remove(B);
    QTextBlockFormat F = B.blockFormat();
    F.setIndent(0);
    F.setTopMargin(cParagraphMargin);
    F.setBottomMargin(cParagraphMargin);
    BC.setBlockFormat(F);
}

} // namespace

// The edit itself: keys first to the control, focus to the form's tracking, markup pasted or
// dropped purified, the clipboard copy through the control, link clicks reported.
class THtmlEditorEdit : public QTextEdit
{
public:
    explicit THtmlEditorEdit(THtmlEditor *Owner) : QTextEdit(Owner), FOwner(Owner)
    {
        setDocument(new TNoLoadDocument(this, Owner));
        document()->setDocumentMargin(2);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setAcceptRichText(true);
        setAutoFillBackground(true);
    }

protected:
    void keyPressEvent(QKeyEvent *E) override
    {
        if (FOwner->EditKeyDown(E->key(), E->modifiers()))
            return;
        // Tab walks the form's tab order, as in every control of the package.
        if ((E->key() == Qt::Key_Tab || E->key() == Qt::Key_Backtab) && !(E->modifiers() & Qt::ControlModifier)) {
            FOwner->HostKey(E);
            return;
        }
        QTextEdit::keyPressEvent(E);
    }
    void focusInEvent(QFocusEvent *E) override
    {
        QTextEdit::focusInEvent(E);
        FOwner->EditFocusChanged(true);
    }
    void focusOutEvent(QFocusEvent *E) override
    {
        QTextEdit::focusOutEvent(E);
        FOwner->EditFocusChanged(false);
    }
    bool canInsertFromMimeData(const QMimeData *Source) const override
    {
        return !FOwner->ReadOnly() && (Source->hasHtml() || Source->hasText());
    }
    void insertFromMimeData(const QMimeData *Source) override
    {
        if (FOwner->ReadOnly())
            return;
        QTextCursor C = textCursor();
        if (Source->hasHtml())
            C.insertHtml(PurifyHTML(Source->html(), FOwner->HtmlType()));
        else if (Source->hasText())
            C.insertText(Source->text());
        ensureCursorVisible();
    }
    QMimeData *createMimeDataFromSelection() const override
    {
        const QTextDocumentFragment Frag(textCursor());
        QTextDocument Part;
        QTextCursor(&Part).insertFragment(Frag);
        QString Html = HtmlEditorBodyMarkup(Part);
        if (FOwner->OnPrepareClipboardText)
            FOwner->OnPrepareClipboardText(FOwner, Html);
        auto *M = new QMimeData;
        M->setHtml(Html);
        M->setText(Frag.toPlainText());
        return M;
    }
    void mousePressEvent(QMouseEvent *E) override
    {
        FPressHref = E->button() == Qt::LeftButton ? anchorAt(E->position().toPoint()) : QString();
        QTextEdit::mousePressEvent(E);
    }
    void mouseReleaseEvent(QMouseEvent *E) override
    {
        QTextEdit::mouseReleaseEvent(E);
        const QString Href = E->button() == Qt::LeftButton ? anchorAt(E->position().toPoint()) : QString();
        const QString Pressed = std::exchange(FPressHref, QString());
        // A click, not the end of a selection drag.
        if (!Href.isEmpty() && Href == Pressed && !textCursor().hasSelection() && FOwner->OnLinkClick)
            FOwner->OnLinkClick(FOwner, Href, ShiftStateFromQt(E->modifiers()));
    }

private:
    THtmlEditor *FOwner;
    QString FPressHref;
};

THtmlEditor::THtmlEditor(TComponent *AOwner) : TWinControl(AOwner), FEdit(new THtmlEditorEdit(this))
{
    SetTabStop(true);
    SetColor(TColor(0xBEBEBE));
    setFocusProxy(FEdit);
    QObject::connect(FEdit->document(), &QTextDocument::contentsChanged, FEdit, [this] { DocumentChanged(); });
    SetViewColor(FViewColor);
}

THtmlEditor::~THtmlEditor()
{
    // The edit's signals must not reach a half-destroyed control.
    QObject::disconnect(FEdit->document(), nullptr, FEdit, nullptr);
    OnChange = nullptr;
    // Nor its focus change: a focused edit left to the base class's destructor would tell this
    // control, already gone, that it lost the focus.
    delete FEdit;
}

QTextEdit *THtmlEditor::Edit() const
{
    return FEdit;
}

void THtmlEditor::SetDocumentSource(const QString &Source)
{
    FSource = Source;
    FLoading = true;
    // A document taller than the view keeps the view's scroll bar while it is replaced. Emptied
    // first, the document would fit, the bar would go, and the new text would be laid out once at
    // the wider width and twice more when the bar comes back. The bar goes after the replacement
    // if the new document fits.
    QScrollBar *Bar = FEdit->verticalScrollBar();
    const bool KeepBar = FEdit->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && Bar->maximum() > Bar->minimum();
    if (KeepBar)
        FEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With pictures for them, icon tags show as images.
    const QString Html = OnImage && Source.contains(QLatin1String("<ico "), Qt::CaseInsensitive)
                             ? QString(Source).replace(QLatin1String("<ico "), QLatin1String("<img "), Qt::CaseInsensitive)
                             : Source;
    if (!SetHtmlWithPlainImages(Html))
        FEdit->setHtml(Html);
    if (KeepBar)
        FEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FLoading = false;
}

bool THtmlEditor::SetHtmlWithPlainImages(const QString &Html)
{
    // Qt's reading of an image steps back over it, which measures the whole paragraph again: a
    // log of many lines with an icon on each costs the square of its length. Images given by a
    // bare tag are read as object characters instead and take their picture afterwards, in the
    // same edit (laid out once, at its end). A source with images of other forms, or with object
    // characters of its own, is read as it is.
    static const QRegularExpression Plain(QStringLiteral("<img src=\"([^\"&<>]*)\">"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression Any(QStringLiteral("<img\\b"), QRegularExpression::CaseInsensitiveOption);
    constexpr QChar Object(QChar::ObjectReplacementCharacter);
    if (Html.contains(Object) || Html.contains(QLatin1String("&#65532;")) ||
        Html.contains(QLatin1String("&#xfffc;"), Qt::CaseInsensitive))
        return false;
    QString Converted;
    QStringList Names;
    qsizetype From = 0;
    for (QRegularExpressionMatchIterator It = Plain.globalMatch(Html); It.hasNext();) {
        const QRegularExpressionMatch M = It.next();
        Converted += QStringView(Html).mid(From, M.capturedStart() - From);
        Converted += Object;
        Names << M.captured(1);
        From = M.capturedEnd();
    }
    qsizetype Images = 0;
    for (QRegularExpressionMatchIterator It = Any.globalMatch(Html); It.hasNext(); It.next())
        ++Images;
    if (Names.isEmpty() || Images != Names.size())
        return false;
    Converted += QStringView(Html).mid(From);
    QTextDocument *Doc = FEdit->document();
    QTextCursor Batch(Doc);
    Batch.beginEditBlock();
    FEdit->setHtml(Converted);
    // The object characters in the document's order are the images in the source's order.
    const QString Raw = Doc->toRawText();
    std::vector<int> At;
    for (int I = 0; I < Raw.size(); ++I)
        if (Raw[I] == Object)
            At.push_back(I);
    const bool Matched = At.size() == std::size_t(Names.size());
    if (Matched) {
        // The pictures belong to the document as set: not a step to undo.
        const bool Undo = Doc->isUndoRedoEnabled();
        Doc->setUndoRedoEnabled(false);
        QTextCursor C(Doc);
        for (std::size_t K = 0; K < At.size(); ++K) {
            C.setPosition(At[K]);
            C.setPosition(At[K] + 1, QTextCursor::KeepAnchor);
            // The image's own format under the text's, as Qt's reading merges them.
            QTextImageFormat F;
            F.setName(Names[qsizetype(K)]);
            F.merge(C.charFormat());
            C.setCharFormat(F);
        }
        Doc->setUndoRedoEnabled(Undo);
    }
    Batch.endEditBlock();
    return Matched;
}

QString THtmlEditor::BodyMarkup() const
{
    return HtmlEditorBodyMarkup(*FEdit->document());
}

QString THtmlEditor::PlainText() const
{
    return FEdit->toPlainText();
}

void THtmlEditor::SetStyleSheet(const QString &Css)
{
    FEdit->document()->setDefaultStyleSheet(Css);
}

bool THtmlEditor::HasSelection() const
{
    return FEdit->textCursor().hasSelection();
}

QString THtmlEditor::SelectedText() const
{
    // The selection's line and paragraph separators as line breaks.
    QString S = FEdit->textCursor().selectedText();
    S.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
    return S;
}

void THtmlEditor::ClearSelection()
{
    QTextCursor C = FEdit->textCursor();
    if (!C.hasSelection())
        return;
    C.clearSelection();
    FEdit->setTextCursor(C);
    FEdit->viewport()->update();
}

void THtmlEditor::SelectWordAtCursor()
{
    QTextCursor C = FEdit->textCursor();
    C.select(QTextCursor::WordUnderCursor);
    FEdit->setTextCursor(C);
}

void THtmlEditor::Select(int Start, int Length)
{
    QTextCursor C = FEdit->textCursor();
    C.setPosition(Start);
    C.setPosition(Start + Length, QTextCursor::KeepAnchor);
    FEdit->setTextCursor(C);
}

int THtmlEditor::CursorPosition() const
{
    return FEdit->textCursor().position();
}

bool THtmlEditor::HasElementAtCaret() const
{
    return !FSource.isEmpty();
}

bool THtmlEditor::CaretInParagraph() const
{
    const QTextBlock B = FEdit->textCursor().block();
    const QTextBlockFormat F = B.blockFormat();
    return !B.textList() && (F.topMargin() > 0 || F.bottomMargin() > 0);
}

bool THtmlEditor::CaretInLink(QString &Href, QString &Text) const
{
    int Start = 0, End = 0;
    if (!FindLink(FEdit, Start, End, Href))
        return false;
    QTextCursor C(FEdit->document());
    C.setPosition(Start);
    C.setPosition(End, QTextCursor::KeepAnchor);
    Text = C.selectedText();
    return true;
}

void THtmlEditor::InsertHtml(const QString &Markup)
{
    FEdit->textCursor().insertHtml(PurifyHTML(Markup, FHtmlType));
}

void THtmlEditor::AddLineBreak()
{
    FEdit->textCursor().insertText(QString(QChar::LineSeparator));
}

void THtmlEditor::WrapSelectionInParagraph()
{
    QTextCursor C = FEdit->textCursor();
    const QTextDocument *Doc = FEdit->document();
    QTextBlock First = Doc->findBlock(C.selectionStart());
    const QTextBlock Last = Doc->findBlock(C.selectionEnd());
    C.beginEditBlock();
    for (QTextBlock B = First; B.isValid(); B = B.next()) {
        SetParagraph(B);
        if (B == Last)
            break;
    }
    C.endEditBlock();
}

void THtmlEditor::SetLinkAtCaret(const QString &Href, const QString &Text)
{
    int Start = 0, End = 0;
    QString Old;
    if (!FindLink(FEdit, Start, End, Old))
        return;
    QTextCursor C(FEdit->document());
    C.setPosition(Start + 1);
    QTextCharFormat F = C.charFormat();
    F.setAnchor(true);
    F.setAnchorHref(Href);
    C.setPosition(Start);
    C.setPosition(End, QTextCursor::KeepAnchor);
    C.insertText(Text, F);
    FEdit->setTextCursor(C);
}

void THtmlEditor::ReplaceLinkAtCaret(const QString &PlainText)
{
    int Start = 0, End = 0;
    QString Old;
    if (!FindLink(FEdit, Start, End, Old))
        return;
    QTextCursor C(FEdit->document());
    C.setPosition(Start + 1);
    QTextCharFormat F = C.charFormat();
    // The link's own look goes with it.
    F.setAnchor(false);
    F.clearProperty(QTextFormat::AnchorHref);
    F.clearProperty(QTextFormat::AnchorName);
    F.clearProperty(QTextFormat::ForegroundBrush);
    F.setFontUnderline(false);
    C.setPosition(Start);
    C.setPosition(End, QTextCursor::KeepAnchor);
    if (PlainText.isEmpty())
        C.removeSelectedText();
    else
        C.insertText(PlainText, F);
    FEdit->setTextCursor(C);
}

namespace {
void Merge(QTextEdit *Edit, const QTextCharFormat &F)
{
    Edit->mergeCurrentCharFormat(F);
}
} // namespace

bool THtmlEditor::Bold() const
{
    return FEdit->currentCharFormat().fontWeight() > QFont::Medium;
}

void THtmlEditor::SetBold(bool Value)
{
    QTextCharFormat F;
    F.setFontWeight(Value ? QFont::Bold : QFont::Normal);
    Merge(FEdit, F);
}

bool THtmlEditor::Italic() const
{
    return FEdit->currentCharFormat().fontItalic();
}

void THtmlEditor::SetItalic(bool Value)
{
    QTextCharFormat F;
    F.setFontItalic(Value);
    Merge(FEdit, F);
}

bool THtmlEditor::Underline() const
{
    return FEdit->currentCharFormat().fontUnderline();
}

void THtmlEditor::SetUnderline(bool Value)
{
    QTextCharFormat F;
    F.setFontUnderline(Value);
    Merge(FEdit, F);
}

bool THtmlEditor::Subscript() const
{
    return FEdit->currentCharFormat().verticalAlignment() == QTextCharFormat::AlignSubScript;
}

void THtmlEditor::SetSubscript(bool Value)
{
    if (Value == Subscript())
        return;
    QTextCharFormat F;
    F.setVerticalAlignment(Value ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
    Merge(FEdit, F);
}

bool THtmlEditor::Superscript() const
{
    return FEdit->currentCharFormat().verticalAlignment() == QTextCharFormat::AlignSuperScript;
}

void THtmlEditor::SetSuperscript(bool Value)
{
    if (Value == Superscript())
        return;
    QTextCharFormat F;
    F.setVerticalAlignment(Value ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
    Merge(FEdit, F);
}

namespace {
bool ListIs(const QTextEdit *Edit, bool Ordered)
{
    const QTextList *L = Edit->textCursor().currentList();
    if (!L)
        return false;
    const auto S = L->format().style();
    const bool Bullets = S == QTextListFormat::ListDisc || S == QTextListFormat::ListCircle || S == QTextListFormat::ListSquare;
    return Ordered != Bullets;
}
} // namespace

bool THtmlEditor::UnorderedList() const
{
    return ListIs(FEdit, false);
}

void THtmlEditor::SetUnorderedList(bool Value)
{
    SetListStyle(false, Value);
}

bool THtmlEditor::OrderedList() const
{
    return ListIs(FEdit, true);
}

void THtmlEditor::SetOrderedList(bool Value)
{
    SetListStyle(true, Value);
}

void THtmlEditor::SetListStyle(bool Ordered, bool Value)
{
    QTextCursor C = FEdit->textCursor();
    const QTextListFormat::Style Style = Ordered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc;
    C.beginEditBlock();
    if (QTextList *L = C.currentList()) {
        if (Value) {
            QTextListFormat F = L->format();
            F.setStyle(Style);
            L->setFormat(F);
        } else {
            const QTextDocument *Doc = FEdit->document();
            const QTextBlock Last = Doc->findBlock(C.selectionEnd());
            for (QTextBlock B = Doc->findBlock(C.selectionStart()); B.isValid(); B = B.next()) {
                if (QTextList *BL = B.textList()) {
                    BL->remove(B);
                    QTextBlockFormat F = B.blockFormat();
                    F.setIndent(0);
                    QTextCursor(B).setBlockFormat(F);
                }
                if (B == Last)
                    break;
            }
        }
    } else if (Value) {
        QTextListFormat F;
        F.setStyle(Style);
        C.createList(F);
    }
    C.endEditBlock();
}

void THtmlEditor::Paste()
{
    if (!FReadOnly)
        FEdit->paste();
}

void THtmlEditor::Changed()
{
    if (!FHeld && OnChange)
        OnChange(this);
}

void THtmlEditor::DocumentChanged()
{
    if (FLoading)
        return;
    Changed();
}

void THtmlEditor::SetReadOnly(bool Value)
{
    FReadOnly = Value;
    FEdit->setReadOnly(Value);
    if (Value)
        FEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void THtmlEditor::SetViewColor(TColor Value)
{
    // A palette change makes the edit lay its document out again: only for a new colour.
    if (Value == FViewColor && FColorSet)
        return;
    FColorSet = true;
    FViewColor = Value;
    QPalette P = FEdit->palette();
    P.setColor(QPalette::Base, ToQColor(Value));
    P.setColor(QPalette::Window, ToQColor(Value));
    FEdit->setPalette(P);
    FEdit->viewport()->setPalette(P);
    FEdit->viewport()->update();
}

bool THtmlEditor::Focused() const
{
    return FEdit->hasFocus() || TWinControl::Focused();
}

void THtmlEditor::SetFocus()
{
    TCustomForm *F = GetParentForm(this, false);
    if (F && F != static_cast<TControl *>(this) && !F->Visible()) {
        F->SetActiveControl(this);
        return;
    }
    FEdit->setFocus(Qt::OtherFocusReason);
    // Without an active window Qt delivers no focus event; the form is told all the same.
    if (!FEdit->hasFocus())
        Perform(WM_SETFOCUS, 0, 0);
}

bool THtmlEditor::CanFocus() const
{
    return TWinControl::CanFocus();
}

bool THtmlEditor::EditKeyDown(int QtKey, Qt::KeyboardModifiers Modifiers)
{
    if (!OnKeyDown)
        return false;
    WORD Key = QtKeyToVirtualKey(QtKey, Modifiers & Qt::KeypadModifier);
    if (Key == 0)
        return false;
    OnKeyDown(this, Key, ShiftStateFromQt(Modifiers));
    return Key == 0;
}

void THtmlEditor::HostKey(QKeyEvent *Event)
{
    TWinControl::keyPressEvent(Event);
}

void THtmlEditor::EditFocusChanged(bool In)
{
    Perform(In ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
}

void THtmlEditor::CMFontChanged(TMessage &Message)
{
    TWinControl::CMFontChanged(Message);
    FEdit->setFont(Font()->ToQFont());
    FEdit->document()->setDefaultFont(Font()->ToQFont());
}

void THtmlEditor::resizeEvent(QResizeEvent *Event)
{
    TWinControl::resizeEvent(Event);
    // A flat one-pixel frame in the colour of the memo's.
    FEdit->setGeometry(rect().adjusted(1, 1, -1, -1));
}
