/*
 * Holds the base of the rich-text object: entity lookup, style objects, the settings that make a
 * text unprepared, and the decoder for plain text. A decoder turns the source value into a display
 * string plus a parallel array with a style pointer for each character, and the break search then
 * works on that string. FStyleList owns the styles, while characters and laid-out blocks only
 * point at them, so pointers have to go before the styles do. Setters just mark the object
 * unprepared, and the work waits until a result is asked for. A global counter of margin
 * replacements feeds the diagnostics text.
 */
#include "package/richtext/HxHTMLText.h"

#include "package/richtext/HxHTMLTextLayout.h"
#include "package/richtext/HxHTMLTextMeasure.h"
#include "package/visual/ZpCore.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// Entities

namespace {

// Each code fits one UTF-16 unit, so an entity decodes to a single character. Lookups don't rely
// on the order written here, because EntityList sorts a copy; a new name can go anywhere, but must
// not be listed twice.
const THxEntity cEntities[] = {
{u"AElig", 0x00C6}, {u"Aacute", 0x00C1}, {u"Acirc", 0x00C2}, {u"Agrave", 0x00C0}, {u"Alpha", 0x0391},
{u"Aring", 0x00C5}, {u"Atilde", 0x00C3}, {u"Auml", 0x00C4}, {u"Beta", 0x0392}, {u"Ccedil", 0x00C7},
{u"Chi", 0x03A7}, {u"Dagger", 0x2021}, {u"Delta", 0x0394}, {u"ETH", 0x00D0}, {u"Eacute", 0x00C9},
{u"Ecirc", 0x00CA}, {u"Egrave", 0x00C8}, {u"Epsilon", 0x0395}, {u"Eta", 0x0397}, {u"Euml", 0x00CB},
{u"Gamma", 0x0393}, {u"Iacute", 0x00CD}, {u"Icirc", 0x00CE}, {u"Igrave", 0x00CC}, {u"Iota", 0x0399},
{u"Iuml", 0x00CF}, {u"Kappa", 0x039A}, {u"Lambda", 0x039B}, {u"Mu", 0x039C}, {u"Ntilde", 0x00D1},
{u"Nu", 0x039D}, {u"OElig", 0x0152}, {u"Oacute", 0x00D3}, {u"Ocirc", 0x00D4}, {u"Ograve", 0x00D2},
{u"Omega", 0x03A9}, {u"Omicron", 0x039F}, {u"Oslash", 0x00D8}, {u"Otilde", 0x00D5}, {u"Ouml", 0x00D6},
{u"Phi", 0x03A6}, {u"Pi", 0x03A0}, {u"Prime", 0x2033}, {u"Psi", 0x03A8}, {u"Rho", 0x03A1},
{u"Scaron", 0x0160}, {u"Sigma", 0x03A3}, {u"THORN", 0x00DE}, {u"Tau", 0x03A4}, {u"Theta", 0x0398},
{u"Uacute", 0x00DA}, {u"Ucirc", 0x00DB}, {u"Ugrave", 0x00D9}, {u"Upsilon", 0x03A5}, {u"Uuml", 0x00DC},
{u"Xi", 0x039E}, {u"Yacute", 0x00DD}, {u"Yuml", 0x0178}, {u"Zeta", 0x0396}, {u"aacute", 0x00E1},
{u"acirc", 0x00E2}, {u"acute", 0x00B4}, {u"aelig", 0x00E6}, {u"agrave", 0x00E0}, {u"alefsym", 0x2135},
{u"alpha", 0x03B1}, {u"amp", 0x0026}, {u"and", 0x2227}, {u"ang", 0x2220}, {u"apos", 0x0027},
{u"aring", 0x00E5}, {u"asymp", 0x2248}, {u"atilde", 0x00E3}, {u"auml", 0x00E4}, {u"bdquo", 0x201E},
{u"beta", 0x03B2}, {u"brvbar", 0x00A6}, {u"bull", 0x2022}, {u"cap", 0x2229}, {u"ccedil", 0x00E7},
{u"cedil", 0x00B8}, {u"cent", 0x00A2}, {u"chi", 0x03C7}, {u"circ", 0x02C6}, {u"clubs", 0x2663},
{u"cong", 0x2245}, {u"copy", 0x00A9}, {u"crarr", 0x21B5}, {u"cup", 0x222A}, {u"curren", 0x00A4},
{u"dArr", 0x21D3}, {u"dagger", 0x2020}, {u"darr", 0x2193}, {u"deg", 0x00B0}, {u"delta", 0x03B4},
{u"diams", 0x2666}, {u"divide", 0x00F7}, {u"eacute", 0x00E9}, {u"ecirc", 0x00EA}, {u"egrave", 0x00E8},
{u"empty", 0x2205}, {u"emsp", 0x2003}, {u"ensp", 0x2002}, {u"epsilon", 0x03B5}, {u"equiv", 0x2261},
{u"eta", 0x03B7}, {u"eth", 0x00F0}, {u"euml", 0x00EB}, {u"euro", 0x20AC}, {u"exist", 0x2203},
{u"fnof", 0x0192}, {u"forall", 0x2200}, {u"frac12", 0x00BD}, {u"frac14", 0x00BC}, {u"frac34", 0x00BE},
{u"frasl", 0x2044}, {u"gamma", 0x03B3}, {u"ge", 0x2265}, {u"gt", 0x003E}, {u"hArr", 0x21D4},
{u"harr", 0x2194}, {u"hearts", 0x2665}, {u"hellip", 0x2026}, {u"iacute", 0x00ED}, {u"icirc", 0x00EE},
{u"iexcl", 0x00A1}, {u"igrave", 0x00EC}, {u"image", 0x2111}, {u"infin", 0x221E}, {u"int", 0x222B},
{u"iota", 0x03B9}, {u"iquest", 0x00BF}, {u"isin", 0x2208}, {u"iuml", 0x00EF}, {u"kappa", 0x03BA},
{u"lArr", 0x21D0}, {u"lambda", 0x03BB}, {u"lang", 0x2329}, {u"laquo", 0x00AB}, {u"larr", 0x2190},
{u"lceil", 0x2308}, {u"ldquo", 0x201C}, {u"le", 0x2264}, {u"lfloor", 0x230A}, {u"lowast", 0x2217},
{u"loz", 0x25CA}, {u"lrm", 0x200E}, {u"lsaquo", 0x2039}, {u"lsquo", 0x2018}, {u"lt", 0x003C},
{u"macr", 0x00AF}, {u"mdash", 0x2014}, {u"micro", 0x00B5}, {u"middot", 0x00B7}, {u"minus", 0x2212},
{u"mu", 0x03BC}, {u"nabla", 0x2207}, {u"nbsp", 0x00A0}, {u"ndash", 0x2013}, {u"ne", 0x2260},
{u"ni", 0x220B}, {u"not", 0x00AC}, {u"notin", 0x2209}, {u"nsub", 0x2284}, {u"ntilde", 0x00F1},
{u"nu", 0x03BD}, {u"oacute", 0x00F3}, {u"ocirc", 0x00F4}, {u"oelig", 0x0153}, {u"ograve", 0x00F2},
{u"oline", 0x203E}, {u"omega", 0x03C9}, {u"omicron", 0x03BF}, {u"oplus", 0x2295}, {u"or", 0x2228},
{u"ordf", 0x00AA}, {u"ordm", 0x00BA}, {u"oslash", 0x00F8}, {u"otilde", 0x00F5}, {u"otimes", 0x2297},
{u"ouml", 0x00F6}, {u"para", 0x00B6}, {u"part", 0x2202}, {u"permil", 0x2030}, {u"perp", 0x22A5},
{u"phi", 0x03C6}, {u"pi", 0x03C0}, {u"piv", 0x03D6}, {u"plusmn", 0x00B1}, {u"pound", 0x00A3},
{u"prime", 0x2032}, {u"prod", 0x220F}, {u"prop", 0x221D}, {u"psi", 0x03C8}, {u"quot", 0x0022},
{u"rArr", 0x21D2}, {u"radic", 0x221A}, {u"rang", 0x232A}, {u"raquo", 0x00BB}, {u"rarr", 0x2192},
{u"rceil", 0x2309}, {u"rdquo", 0x201D}, {u"real", 0x211C}, {u"reg", 0x00AE}, {u"rfloor", 0x230B},
{u"rho", 0x03C1}, {u"rlm", 0x200F}, {u"rsaquo", 0x203A}, {u"rsquo", 0x2019}, {u"sbquo", 0x201A},
{u"scaron", 0x0161}, {u"sdot", 0x22C5}, {u"sect", 0x00A7}, {u"shy", 0x00AD}, {u"sigma", 0x03C3},
{u"sigmaf", 0x03C2}, {u"sim", 0x223C}, {u"spades", 0x2660}, {u"sub", 0x2282}, {u"sube", 0x2286},
{u"sum", 0x2211}, {u"sup", 0x2283}, {u"sup1", 0x00B9}, {u"sup2", 0x00B2}, {u"sup3", 0x00B3},
{u"supe", 0x2287}, {u"szlig", 0x00DF}, {u"tau", 0x03C4}, {u"there4", 0x2234}, {u"theta", 0x03B8},
{u"thetasym", 0x03D1}, {u"thinsp", 0x2009}, {u"thorn", 0x00FE}, {u"tilde", 0x02DC}, {u"times", 0x00D7},
{u"trade", 0x2122}, {u"uArr", 0x21D1}, {u"uacute", 0x00FA}, {u"uarr", 0x2191}, {u"ucirc", 0x00FB},
{u"ugrave", 0x00F9}, {u"uml", 0x00A8}, {u"upsih", 0x03D2}, {u"upsilon", 0x03C5}, {u"uuml", 0x00FC},
{u"weierp", 0x2118}, {u"xi", 0x03BE}, {u"yacute", 0x00FD}, {u"yen", 0x00A5}, {u"yuml", 0x00FF},
{u"zeta", 0x03B6}, {u"zwj", 0x200D}, {u"zwnj", 0x200C}
};

// The sign is that of a against b, by UTF-16 code unit. Case has to count, since names differ by
// it alone: "Dagger" is 0x2021 and "dagger" is 0x2020.
int CompareName(QStringView a, const char16_t *b)
{
    return a.compare(QStringView(b), Qt::CaseSensitive);
}

} // namespace

