// The markup decoder of the rich-text object.
#include "package/richtext/HxHTMLText.h"

#include "platform/SysUtils.h"

#include <algorithm>
#include <limits>

namespace {

// Turns the markup in FValue into plain text plus one style pointer per character. DecodeValue
// feeds the source character by character through a state machine with the states below: text goes
// to the output, while a tag is collected as a name and a parameter list and applied at its ">".
// Tags change a style stack, the stack refreshes a style record, and the following characters take
// their style from that record. The current style object is cached and has to be dropped when an
// input to it changes, or later characters keep the old look. The same pass moves a requested cut
// length to a source position that lies in text.
enum TStav {
    ssText,
    ssSpecialCharStart,
    ssSpecialChar,
    ssTagNameStart,
    ssTagName,
    ssTagParams,
    ssTagParamName,
    ssTagParamNameIsEnding,
    ssTagParamValueStart,
    ssTagParamValueClear,
    ssTagParamValueClearSpecialCharStart,
    ssTagParamValueClearSpecialChar,
    ssTagParamValueStringUvozovky,
    ssTagParamValueStringUvozovkySpecialCharStart,
    ssTagParamValueStringUvozovkySpecialChar,
    ssTagParamValueStringApostrofy,
    ssTagParamValueStringApostrofySpecialCharStart,
    ssTagParamValueStringApostrofySpecialChar,
    ssStartOfRemarkExclamationMark,
    ssStartOfRemarkMinus1,
    ssStartOfRemarkMinus2,
    ssEndOfRemarkMinus2,
    ssEndOfRemarkMinus1,
    ssWaitForEndOfTag,
};

constexpr char16_t cLineSep = 0x2028;
// Stands in the plain text for an image, so that an image takes one character and one style entry
// like any letter.
constexpr char16_t cObjRepl = 0xFFFC;

// White space inside tags.
inline bool IsTagSpace(QChar c)
{
    // The no-break space separates parameters here, but IsTextSpace leaves it out, so in text it
    // stays an ordinary character and does not collapse.
    const char16_t u = c.unicode();
    return u == u'\t' || u == u' ' || u == 0x00A0 || u == u'\r' || u == u'\n';
}

// White space in text, collapsed to one space.
inline bool IsTextSpace(QChar c)
{
    // A form feed or zero-width space in the source also comes out as a normal space, or vanishes
    // after another space.
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == 0x000C || u == 0x200B || u == u'\r' || u == u'\n';
}

// Any character outside ASCII letters and digits ends an entity name. Text then drops what was
// read, while a parameter value keeps the "&" and reads the rest again.
inline bool IsEntityNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// Level 0 gives 0 instead of -8, level 1 gives 32 and level 2 gives 72.
inline int ListIndent(int ListLevel) { return std::max(0, ListLevel * 40 - 8); }

// Expects the name in upper case, as EndOfTag passes it. LI is not included because EndOfTag
// handles it separately, and a two-letter name such as HR fails the digit test.
bool IsBlockTag(const QString &n)
{
    return n == QLatin1String("UL") || n == QLatin1String("OL") || n == QLatin1String("P") ||
           (n.size() == 2 && n[0] == QLatin1Char('H') && n[1] >= QLatin1Char('1') && n[1] <= QLatin1Char('6'));
}

} // namespace

THTMLString::THTMLString(TObject *aParentComponent, bool CanCreateRGN, bool CanCombineRGN, TZpImageList *ImageList,
                         TPoint Offset, TTextEllipsis TextEllipsis, bool WordWrap, TAlignFlags HAlign,
                         const QString &InitialValue, bool Ripple, TColor RippleColor, TColor AnchorColor,
                         bool ShowAccelChar)
    : THTMLTextString(aParentComponent, CanCreateRGN, CanCombineRGN, ImageList, Offset, TextEllipsis, WordWrap, HAlign,
                      InitialValue, Ripple, RippleColor, AnchorColor, ShowAccelChar)
{
    FDeleteLastSpaceOnLine = true;
}

