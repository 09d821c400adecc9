/*
 * Walks a text document block by block and writes it as a small set of HTML elements. The block
 * loop chooses each block's wrapper and keeps a stack of open lists, while a second stack, local
 * to each block, holds the open inline elements. Text, link targets and image names pass through
 * one encoder, which the two public encoding functions share.
 */
#include "package/richtext/HtmlEditorMarkup.h"

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

#include <vector>

namespace {

// The colours the document's style gives strong.xneg and strong.xpos.
const QColor cXNegColor(255, 0, 0);
const QColor cXPosColor(0, 128, 0);

void AppendEncoded(QString &Out, const QString &S, bool Attr)
{
    Out.reserve(Out.size() + S.size());
    for (QChar C : S) {
        switch (C.unicode()) {
        case u'&': Out += QLatin1String("&amp;"); break;
        case u'<': Out += QLatin1String("&lt;"); break;
        case u'>': Out += QLatin1String("&gt;"); break;
        case u'"': Out += QLatin1String("&quot;"); break;
        case u'\'':
            if (Attr)
                Out += QLatin1String("&#39;");
            else
                Out += C;
            break;
        case 0x00A0: Out += QLatin1String("&nbsp;"); break;
        default: Out += C;
        }
    }
}

// One inline element: its opening tag and its closing tag. Elements compare by opening tag.
struct TInline
{
    QString Open;
    QString Close;
    bool operator==(const TInline &O) const { return Open == O.Open; }
};

// The elements a run of text stands in, outermost first (a fixed order, so that neighbouring
// runs share their outer elements).
std::vector<TInline> InlinesOf(const QTextCharFormat &F)
{
    std::vector<TInline> R;
    // An anchor without a target, such as a mere name, counts as ordinary text.
    const bool Anchor = F.isAnchor() && !F.anchorHref().isEmpty();
    if (Anchor) {
        // The target is part of the opening tag, so adjacent links to different targets compare as
        // different and are not joined.
        QString Open = QStringLiteral("<a href=\"");
        AppendEncoded(Open, F.anchorHref(), true);
        Open += QLatin1String("\">");
        R.push_back({Open, QStringLiteral("</a>")});
    }
    // Weights above Medium count as bold, DemiBold included; this is the same test as the editor's
    // Bold().
    const bool Bold = F.fontWeight() > QFont::Medium;
    // Without a colour of its own the run gets an invalid QColor, which equals neither class
    // colour.
    const QColor Fg = F.hasProperty(QTextFormat::ForegroundBrush) ? F.foreground().color() : QColor();
    if (Bold && !Anchor && Fg == cXNegColor)
        R.push_back({QStringLiteral("<strong class=\"xneg\">"), QStringLiteral("</strong>")});
    else if (Bold && !Anchor && Fg == cXPosColor)
        R.push_back({QStringLiteral("<strong class=\"xpos\">"), QStringLiteral("</strong>")});
    else if (Bold)
        R.push_back({QStringLiteral("<b>"), QStringLiteral("</b>")});
    if (F.fontItalic())
        R.push_back({QStringLiteral("<i>"), QStringLiteral("</i>")});
    // A link is underlined by the document's own style.
    if (F.fontUnderline() && !Anchor)
        R.push_back({QStringLiteral("<u>"), QStringLiteral("</u>")});
    if (F.fontStrikeOut())
        R.push_back({QStringLiteral("<s>"), QStringLiteral("</s>")});
    if (F.fontFixedPitch())
        R.push_back({QStringLiteral("<code>"), QStringLiteral("</code>")});
    if (F.verticalAlignment() == QTextCharFormat::AlignSubScript)
        R.push_back({QStringLiteral("<sub>"), QStringLiteral("</sub>")});
    else if (F.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        R.push_back({QStringLiteral("<sup>"), QStringLiteral("</sup>")});
    return R;
}

void AppendImage(QString &Out, const QTextImageFormat &F)
{
    Out += QLatin1String("<img src=\"");
    AppendEncoded(Out, F.name(), true);
    Out += QLatin1Char('"');
    // A size that is not positive is left out; others are rounded, so 15.6 is written as 16.
    if (F.width() > 0)
        Out += QStringLiteral(" width=\"%1\"").arg(qRound(F.width()));
    if (F.height() > 0)
        Out += QStringLiteral(" height=\"%1\"").arg(qRound(F.height()));
    Out += QLatin1Char('>');
}

void AppendBlockContent(QString &Out, const QTextBlock &Block)
{
    std::vector<TInline> Open;
    for (auto It = Block.begin(); !It.atEnd(); ++It) {
        const QTextFragment Frag = It.fragment();
        if (!Frag.isValid())
            continue;
        const QTextCharFormat F = Frag.charFormat();
        const std::vector<TInline> Want = InlinesOf(F);
        // Counts the outer elements that the open stack and this run share; only those beyond them
        // are closed and opened. With b and i open and b and u wanted, Common is 1: i is closed, u
        // is opened and b runs on.
        std::size_t Common = 0;
        while (Common < Open.size() && Common < Want.size() && Open[Common] == Want[Common])
            ++Common;
        while (Open.size() > Common) {
            Out += Open.back().Close;
            Open.pop_back();
        }
        for (std::size_t I = Common; I < Want.size(); ++I) {
            Out += Want[I].Open;
            Open.push_back(Want[I]);
        }
        const QString Text = Frag.text();
        qsizetype From = 0;
        // Goes one step past the last character so that the text after the last separator is
        // written too. For "a", a line separator and "b", step 1 writes "a" and the break and sets
        // From to 2, and step 3 writes "b".
        for (qsizetype I = 0; I <= Text.size(); ++I) {
            const bool End = I == Text.size();
            const QChar C = End ? QChar() : Text[I];
            if (!End && C != QChar::LineSeparator && C != QChar::ObjectReplacementCharacter)
                continue;
            AppendEncoded(Out, Text.mid(From, I - From), false);
            // An object character in a run without an image format is dropped, as neither branch
            // takes it.
            if (!End && C == QChar::LineSeparator)
                Out += QLatin1String("<br>");
            else if (!End && F.isImageFormat())
                AppendImage(Out, F.toImageFormat());
            From = I + 1;
        }
    }
    // Elements still open end with the block, so that none crosses the end tag the caller writes
    // next.
    while (!Open.empty()) {
        Out += Open.back().Close;
        Open.pop_back();
    }
}

// A margin on either side is enough; the editor's own paragraphs get one on both.
bool IsParagraph(const QTextBlock &Block)
{
    const QTextBlockFormat F = Block.blockFormat();
    return F.topMargin() > 0 || F.bottomMargin() > 0;
}

// Styles other than the three bullets count as ordered, among them decimal, letters and Roman
// numerals.
bool IsOrdered(const QTextList *List)
{
    switch (List->format().style()) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare: return false;
    default: return true;
    }
}

struct TOpenList
{
    QTextList *List;
    int Indent;
    // Set once an item's content is written while its end tag is still owed, which lets a deeper
    // list nest inside that item.
    bool ItemOpen;
};

// Needs a non-empty stack. The pending item is closed before its list, to keep the tags nested.
void CloseList(QString &Out, std::vector<TOpenList> &Lists)
{
    if (Lists.back().ItemOpen)
        Out += QLatin1String("</li>");
    Out += IsOrdered(Lists.back().List) ? QLatin1String("</ol>") : QLatin1String("</ul>");
    Lists.pop_back();
}

} // namespace