const std::vector<THxEntity> &EntityList()
{
    // Built and sorted on the first call, then shared by later ones; the language guarantees that
    // this happens once. The order used by the sort must be the one CompareName uses, or the
    // binary search in HxEntityCode would miss names.
    static const std::vector<THxEntity> list = [] {
        std::vector<THxEntity> v(std::begin(cEntities), std::end(cEntities));
        std::sort(v.begin(), v.end(),
                  [](const THxEntity &a, const THxEntity &b) { return QStringView(a.Name) < QStringView(b.Name); });
        return v;
    }();
    return list;
}

// Takes the bare name, without the ampersand or semicolon: "amp" gives 0x26, while "AMP" and an
// empty name give -1.
int HxEntityCode(QStringView Name)
{
    const std::vector<THxEntity> &list = EntityList();
    // lower_bound needs "entry before Name". CompareName gets the two the other way round, so a
    // positive result means just that.
    auto it = std::lower_bound(list.begin(), list.end(), Name,
                               [](const THxEntity &e, QStringView n) { return CompareName(n, e.Name) > 0; });
    // The search yields the first entry not before Name, which may be a different name or the end
    // of the list, so equality is still to be checked.
    if (it != list.end() && CompareName(Name, it->Name) == 0)
        return it->Code;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// TStyleObj

TStyleObj::TStyleObj(const QString &FontName, TFontStyles FontStyle, TColor FontColor, int FontHeight,
                     double RelFontSize, int Multiply, bool ListItemStart, int ListOdsazeniSize, int SubSupYOff,
                     uint8_t ImgListIndex, TImgMode ImgMode, bool ImgICOMode, int ImgIdx, const QString &ImgName,
                     bool Ripple, bool Accel, const QString &URL, double MarginTopQEM, double MarginBottomEM,
                     bool Strike)
    : FMultiply(Multiply), FImgIdx(ImgIdx), FImgListIndex(ImgListIndex), FImgMode(ImgMode), FImgICOMode(ImgICOMode),
      FImgName(ImgName), FRipple(Ripple), FAccel(Accel), FURL(URL), FStrike(Strike), FXListItemStart(ListItemStart),
      FXListOdsazeniSize(ListOdsazeniSize), FXRelFontSize(RelFontSize), FXMarginTopQEM(MarginTopQEM),
      FXMarginBottomEM(MarginBottomEM), FXFontName(FontName), FXFontStyle(FontStyle), FXFontColor(FontColor),
      FXFontHeight(FontHeight)
{
    // The font is measured once here, so characters that share the style cost no further
    // measuring. The FX fields keep the arguments untouched for later comparison, while the fields
    // set below hold values derived from them.
    const THxFontMeasure m = HxMeasureFont(FontName, FontStyle, FontColor, FontHeight);
    FTM = m.TM;
    // The indent goes to just one of two fields, depending on whether this style starts a list
    // item. With an indent of 20 and two spaces 6 wide, the start gets 20 and 0, the text of the
    // item 0 and 26. Outside a list the indent is 0, and both fields stay 0 without the two spaces
    // added.
    if (ListItemStart) {
        FListOdsazeniSize = ListOdsazeniSize;
        FListDataOdsazeniSize = 0;
    } else {
        FListOdsazeniSize = 0;
        FListDataOdsazeniSize = ListOdsazeniSize != 0 ? ListOdsazeniSize + m.TwoSpacesWidth : 0;
    }
    FEllipsisWidth = m.EllipsisWidth;
    // Half the height difference between the scaled and the base font, negative for a smaller one:
    // heights 10 and 16 give -3. At a scale of exactly 1.0 the offset stays 0 and the second
    // measurement is saved.
    if (RelFontSize != 1.0)
        FBaseLineFntOff = (HxScaledFontTmHeight(FontName, FontStyle, FontColor, FontHeight, RelFontSize) - FTM.tmHeight) / 2;
    FSubSupYOff = SubSupYOff;
    // Margins arrive as multiples of the font's em width and are kept in pixels, fractions
    // included: 0.5 with an em width of 13 gives 6.5.
    FMarginTop = MarginTopQEM * m.EmWidth;
    FMarginBottom = MarginBottomEM * m.EmWidth;
}

// ---------------------------------------------------------------------------------------------
// THTMLTextString

THTMLTextString::THTMLTextString(TObject *aParentComponent, bool CanCreateRGN, bool CanCombineRGN,
                                 TZpImageList *ImageList, TPoint Offset, TTextEllipsis TextEllipsis, bool WordWrap,
                                 TAlignFlags HAlign, const QString &InitialValue, bool Ripple, TColor RippleColor,
                                 TColor AnchorColor, bool ShowAccelChar)
    : ForcedRipple(Ripple), RippleColor(RippleColor), FParentComponent(aParentComponent), FCanCreateRGN(CanCreateRGN),
      FCanCombineRGN(CanCombineRGN), FImageList(ImageList), FValue(InitialValue), FTextEllipsis(TextEllipsis),
      FWordWrap(WordWrap), FAnchorColor(AnchorColor), FShowAccelChar(ShowAccelChar), FOffset(Offset), FHAlign(HAlign)
{
    // The initial font comes from the DPI information of the parent component, so the same text
    // can start at a different height on another form. Nothing is decoded yet; the object starts
    // unprepared.
    GetZpCore()->GetDPIInfo(aParentComponent)->GetCoreFontNameAndHeight(FInitFontName, FInitFontHeight);
}

// Defined here and not in the header, where THTDrawer is only declared: destroying the owned
// blocks needs the complete type.
THTMLTextString::~THTMLTextString() = default;

void THTMLTextString::ClearStyleList()
{
    // The kept layout goes first because its blocks belong to the styles about to be destroyed.
    // The characters' raw pointers are then cleared before FStyleList, which owns the objects.
    DropKeptLayout();
    FStyleArray.clear();
    FStyleLenIdxArr.clear();
    FStyleList.clear();
}

TStyleObj *THTMLTextString::InitStyle()
{
    // A prepared object is only read: its characters and blocks use the existing styles, so
    // replacing one would invalidate the layout.
    if (FPrepared)
        return FStyleList.empty() ? nullptr : FStyleList.front().get();
    if (!FStyleList.empty()) {
        // Neither characters nor the (stale) blocks may keep pointing at the object replaced.
        TStyleObj *old = FStyleList.back().get();
        // The affected characters get a null style, not the new one, so the text has to be decoded
        // again before their styles can be used.
        std::replace(FStyleArray.begin(), FStyleArray.end(), old, static_cast<TStyleObj *>(nullptr));
        // FMainRectList owns the blocks and the other lists only point at them, so it is emptied
        // after them. The kept drawing was derived from the visible blocks and becomes invalid
        // along with them.
        FFilteredRectList.clear();
        FKeptDrawing.Valid = false;
        FLeftRectList.clear();
        FRightRectList.clear();
        FTopRectList.clear();
        FBottomRectList.clear();
        FMainRectList.clear();
        DropKeptLayout();
        // Destroys the old style, so it must stay behind the clean-up above. Earlier entries of
        // the list are kept.
        FStyleList.pop_back();
    }
    // The neutral values: no relative scaling, multiplier 1, no list, no image, no link and no
    // margins.
    FStyleList.push_back(std::make_unique<TStyleObj>(FInitFontName, FInitFontStyle, FInitFontColor, FInitFontHeight,
                                                     1.0, 1, false, 0, 0, 1, imNone, false, 0, QString(), false,
                                                     false, QString(), 0.0, 0.0, false));
    return FStyleList.back().get();
}

void THTMLTextString::DetectBreaks()
{
    // Reads FPlainText as it stands, so decoding has to come first. The four arrays describe that
    // string and are out of date as soon as it changes.
    ZpDetectBreaks(FPlainText, FBreakClassArr, FBreakActionArr, FLineStartArray, FBreakLenIdxArr);
}

void THTMLTextString::SetValue(const QString &NewValue)
{
    // Assigning an equal value leaves a prepared object prepared, so controls may set their
    // caption again on each paint without a new decode. The other setters below follow the same
    // pattern.
    if (FValue != NewValue) {
        FValue = NewValue;
        Prepare(false);
    }
}

void THTMLTextString::SetShowAccelChar(bool NewValue)
{
    // The setting decides whether an ampersand is a mark or an ordinary character, so the display
    // string itself changes and a new layout alone would not do.
    if (FShowAccelChar != NewValue) {
        FShowAccelChar = NewValue;
        Prepare(false);
    }
}

void THTMLTextString::SetInitFontName(const QString &NewValue)
{
    if (FInitFontName != NewValue) {
        FInitFontName = NewValue;
        Prepare(false);
    }
}

void THTMLTextString::SetInitFontHeight(int NewValue)
{
    // Font settings are copied into the style objects while decoding, so existing styles don't
    // follow a change; the text has to be decoded anew.
    if (FInitFontHeight != NewValue) {
        FInitFontHeight = NewValue;
        Prepare(false);
    }
}

void THTMLTextString::SetInitFontStyle(TFontStyles NewValue)
{
    if (FInitFontStyle != NewValue) {
        FInitFontStyle = NewValue;
        Prepare(false);
    }
}

void THTMLTextString::SetInitFontColor(TColor NewValue)
{
    // A colour moves no text, yet it is part of a style's identity and stored in each style
    // object, so it too calls for a new decode.
    if (FInitFontColor != NewValue) {
        FInitFontColor = NewValue;
        Prepare(false);
    }
}

// Multiplier and ripple are not part of the identity: two styles that differ only in these count
// as the same here.
int THTMLTextString::GetIndexOfStyle(const QString &FontName, TFontStyles FontStyle, TColor FontColor, int FontHeight,
                                     bool ListItemStart, bool InsertingAccelerator, int ListOdsazeniSize,
                                     int SubSupYOffs, int ImgIdx, uint8_t ImgListIndex, TImgMode ImgMode,
                                     bool ImgICOMode, double RelFontSize, double MarginTopQEM, double MarginBottomEM,
                                     const QString &ImgName, const QString &URLStr, bool Strike) const
{
    // Going backwards finds the style of the preceding text after few steps, which matters as the
    // search is linear. An empty list starts at -1, skips the loop and reports -1.
    for (int i = int(FStyleList.size()) - 1; i >= 0; --i) {
        const TStyleObj &s = *FStyleList[size_t(i)];
        // Where the constructor converts an argument, the FX field is compared, as the derived one
        // would not match: an indent of 20 may be stored as 26, and margins as pixels. Numbers
        // come before strings so that most mismatches end cheaply.
        if (s.FXFontHeight == FontHeight && s.FXFontColor == FontColor && s.FXFontStyle == FontStyle &&
            s.FXListItemStart == ListItemStart && s.FAccel == InsertingAccelerator &&
            s.FXListOdsazeniSize == ListOdsazeniSize && s.FSubSupYOff == SubSupYOffs && s.FImgIdx == ImgIdx &&
            s.FImgListIndex == ImgListIndex && s.FImgMode == ImgMode && s.FImgICOMode == ImgICOMode &&
            s.FXRelFontSize == RelFontSize && s.FXMarginTopQEM == MarginTopQEM &&
            s.FXMarginBottomEM == MarginBottomEM && s.FStrike == Strike && s.FXFontName == FontName &&
            s.FImgName == ImgName && s.FURL == URLStr)
            return i;
    }
    return -1;
}

TStyleObj *THTMLTextString::FindOrCreateStyle(const QString &FontName, TFontStyles FontStyle, TColor FontColor,
                                              int FontHeight, bool ListItemStart, bool Accel, int ListOdsazeniSize,
                                              int SubSupYOffs, int ImgIdx, uint8_t ImgListIndex, TImgMode ImgMode,
                                              bool ImgICOMode, double RelFontSize, double MarginTopQEM,
                                              double MarginBottomEM, const QString &ImgName, const QString &URLStr,
                                              bool Strike, int Multiply, bool Ripple)
{
    const int i = GetIndexOfStyle(FontName, FontStyle, FontColor, FontHeight, ListItemStart, Accel, ListOdsazeniSize,
                                  SubSupYOffs, ImgIdx, ImgListIndex, ImgMode, ImgICOMode, RelFontSize, MarginTopQEM,
                                  MarginBottomEM, ImgName, URLStr, Strike);
    // Multiply and Ripple have no effect on a style that is found; they apply only to one made
    // below. The pointer stays valid while the list grows, because the list holds owning pointers
    // and not the objects themselves.
    if (i >= 0)
        return FStyleList[size_t(i)].get();
    FStyleList.push_back(std::make_unique<TStyleObj>(FontName, FontStyle, FontColor, FontHeight, RelFontSize, Multiply,
                                                     ListItemStart, ListOdsazeniSize, SubSupYOffs, ImgListIndex,
                                                     ImgMode, ImgICOMode, ImgIdx, ImgName, Ripple, Accel, URLStr,
                                                     MarginTopQEM, MarginBottomEM, Strike));
    return FStyleList.back().get();
}

TStyleObj *THTMLTextString::CreateStyleZeroBottomMarginCopy(const TStyleObj *Src)
{
    // Counts the requests, including those answered with an existing style.
    ++HxZeroBottomMarginReplaceCount();
    return CreateStyleMarginCopy(Src, Src->FXMarginTopQEM, 0);
}

TStyleObj *THTMLTextString::CreateStyleMarginCopy(const TStyleObj *s, double MarginTopQEM, double MarginBottomEM)
{
    // Passes on the identity values, not the derived ones, since the constructor converts them
    // again: a margin already in pixels would be multiplied by the em width a second time. If the
    // margins are unchanged, an existing style comes back, possibly the source itself.
    return FindOrCreateStyle(s->FXFontName, s->FXFontStyle, s->FXFontColor, s->FXFontHeight, s->FXListItemStart,
                             s->FAccel, s->FXListOdsazeniSize, s->FSubSupYOff, s->FImgIdx, s->FImgListIndex,
                             s->FImgMode, s->FImgICOMode, s->FXRelFontSize, MarginTopQEM, MarginBottomEM, s->FImgName,
                             s->FURL, s->FStrike, s->FMultiply, s->FRipple);
}

// ---------------------------------------------------------------------------------------------
// TTextString

TTextString::TTextString(TObject *aParentComponent, const QString &InitialValue, bool ShowAccelChar,
                         TColor AnchorColor)
    : THTMLTextString(aParentComponent, false, false, nullptr, TPoint{0, 0}, teNone, true, afLeft, InitialValue, false,
                      clRed, AnchorColor, ShowAccelChar)
{
}

// Turns the value into display characters in one pass. Styles and accelerators are appended to
// their lists, which are not emptied here, unlike the display string and the style array.
void TTextString::DecodeValue()
{
    // Creates the style without a search. The tab style differs from the normal one in its
    // multiplier alone, which GetIndexOfStyle ignores, so FindOrCreateStyle would hand back the
    // normal style for tabs.
    auto make = [this](bool Accel, int Multiply) {
        FStyleList.push_back(std::make_unique<TStyleObj>(FInitFontName, FInitFontStyle, FInitFontColor,
                                                         FInitFontHeight, 1.0, Multiply, false, 0, 0, 1, imNone,
                                                         false, 0, QString(), false, Accel, QString(), 0.0, 0.0,
                                                         false));
        return FStyleList.back().get();
    };
    // The accelerator and tab styles only when the text has one (most texts have neither).
    TStyleObj *normal = make(false, 1);
    TStyleObj *accelStyle = nullptr, *tabStyle = nullptr;
    // Made at the first mark and reused for later ones, so a text ends up with at most three
    // styles however many marks and tabs it has.
    const auto accel = [&] { return accelStyle ? accelStyle : (accelStyle = make(true, 1)); };
    const auto tab = [&] { return tabStyle ? tabStyle : (tabStyle = make(false, 8)); };

    const QString &src = FValue;
    const int n = int(src.size());
    FPlainText.clear();
    // An upper bound: a source character yields at most one display character, and line-break
    // pairs and ampersands yield fewer.
    FPlainText.reserve(n);
    FStyleArray.clear();
    FStyleArray.reserve(size_t(n));
    // The only place that appends to either container, which keeps them the same length: index i
    // in one belongs to index i in the other.
    auto add = [this](QChar c, TStyleObj *s) {
        FPlainText.append(c);
        FStyleArray.push_back(s);
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = src[i];
        // A break in any of the forms CR, LF, CR LF or LF CR becomes one line separator (U+2028).
        // Only the opposite character is taken as the second half, so two LF in a row remain two
        // breaks and an empty line survives.
        if (c == QLatin1Char('\r')) {
            add(QChar(0x2028), normal);
            if (i + 1 < n && src[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            add(QChar(0x2028), normal);
            if (i + 1 < n && src[i + 1] == QLatin1Char('\r'))
                ++i;
        } else if (c == QLatin1Char('\t')) {
            // A tab stays one display character, a space whose style has multiplier 8, and is not
            // expanded to eight spaces.
            add(QLatin1Char(' '), tab());
        } else if (c == QLatin1Char('&') && FShowAccelChar) {
            // An ampersand at the very end marks nothing and is dropped: "Save &" shows as "Save
            // ". With marks switched off, ampersands take the last branch and are shown as they
            // are.
            if (i + 1 >= n)
                break;
            // Consumes the marked character along with the ampersand. "A&&B" shows as "A&B", and
            // "&File" as "File" with its F in the accelerator style.
            const QChar nc = src[++i];
            if (nc == QLatin1Char('&')) {
                add(nc, normal);
            } else {
                add(nc, accel());
                // Stored in upper case, in text order and with repeats: "&Save &as" gives "SA".
                FAccelatorList += QString(nc).toUpper();
            }
        } else {
            add(c, normal);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Diagnostics

int &HxZeroBottomMarginReplaceCount()
{
    // One counter for the whole program, shared by all text objects. It is returned by reference
    // so that callers can both raise and reset it.
    static int count = 0;
    return count;
}

QString HxPerformanceInfoText(bool AutoShow)
{
    // Only the bottom-margin replacements are counted; the other stages report zeros.
    auto line = [](const char *Label, int Total, int Count, const QString &Extra = QString()) {
        // Writes total/count and the rounded average, as in "Decode: 0/0 = 0". The divisor is at
        // least 1, so a stage with no calls prints 0 and doesn't divide by zero.
        return QString::fromLatin1(Label) + QString::number(Total) + QLatin1Char('/') + QString::number(Count) +
               Extra + QStringLiteral(" = ") + QString::number(qRound(double(Total) / std::max(1, Count))) +
               QStringLiteral("\r\n");
    };
    QString s = QStringLiteral("PerformanceInfo:\r\n");
    // The automatic report leaves out the paint line; the other lines are the same in both.
    if (!AutoShow)
        s += line("Paint: ", 0, 0);
    s += line("Decode: ", 0, 0);
    s += line("xStyleStrIDx: ", 0, 0);
    s += line("TStyleObj.Create: ", 0, 0);
    s += line("TStyleStack.UpdateStyle: ", 0, 0);
    // The replacement count travels in this line as the extra text in parentheses, next to the
    // zeros of the stage itself.
    s += line("AddChar: ", 0, 0,
              QStringLiteral(" (") + QString::number(HxZeroBottomMarginReplaceCount()) + QStringLiteral(") "));
    return s + QLatin1Char('.');
}

void ShowPerformanceInfo(bool AutoShow)
{
    MessageDlg(HxPerformanceInfoText(AutoShow), mtInformation, TMsgDlgButtons{mbOK}, 0);
    // Reset only after the text was built and the dialog closed, so each automatic report starts
    // from zero, and replacements made while the dialog was open are dropped as well. A report
    // asked for by hand leaves the count running.
    if (AutoShow)
        HxZeroBottomMarginReplaceCount() = 0;
}