// Short form for plain use: no regions, no image list, no ellipsis, word wrap on, left aligned and
// ripple off.
THTMLString::THTMLString(TObject *aParentComponent, const QString &InitialValue, bool ShowAccelChar, TColor AnchorColor)
    : THTMLString(aParentComponent, false, false, nullptr, TPoint{0, 0}, teNone, true, afLeft, InitialValue, false,
                  clRed, AnchorColor, ShowAccelChar)
{
}

// The result is an index into the markup of FValue, not into FPlainText, because DecodeValue
// counts source characters. It decodes first when the object is not prepared, since until then the
// field may still hold the raw request.
int THTMLString::GetCorrectPlainTextLength()
{
    if (!FPrepared)
        DecodeValue();
    return FCorrectPlainTextLength;
}

// Stores the request as given. DecodeValue later raises a negative value to 0, which means no cut,
// and moves a positive one out of tags and entities.
void THTMLString::SetCorrectPlainTextLength(int NewValue)
{
    FCorrectPlainTextLength = NewValue;
    Prepare(false);
}

void THTMLString::DecodeValue()
{
    EntityList();
    if (FCorrectPlainTextLength < 0)
        FCorrectPlainTextLength = 0;
    // The field is overwritten during the pass, so the request is kept here. Decoding again with
    // the result as the request gives the same result.
    const int cutLimit = FCorrectPlainTextLength;
    bool cutFound = false;

    const QString src = FValue;
    const int n = int(src.size());
    // The source length is a first guess for the output size. The minimum of 1 matters because
    // Store grows by doubling, and a size of 0 would stay 0.
    QString pt(std::max(n, 1), QChar(0));
    std::vector<TStyleObj *> sa(size_t(std::max(n, 1)), nullptr);
    // One-based position of the next character to write: pt[ptidx - 1] is the free slot and
    // pt[ptidx - 2] the last character written.
    int ptidx = 1;

    TStyleStack LStack(FInitFontName, FInitFontHeight, FInitFontColor, FInitFontStyle, FInitFontHeight);
    TStyleInfoRec rec;
    {
        // Fills rec from the initial font before the first CreateStyle reads it.
        bool changed = false;
        LStack.UpdateStyle(changed, FAnchorColor, rec);
    }

    TImgMode ImgMode = imNone;
    bool ImgICOMode = false;
    int ImgIdx = 0;
    QString ImgName;
    int ListOdsazeniSize = 0;
    bool InsertingAccelerator = false;
    // Starting as true drops white space at the very beginning of the text.
    bool WasSpace = true;
    bool EndTag = false;
    // Style for the next ordinary character. Null means that an input of CreateStyle has changed
    // and EnsureStyle must build it again.
    TStyleObj *StyleObj = nullptr;
    TStringList LParams;
    QString ParamStr, ParamVal, SpecChar;
    int nameStart = 0; // 0-based index of the tag name's first character
    int vidxStop = 0;  // 0-based index where the tag name ended at white space
    TStav Stav = ssText;

    // Reads the surrounding variables at the moment of the call, so image, indent and accelerator
    // values must be set before it and reset after it.
    auto CreateStyle = [&](bool ListItemStart, double RelFontSize) {
        return FindOrCreateStyle(rec.FontName, rec.FontStyle, rec.FontColor, rec.FontHeight, ListItemStart,
                                 InsertingAccelerator, ListOdsazeniSize, rec.SubSupYOffs, ImgIdx, rec.ImgListIndex,
                                 ImgMode, ImgICOMode, RelFontSize, rec.MarginTopQEM, rec.MarginBottomEM, ImgName,
                                 rec.URLStr, rec.Strike);
    };
    auto EnsureStyle = [&] {
        if (!StyleObj)
            StyleObj = CreateStyle(false, 1.0);
    };
    // Style for a list marker. The indent it sets stays in force for the item's text, while
    // clearing StyleObj keeps the item-start flag off that text.
    auto CreatePomStyle = [&](double RelFontSize) {
        ListOdsazeniSize = ListIndent(rec.ListLevel);
        TStyleObj *s = CreateStyle(true, RelFontSize);
        StyleObj = nullptr;
        return s;
    };
    auto Store = [&](QChar ch, TStyleObj *s) {
        // Output can outgrow the source: the four characters of "<li>" can yield a separator and
        // "100.", which is five. Both arrays double together so that their indexes keep matching,
        // and one doubling is enough because ptidx advances by one.
        if (ptidx > int(pt.size())) {
            pt.resize(pt.size() * 2);
            sa.resize(sa.size() * 2);
        }
        pt[ptidx - 1] = ch;
        sa[size_t(ptidx - 1)] = s;
    };
    // The caller builds the style before the call, so it still includes a pending top margin or
    // accelerator mark. Both are used up here, and the next character gets a fresh style without
    // them.
    auto AddChar = [&](QChar ch, TStyleObj *s) {
        if (InsertingAccelerator)
            FAccelatorList += QString(ch).toUpper();
        // Within a block only its last character keeps the bottom margin.
        if (rec.MarginBottomEM != 0) {
            if (ptidx > 1) {
                // The stored index is one-based. For "ab" in a block with a bottom margin, "a"
                // records 1; when "b" arrives, entry 0 gets a copy without the margin and 2 is
                // recorded. A copy is needed because "a" and "b" may share one style object.
                const int last = LStack.GetLastMarginBottomIdx();
                if (last > 0)
                    sa[size_t(last - 1)] = CreateStyleZeroBottomMarginCopy(sa[size_t(last - 1)]);
            }
            LStack.SetLastMarginBottomIdx(ptidx);
        }
        Store(ch, s);
        // Only the first character of a block carries the top margin.
        if (rec.MarginTopQEM != 0) {
            // The stack and the local record must both forget the margin, since the record is
            // refilled from the stack at the next update.
            LStack.TopMarginWasUsed();
            rec.MarginTopQEM = 0;
            StyleObj = nullptr;
        }
        if (InsertingAccelerator) {
            StyleObj = nullptr;
            InsertingAccelerator = false;
        }
        ++ptidx;
    };
    // The separator at a block edge belongs to neither block: it carries no margin and leaves the
    // pending ones to the block's own characters.
    auto BreakIfNeeded = [&] {
        // Adds nothing at the start of the text or after an existing separator, so "</p><p>" gives
        // one line break, not two. Callers run this before they change the stack, which gives the
        // separator the style of the text before it. Store is used instead of AddChar to leave
        // margins and a pending accelerator untouched.
        if (ptidx > 1 && pt[ptidx - 2] != QChar(cLineSep)) {
            EnsureStyle();
            Store(QChar(cLineSep), CreateStyleMarginCopy(StyleObj, 0, 0));
            ++ptidx;
            WasSpace = true;
        }
    };
    // Callers must drop StyleObj when this returns true.
    auto MakeStyleUpdate = [&] {
        bool changed = false;
        LStack.UpdateStyle(changed, FAnchorColor, rec);
        return changed;
    };
    // Item numbers are held negated, so item 1 is -1 and the next is -2. The limit stops at the
    // lowest value that can still be negated. The stack and the local copy advance together.
    auto NextItemNumber = [&] {
        LStack.GoToNextItemNumber();
        if (rec.ListCharNum > -std::numeric_limits<int>::max())
            --rec.ListCharNum;
    };
    auto AddItemNumber = [&] {
        const QString s = QString::number(-rec.ListCharNum) + QLatin1Char('.');
        // The style is built anew for each character because AddChar may use up the top margin on
        // the first one. A value of -12 is written as "12.".
        for (QChar ch : s)
            AddChar(ch, CreatePomStyle(1.0));
        NextItemNumber();
    };
    auto AddListMarker = [&] {
        // A negative value is a negated item number; otherwise the value is the character code of
        // the bullet.
        const bool ordered = rec.ListCharNum < 0;
        if (LParams.IndexOfName(QStringLiteral("type")) >= 0) {
            char16_t glyph = 0;
            double rel = 1.0;
            if (GetCharAndRelativeSizeForUL(LParams.Values(QStringLiteral("type")), glyph, rel)) {
                AddChar(QChar(glyph), CreatePomStyle(rel));
                // The item still counts although a bullet replaces its number, so a following item
                // without a type shows the right number.
                if (ordered)
                    NextItemNumber();
            } else if (ordered) {
                AddItemNumber(); // an unknown bullet name in an ordered list keeps the numbers
            } else {
                AddChar(QChar(char16_t(rec.ListCharNum)), CreatePomStyle(rec.ListCharNumRelFontSize));
            }
        } else if (ordered) {
            AddItemNumber();
        } else {
            AddChar(QChar(char16_t(rec.ListCharNum)), CreatePomStyle(rec.ListCharNumRelFontSize));
        }
    };
    auto AddImage = [&](bool Ico) {
        // Without a source, a space takes the place of the image.
        if (LParams.IndexOfName(QStringLiteral("src")) < 0) {
            EnsureStyle();
            AddChar(QLatin1Char(' '), StyleObj);
            return;
        }
        const QString v = LParams.Values(QStringLiteral("src"));
        const QString l4 = v.left(4).toLower();
        const QString l5 = v.left(5).toLower();
        if (l4 == QLatin1String("idx:")) {
            ImgMode = imImageList;
            // "idx:3" selects image 3, and text that is not a number selects image 0.
            ImgIdx = StrToIntDef(v.mid(4), 0);
        } else if (l5 == QLatin1String("ssys:")) {
            ImgMode = imSysImageListSmall;
            ImgName = v.mid(5);
        } else if (l5 == QLatin1String("lsys:")) {
            ImgMode = imSysImageListLarge;
            ImgName = v.mid(5);
        } else {
            // A source with no known prefix falls back to image 0 of the image list.
            ImgMode = imImageList;
            ImgIdx = 0;
        }
        ImgICOMode = Ico;
        TStyleObj *s = CreateStyle(false, 1.0);
        // The image values are cleared once the style exists, or the text that follows would be
        // styled as an image too.
        ImgMode = imNone;
        ImgICOMode = false;
        ImgIdx = 0;
        ImgName.clear();
        AddChar(QChar(cObjRepl), s);
        // White space right after an image is kept.
        WasSpace = false;
    };
    auto EndOfTag = [&](int End) {
        // End is exclusive. It can lie before nameStart, as in "</!x>", where the slash moved
        // nameStart on but not vidxStop; the comparison turns that into an empty name, and the tag
        // is ignored.
        const QString name = End > nameStart ? UpperCase(src.mid(nameStart, End - nameStart)) : QString();
        if (name.isEmpty())
            return;
        if (!EndTag) {
            if (name == QLatin1String("BR")) {
                EnsureStyle();
                AddChar(QChar(cLineSep), StyleObj);
                WasSpace = true;
            } else if (name == QLatin1String("LI")) {
                BreakIfNeeded();
                AddListMarker();
            } else if (name == QLatin1String("IMG") || name == QLatin1String("ICO")) {
                AddImage(name == QLatin1String("ICO"));
            } else {
                if (IsBlockTag(name))
                    BreakIfNeeded();
                // TestStartOfTag can ask for a style to exist before the tag takes effect, because
                // MakeStartOfTag receives the metrics of the current style, or null when there is
                // none.
                bool StyleNeeded = false;
                LStack.TestStartOfTag(name, StyleNeeded, WasSpace);
                if (StyleNeeded)
                    EnsureStyle();
                LStack.MakeStartOfTag(LParams, name, StyleObj ? &StyleObj->FTM : nullptr);
                if (MakeStyleUpdate())
                    StyleObj = nullptr;
            }
        } else {
            if (name == QLatin1String("LI") || IsBlockTag(name))
                BreakIfNeeded();
            // The indent lives outside rec, so UpdateStyle need not report a change when a list
            // closes. Comparing levels resets the indent and forces a new style for the text after
            // the list.
            const int oldLevel = rec.ListLevel;
            LStack.MakeEndOfTag(name);
            bool changed = MakeStyleUpdate();
            if (rec.ListLevel != oldLevel) {
                ListOdsazeniSize = ListIndent(rec.ListLevel);
                changed = true;
            }
            if (changed)
                StyleObj = nullptr;
        }
    };
    // Storing "name=" lets IndexOfName find a parameter that has no value. Names are put in lower
    // case to match the lookups, while values keep their case.
    auto AddParamNoValue = [&] { LParams.Add(LowerCase(ParamStr) + QLatin1Char('=')); };
    auto AddParam = [&] { LParams.Add(LowerCase(ParamStr) + QLatin1Char('=') + ParamVal); };
    auto AddTextChar = [&](QChar ch) {
        EnsureStyle();
        AddChar(ch, StyleObj);
    };

    // First style: the characters before any tag.
    StyleObj = CreateStyle(false, 1.0);

    for (int v = 0; v < n; ++v) {
        const QChar c = src[v];
        // Takes the first source position at or after the limit where the decoder is in text. For
        // "<b>ab</b>" a limit of 1 lies inside the tag and becomes 3, the position of "a"; a limit
        // of 6 finds no more text and becomes the full length 9 at the end. Decoding goes on past
        // the cut, so the plain text is not shortened here.
        if (Stav == ssText && cutLimit > 0 && !cutFound && v + 1 > cutLimit) {
            FCorrectPlainTextLength = v;
            cutFound = true;
        }
        switch (Stav) {
        case ssText:
            if (IsTextSpace(c)) {
                // A run of white space gives one space, and none at all after a line break.
                if (!WasSpace) {
                    WasSpace = true;
                    AddTextChar(QLatin1Char(' '));
                }
            } else if (c == QLatin1Char('&')) {
                SpecChar.clear();
                Stav = ssSpecialCharStart;
            } else if (c == QLatin1Char('<')) {
                EndTag = false;
                nameStart = v + 1;
                // Makes the name empty until white space ends it, so "<!DOCTYPE html>" reaches
                // EndOfTag without a name and does nothing.
                vidxStop = nameStart;
                LParams.Clear();
                Stav = ssTagNameStart;
            } else {
                WasSpace = false;
                AddTextChar(c);
            }
            break;

        case ssTagNameStart:
        case ssTagName:
            if (Stav == ssTagNameStart && c == QLatin1Char('/')) {
                EndTag = true;
                // The state stays at the name's start, so the name begins after the slash.
                nameStart = v + 1;
            } else if (c == QLatin1Char('>')) {
                Stav = ssText;
                EndOfTag(v);
            } else if (IsTagSpace(c)) {
                // Remembers the end of the name, because the later ">" comes after the parameters.
                vidxStop = v;
                Stav = ssTagParams;
            } else if (c == QLatin1Char('!')) {
                Stav = ssStartOfRemarkExclamationMark;
            } else {
                Stav = ssTagName;
            }
            break;

        case ssTagParams:
            if (IsTagSpace(c)) {
            } else if (c == QLatin1Char('>')) {
                Stav = ssText;
                EndOfTag(vidxStop);
            } else {
                // Any other character starts a name, so the slash of "<br />" becomes a parameter
                // and the tag still counts as BR.
                ParamStr = c;
                Stav = ssTagParamName;
            }
            break;

        case ssTagParamName:
            if (IsTagSpace(c)) {
                Stav = ssTagParamNameIsEnding;
            } else if (c == QLatin1Char('=')) {
                Stav = ssTagParamValueStart;
            } else if (c == QLatin1Char('>')) {
                AddParamNoValue();
                Stav = ssText;
                EndOfTag(vidxStop);
            } else {
                ParamStr += c;
            }
            break;

        case ssTagParamNameIsEnding:
            // White space around "=" is allowed, so the name is not stored until the next visible
            // character shows whether a value follows.
            if (IsTagSpace(c)) {
            } else if (c == QLatin1Char('=')) {
                Stav = ssTagParamValueStart;
            } else if (c == QLatin1Char('>')) {
                AddParamNoValue();
                Stav = ssText;
                EndOfTag(vidxStop);
            } else {
                // Two names in a row mean the first had no value: "a b=1" gives "a=" and "b=1".
                AddParamNoValue();
                ParamStr = c;
                Stav = ssTagParamName;
            }
            break;

        case ssTagParamValueStart:
            if (c == QLatin1Char('"')) {
                ParamVal.clear();
                Stav = ssTagParamValueStringUvozovky;
            } else if (c == QLatin1Char('\'')) {
                ParamVal.clear();
                Stav = ssTagParamValueStringApostrofy;
            } else if (IsTagSpace(c)) {
            } else if (c == QLatin1Char('&')) {
                ParamVal.clear();
                SpecChar.clear();
                Stav = ssTagParamValueClearSpecialCharStart;
            } else if (c == QLatin1Char('>')) {
                AddParamNoValue();
                Stav = ssText;
                EndOfTag(vidxStop);
            } else {
                ParamVal = c;
                Stav = ssTagParamValueClear;
            }
            break;

        case ssTagParamValueClear:
            if (IsTagSpace(c)) {
                AddParam();
                Stav = ssTagParams;
            } else if (c == QLatin1Char('>')) {
                AddParam();
                Stav = ssText;
                EndOfTag(vidxStop);
            } else if (c == QLatin1Char('&')) {
                SpecChar.clear();
                Stav = ssTagParamValueClearSpecialCharStart;
            } else {
                ParamVal += c;
            }
            break;

        case ssTagParamValueStringUvozovky:
        case ssTagParamValueStringApostrofy: {
            const QChar quote = Stav == ssTagParamValueStringUvozovky ? QLatin1Char('"') : QLatin1Char('\'');
            // Only the matching quote ends the value, so ">" , white space and the other kind of
            // quote are ordinary characters inside it.
            if (c == quote) {
                AddParam();
                Stav = ssTagParams;
            } else if (c == QLatin1Char('&')) {
                SpecChar.clear();
                Stav = Stav == ssTagParamValueStringUvozovky ? ssTagParamValueStringUvozovkySpecialCharStart
                                                             : ssTagParamValueStringApostrofySpecialCharStart;
            } else {
                ParamVal += c;
            }
            break;
        }

        case ssSpecialCharStart:
        case ssSpecialChar:
            // A doubled "&" marks the next character as an accelerator. When accelerators are not
            // shown, the pair simply vanishes.
            if (Stav == ssSpecialCharStart && c == QLatin1Char('&')) {
                if (FShowAccelChar) {
                    InsertingAccelerator = true;
                    // The cached style lacks the accelerator flag, so it has to be rebuilt for the
                    // marked character.
                    StyleObj = nullptr;
                }
                Stav = ssText;
            } else if (c == QLatin1Char(';')) {
                const int code = HxEntityCode(SpecChar);
                // An entity that is not known becomes a space.
                const QChar ch = code >= 0 ? QChar(char16_t(code)) : QLatin1Char(' ');
                // A space from an entity is written even after another space, but white space
                // following it is dropped. A no-break space is a different character, so white
                // space after it is kept.
                WasSpace = ch == QLatin1Char(' ');
                AddTextChar(ch);
                Stav = ssText;
            } else if (IsEntityNameChar(c)) {
                SpecChar += c;
                Stav = ssSpecialChar;
            } else {
                Stav = ssText; // the "&", the name and this character vanish
            }
            break;

        case ssTagParamValueClearSpecialCharStart:
        case ssTagParamValueClearSpecialChar:
        case ssTagParamValueStringUvozovkySpecialCharStart:
        case ssTagParamValueStringUvozovkySpecialChar:
        case ssTagParamValueStringApostrofySpecialCharStart:
        case ssTagParamValueStringApostrofySpecialChar: {
            const bool atStart = Stav == ssTagParamValueClearSpecialCharStart ||
                                 Stav == ssTagParamValueStringUvozovkySpecialCharStart ||
                                 Stav == ssTagParamValueStringApostrofySpecialCharStart;
            // The three kinds of value share this code: back is the state that goes on with the
            // value, and named is the state for the rest of the entity name.
            const TStav back = (Stav == ssTagParamValueClearSpecialCharStart || Stav == ssTagParamValueClearSpecialChar)
                                   ? ssTagParamValueClear
                               : (Stav == ssTagParamValueStringUvozovkySpecialCharStart ||
                                  Stav == ssTagParamValueStringUvozovkySpecialChar)
                                   ? ssTagParamValueStringUvozovky
                                   : ssTagParamValueStringApostrofy;
            const TStav named = back == ssTagParamValueClear           ? ssTagParamValueClearSpecialChar
                                : back == ssTagParamValueStringUvozovky ? ssTagParamValueStringUvozovkySpecialChar
                                                                        : ssTagParamValueStringApostrofySpecialChar;
            if (atStart && c == QLatin1Char('&')) {
                if (FShowAccelChar) {
                    InsertingAccelerator = true;
                    StyleObj = nullptr;
                }
                Stav = back;
            } else if (c == QLatin1Char(';')) {
                const int code = HxEntityCode(SpecChar);
                ParamVal += code >= 0 ? QChar(char16_t(code)) : QLatin1Char(' ');
                Stav = back;
            } else if (IsEntityNameChar(c)) {
                SpecChar += c;
                Stav = named;
            } else {
                // Not an entity: the "&" stays and the name and this character are read again.
                ParamVal += QLatin1Char('&');
                // Steps back so that the loop's own increment lands on the first character after
                // the "&". In "a&b c" the space at index 3 ends the name "b", v becomes 1 and
                // reading resumes at 2. Reading again lets a closing quote or ">" still end the
                // value. The count is right only if SpecChar was cleared at the "&".
                v -= int(SpecChar.size()) + 1;
                Stav = back;
            }
            break;
        }

        case ssStartOfRemarkExclamationMark:
            // A declaration that is not a comment is read as parameters of a nameless tag and
            // dropped at its ">".
            Stav = c == QLatin1Char('-') ? ssStartOfRemarkMinus1 : ssTagParams;
            break;
        case ssStartOfRemarkMinus1:
            Stav = c == QLatin1Char('-') ? ssStartOfRemarkMinus2 : ssWaitForEndOfTag;
            break;
        case ssStartOfRemarkMinus2:
            if (c == QLatin1Char('-'))
                Stav = ssEndOfRemarkMinus2;
            break;
        case ssEndOfRemarkMinus2:
            // A single dash inside a comment does not end it; the state falls back until two
            // dashes come in a row.
            Stav = c == QLatin1Char('-') ? ssEndOfRemarkMinus1 : ssStartOfRemarkMinus2;
            break;
        case ssEndOfRemarkMinus1:
            // Further dashes keep this state, so "--->" also closes the comment, while any other
            // character after the two dashes returns to its body.
            if (c == QLatin1Char('>'))
                Stav = ssText;
            else if (c != QLatin1Char('-'))
                Stav = ssStartOfRemarkMinus2;
            break;
        case ssWaitForEndOfTag:
            // A malformed "<!-x" declaration ends at its ">" instead of hiding the rest of the text.
            if (c == QLatin1Char('>'))
                Stav = ssText;
            break;
        }
    }

    // Both arrays are cut to the characters written, which keeps one style entry for each
    // character. A tag or entity still open at the end of the source adds nothing.
    pt.truncate(ptidx - 1);
    sa.resize(size_t(ptidx - 1));
    FPlainText = pt;
    FStyleArray = std::move(sa);
    LStack.ClearAddedStyles();
    if (cutLimit != 0 && !cutFound)
        FCorrectPlainTextLength = n;
}