QString HtmlEncode(const QString &S)
{
    QString Out;
    AppendEncoded(Out, S, false);
    return Out;
}

QString HtmlEncodeAttr(const QString &S)
{
    QString Out;
    AppendEncoded(Out, S, true);
    return Out;
}

// Items at indents 1, 2 and 1, the outer two of one list, give an outer list whose first item
// contains the inner list: the second item opens it inside the unclosed first, and the third
// closes it, then the first item, before starting its own.
QString HtmlEditorBodyMarkup(const QTextDocument &Doc)
{
    QString Out;
    std::vector<TOpenList> Lists;
    // True only when the block just written was a bare line, so breaks stand between bare lines
    // and not beside paragraphs or lists.
    bool PrevBare = false;
    for (QTextBlock B = Doc.begin(); B.isValid(); B = B.next()) {
        QTextList *L = B.textList();
        if (!L) {
            // A block outside any list ends every open list, whatever its own indent.
            while (!Lists.empty())
                CloseList(Out, Lists);
            if (IsParagraph(B)) {
                Out += QLatin1String("<p>");
                AppendBlockContent(Out, B);
                Out += QLatin1String("</p>");
                PrevBare = false;
            } else {
                // Bare lines one after another keep their line breaks.
                if (PrevBare)
                    Out += QLatin1String("<br>");
                AppendBlockContent(Out, B);
                PrevBare = true;
            }
            continue;
        }
        PrevBare = false;
        const int Indent = L->format().indent();
        // Closes deeper lists, and a different list at the same indent, so two separate lists that
        // touch are not merged. The same list at the same indent stays open and continues.
        while (!Lists.empty() && (Lists.back().Indent > Indent || (Lists.back().Indent == Indent && Lists.back().List != L)))
            CloseList(Out, Lists);
        // One level is opened even when the indent jumps from 1 to 3, because depth follows the
        // stack and not the number.
        if (Lists.empty() || Lists.back().Indent < Indent) {
            Out += IsOrdered(L) ? QLatin1String("<ol>") : QLatin1String("<ul>");
            Lists.push_back({L, Indent, false});
        }
        // Still set only when the list continues; a list just pushed has no item to close.
        if (Lists.back().ItemOpen)
            Out += QLatin1String("</li>");
        Out += QLatin1String("<li>");
        AppendBlockContent(Out, B);
        Lists.back().ItemOpen = true;
    }
    // A document that ends inside a list has its remaining items and lists closed here, innermost
    // first.
    while (!Lists.empty())
        CloseList(Out, Lists);
    return Out;
}
