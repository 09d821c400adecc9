#pragma once
// Markup fragments built from plain text, plain text <-> markup conversions, and the tag-pair
// operations the HTML editor's formatting buttons run on its source memo.
#include <QString>

#include <cstdint>
#include <initializer_list>

enum class THTMLTag : uint8_t { html_bold, html_underline, html_italica, html_br, html_red, html_blue, html_green };
using enum THTMLTag;

// Set of THTMLTag, one bit per ordinal.
class TSetHTMLTag
{
public:
    constexpr TSetHTMLTag() = default;
    constexpr TSetHTMLTag(std::initializer_list<THTMLTag> Tags)
    {
        for (THTMLTag t : Tags)
            FBits |= uint8_t(1u << unsigned(t));
    }
    constexpr bool Contains(THTMLTag t) const { return (FBits >> unsigned(t)) & 1u; }
    constexpr bool Empty() const { return FBits == 0; }

private:
    uint8_t FBits = 0;
};

// Builders. The wrapped text is escaped ("&", "<", ">"), so plain text never turns into markup;
// link targets are attribute-encoded. htm_format combines several wrappers over one escape.
QString htm_title(const QString &Text);
QString htm_b(const QString &Text);
QString htm_u(const QString &Text);
QString htm_i(const QString &Text);
QString html_strike(const QString &Text);
QString htm_br(const QString &Text);
QString htm_red(const QString &Text);
QString htm_blue(const QString &Text);
QString htm_green(const QString &Text);
QString htm_darkgreen(const QString &Text);
// Color: six hexadecimal digits without "#"; other characters are left out.
QString htm_color(const QString &Text, const QString &Color);
QString htm_a(const QString &Link, const QString &Text);
QString htm_ico(int IcoIndex);
QString htm_format(const QString &Text, TSetHTMLTag Format);

// Conversions.
QString Text2HTML(const QString &Text, bool EncodeURL);
QString HTML2Text(const QString &Text);
QString RemoveTags(const QString &sHTML);

// Case-insensitive search, 1-based, 0 when absent; an empty Sub is never found.
int IPos(const QString &Sub, const QString &S);
int PosFrom(int K, const QString &Sub, const QString &S);

// What the tag-pair routines need of a memo: its whole text (line breaks as CR LF) and selection.
// Setting SelStart collapses the selection; SelLength extends it from SelStart.
class THTMLTagMemo
{
public:
    virtual ~THTMLTagMemo() = default;
    virtual QString Text() const = 0;
    virtual void SetText(const QString &Value) = 0;
    virtual int SelStart() const = 0;
    virtual void SetSelStart(int Value) = 0;
    virtual int SelLength() const = 0;
    virtual void SetSelLength(int Value) = 0;
    virtual void SetSelText(const QString &Value) = 0;
};

// A memo held in memory (no window): the tag-pair routines on a plain string.
class TStringTagMemo : public THTMLTagMemo
{
public:
    explicit TStringTagMemo(QString Text = {}, int SelStart = 0, int SelLength = 0);
    QString Text() const override { return FText; }
    void SetText(const QString &Value) override;
    int SelStart() const override { return FSelStart; }
    void SetSelStart(int Value) override;
    int SelLength() const override { return FSelLength; }
    void SetSelLength(int Value) override;
    void SetSelText(const QString &Value) override;

private:
    QString FText;
    int FSelStart = 0;
    int FSelLength = 0;
};

bool HasTags(const THTMLTagMemo &Memo, const QString &StartTag, const QString &EndTag);
void InsertTags(THTMLTagMemo &Memo, const QString &StartTag);
void InsertTags(THTMLTagMemo &Memo, const QString &StartTag, const QString &EndTag);
void RemoveTags(THTMLTagMemo &Memo, const QString &StartTag, const QString &EndTag);
void RemoveTags(THTMLTagMemo &Memo, const QString &OutStartTag, const QString &OutEndTag, const QString &InStartTag,
                const QString &InEndTag);
void ReplaceTags(THTMLTagMemo &Memo, const QString &OldStartTag, const QString &OldEndTag, const QString &NewStartTag,
                 const QString &NewEndTag);
