#pragma once
// Free routines that the grid family shares (the tab strip's buttons use DrawWinButton too):
// plain and rich text in a cell rectangle, the cell button of button editors, small drawing
// primitives, integer clamping and rectangle hits, and the checks and normalisations of the
// numbers, dates and times that filters and editors apply to what the user types. Dates and
// times are Czech-style: day.month.year and hour:minute[:second]. Nothing here keeps state but
// the cache of laid-out cell texts (UtilsText.cpp), which gives the same pixels as without it.
#include "package/visual/ZpUDef.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

#include <QString>

class TObject;
class TZpImageList;

// ---------------------------------------------------------------------------------------------
// Text into a cell

// Text drawn with the platform's text drawing into a copy of ARect: horizontal left, right,
// centre; vertical "left" is top, "right" bottom (single line), centre (single line); flg is
// or-ed in as it is.
void WriteText(TCanvas *ACanvas, const TRect &ARect, const QString &Text, TAlignment VAlignment,
    TAlignment HAlignment, int flg, bool ARightToLeft);

// Lays s out as plain text in r (wrapped when Wrap) and, with drw, paints it in font_color (black
// for $1FFFFFFF) in the canvas font; r grows to hold the laid-out text, it never shrinks. opt and
// AlwaysClip have no effect. The canvas's text alignment is left afterwards.
void _drwtxt(TObject *aParentComponent, TCanvas *c, TColor font_color, TRect &r, const QString &s, TAlignFlags HAlign,
    bool drw, bool opt, bool AlwaysClip, bool Wrap, TZpImageList *ImageList);
// The same for rich text, always wrapped. Note the order: opt before drw.
void _drwhtml(TObject *aParentComponent, TCanvas *c, TColor font_color, TRect &r, const QString &s,
    TAlignFlags HAlign, bool opt, bool drw, TZpImageList *ImageList);

// How many pixel rows the accents of capitals ("Č", "Í") in c's font draw above the line's top
// (the font's ascent): a text laid out at a cell's top needs that room above it to show them
// whole. LineHeight: the height of a line of c's font (its metrics' height).
int CellAccentRoom(TCanvas *c, int &LineHeight);

// The cache of laid-out cell texts: off makes every call lay its text out anew (tests compare
// both ways), and turns off the lines DrawText keeps shaped (titles, status bar) too, so that a
// paint with it off keeps nothing; Clear empties it. Counts of calls served from it and calls
// that laid out.
namespace CellTextCache {
void SetEnabled(bool Value);
bool Enabled();
void Clear();
int Hits();
int Misses();
// Repaints served by putting back what a kept text drew over the same plain fill before.
int PixelsPut();
// The caller has just filled R (c's coordinates) with one solid colour and drawn nothing over it
// but within the MarkCount (at most 2) rectangles Marks: the next _drwtxt or _drwhtml on c, when
// its rectangle lies inside R, relies on that and reads only the marks' pixels before it puts a
// kept text's pixels back. That next call forgets it, whatever it draws; so set it only right
// before the call.
void SetPlainFill(TCanvas *c, const TRect &R, const TRect *Marks = nullptr, int MarkCount = 0);
// A cell's solid fill of R in a plain colour (no system colour, no brush bitmap) on c, left to the
// next _drwtxt: where that text is put back from its kept pixels, the fill and the text are written
// in one pass; otherwise that call makes the fill first. Whoever sets it draws nothing else on c
// before that call, or makes the fill first with FlushFill; FlushFill after the call does nothing.
void SetPendingFill(TCanvas *c, const TRect &R, TColor Color);
void FlushFill();
// Pending fills written together with their texts.
int FillsComposed();
// The next _drwtxt or _drwhtml lays its text out Room rows below its rectangle's top; the
// rectangle stays what the text may draw in (the accents above the first line use those rows).
// That next call forgets it.
void SetTopRoom(int Room);
// Laid-out texts kept beyond this many go, least recently used first.
constexpr int cCapacity = 4096;
// Text as it fits Width pixels in c's font: whole, or cut with "..." appended (the longest start
// that fits with it; empty when none does). Kept between paints by text, width and font while the
// cache is on; beyond cFittedCapacity kept texts all go.
QString FittedText(TCanvas *c, const QString &Text, int Width);
int FittedHits();
int FittedMisses();
constexpr int cFittedCapacity = 1024;
// DrawText(c, Text, -1, R, Format) with the same pixels and answer. A single line on a clear
// background over the canvas's own image, drawn over the same fill (one colour, or one colour a
// row) as before, has what it drew then put back; kept while the cache is on.
int DrawLine(TCanvas *c, const QString &Text, TRect &R, unsigned Format);
// Draws served by putting a line's pixels back.
int LinesPut();
// Kept pixels are put back a pixel at a time, not in the processor's wide masked stores (where it
// has them): the two ways give the same pixels, which is how they are compared.
void SetPlainPutBack(bool Value);
// Changes whenever what the fonts resolve to may have changed (a text drawn before may look
// different now).
unsigned FontsGeneration();
// While bypassed, the kept texts, lines and fitted texts are neither read nor changed (and stay
// kept); drawing then lays every text out afresh.
void SetBypassed(bool Value);
// The counters above, for a paint that is not to count.
struct TCounters
{
    int Hits = 0, Misses = 0, PixelsPut = 0, FillsComposed = 0, FittedHits = 0, FittedMisses = 0, LinesPut = 0;
};
TCounters Counters();
void SetCounters(const TCounters &C);
} // namespace CellTextCache

