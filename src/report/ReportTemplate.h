#pragma once
// A report template: pages of bands holding text, picture and line objects, with positions and
// sizes in millimetres. Templates travel as bytes (the server keeps them as blobs): an XML text
// of our own, read strictly so that a damaged template is refused with a clear error instead of
// printing half a report.
#include "platform/DateUtils.h"
#include "platform/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

// A template that cannot be read, or a report that cannot be prepared from it.
ZP_DECLARE_EXCEPTION(EfrxTemplateError, Exception);

enum TfrxBandType : std::uint8_t {
    btReportTitle,   // once, at the top of the first page
    btPageHeader,    // at the top of every page (below the title on the first)
    btMasterData,    // once per record of its dataset
    btPageFooter,    // at the bottom of every page
    btReportSummary, // once, after the last record
};

enum TfrxViewKind : std::uint8_t { vkText, vkPicture, vkLine };
enum TfrxHAlign : std::uint8_t { haLeft, haRight, haCenter };

struct TfrxFontSpec
{
    QString Name = QStringLiteral("DejaVu Sans");
    double Size = 10; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    unsigned Color = 0x000000; // 0xRRGGBB

    bool operator==(const TfrxFontSpec &) const = default;
};

// One object of a band. Positions are relative to the band's top-left corner, in millimetres.
struct TfrxView
{
    TfrxViewKind Kind = vkText;
    QString Name;
    double Left = 0, Top = 0, Width = 0, Height = 0;
    // Text objects: the text with [expressions]; fonts, alignment, wrapping and a frame.
    QString Text;
    TfrxFontSpec Font;
    TfrxHAlign HAlign = haLeft;
    bool WordWrap = true;
    bool Frame = false;
    // Pictures: PNG or JPEG bytes, drawn into the rectangle keeping their aspect ratio.
    QByteArray Picture;
    // Lines (from the top-left to the bottom-right corner of the rectangle) and frames.
    double LineWidth = 0.3; // millimetres

    bool operator==(const TfrxView &) const = default;
};

struct TfrxBand
{
    TfrxBandType Type = btMasterData;
    QString Name;
    double Height = 10; // millimetres
    QString DataSetName; // master data: the user name of the dataset it runs over
    std::vector<TfrxView> Views;

    bool operator==(const TfrxBand &) const = default;
};

struct TfrxPage
{
    QString Name;
    double Width = 210, Height = 297; // millimetres
    double LeftMargin = 10, TopMargin = 10, RightMargin = 10, BottomMargin = 10;
    std::vector<TfrxBand> Bands;

    bool operator==(const TfrxPage &) const = default;
    // The first band of a type, none without one.
    const TfrxBand *FindBand(TfrxBandType Type) const;
};

struct TfrxTemplate
{
    QString Name;
    QString Description;
    QString Author;
    TDateTime CreateDate = 0;
    bool DoublePass = false;
    // Name and expression of each variable, in their order.
    std::vector<std::pair<QString, QString>> Variables;
    std::vector<TfrxPage> Pages;

    bool operator==(const TfrxTemplate &) const = default;

    // The XML form. FromXml raises EfrxTemplateError naming the fault (and the line) for
    // anything that is not a whole, valid template.
    QByteArray ToXml() const;
    static TfrxTemplate FromXml(const QByteArray &Bytes);
};

const char *frxBandTypeName(TfrxBandType Type);