// ---------------------------------------------------------------------------------------------
// Cell buttons

// The button at the right of a cell (13 × at most 13 pixels at 96 DPI, Sender's DPI), with a
// pixel to spare at the right when WithSpace.
TRect GetButtonRect(TObject *Sender, const TRect &CellRect, bool WithSpace);
// The cell button's picture (image 359 of Sender's 16-pixel core list) at the rectangle's top left.
void DrawButtonRect(TObject *Sender, const TRect &BtnRect, TCanvas *Canvas);

// ---------------------------------------------------------------------------------------------
// Drawing primitives

// A classic three-dimensional button frame of four one-pixel polylines inside ARect: light
// upper-left and dark lower-right edges when raised, the reverse when sunken, grey edges when
// flat. It fills nothing.
void DrawWinButton(TCanvas *ACanvas, const TRect &ARect, bool Sunken, bool Flat);

namespace GridUtils {
// A one-pixel dotted line in the pen colour from the pen position to (X, Y) when it is vertical or
// horizontal (false, nothing drawn, otherwise); its dots follow the canvas's window origin so that
// the dots of neighbouring lines meet. The pen moves to (X, Y).
bool DottedLineTo(TCanvas *Canvas, int X, int Y);
} // namespace GridUtils

// A dotted frame on the edges of Rect (right and bottom edges inside it).
void DrawDotFrame(TCanvas *Canvas, const TRect &Rect);
// A vertical gradient, one line per row from ARect.Top to ARect.Bottom inclusive, from rgb1 to
// rgb2 ($RRGGBB; platform colours when bgr); nothing when the bottom is above the top.
void DrawGradient(TCanvas *ACanvas, const TRect &ARect, int rgb1, int rgb2, bool bgr);
// Each colour byte times proc / 100 (proc a percentage); a system colour is resolved first.
TColor DarkerColor(TColor c, int proc);
// val raised to min, then lowered to max (-1: no bound; max wins when min > max).
int IntAlign(int val, int min, int max);
// All edges inclusive.
bool is_inRect(int x, int y, const TRect &r);

// ---------------------------------------------------------------------------------------------
// Numbers

// Digits only, not empty; with allownegative one leading "-" before at least one digit.
bool is_num(const QString &s, bool allownegative);
// Digits with an optional leading "+" (and "-" with signum), a fraction after the locale's
// decimal separator (with realnum) and an exponent ("E"/"e", a sign or digits; a negative one
// only with realnum).
bool is_real(const QString &s, bool signum, bool realnum);
// Characters after the first locale separator or "."; 0 when there is none.
int float_fractdigits(const QString &s);
// 1 divided by 10 once for each fraction digit of s.
double float_resolution(const QString &s);
// Fixed point with fractdigits decimals and the locale's separator.
QString float_str(double value, int fractdigits);

// ---------------------------------------------------------------------------------------------
// Dates and times (texts are trimmed first)

// d.m.y of an existing date, the year 0 to 99 (2000 added) or 1900 to 2100.
bool is_validDate(const QString &s);
// DDMMYYYY: "00000000" without "."; the month dropped ("000000") without a second "."; a year
// of 0 to 99 gets 2000 added. A part that is not an integer raises EConvertError; a run of
// digits too long for an integer gives "00000000".
QString str_NormalizeDate(const QString &s);
// h:m or h:m:s, hour 0 to 23, minute and second 0 to 59.
bool is_validTime(const QString &s);
// HHMMSS ("00" seconds when not given); "0000" without ":". Conversion as str_NormalizeDate;
// a run of digits too long for an integer gives "000000".
QString str_NormalizeTime(const QString &s);
// A valid date, a blank, a valid time.
bool is_validDateTime(const QString &s);
// The normalised date and time; empty without a blank.
QString str_NormalizeDateTime(const QString &s);
