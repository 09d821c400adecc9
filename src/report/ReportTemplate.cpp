/*
 * Writes a report template as XML and reads it back. ToXml walks pages, bands and views and leaves
 * out most optional attributes that hold their usual value; FromXml hands the bytes to
 * TfrxTemplateReader, which goes down the same levels and fills in those values again. The reader
 * makes one forward pass over a shared stream: each method starts at an element's start tag, takes
 * its attributes first, and leaves the stream at the matching end tag. Both directions must
 * therefore agree on names, defaults and units.
 */
#include "report/ReportTemplate.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace {

// One table serves both directions: ReadBand looks up the type by name and frxBandTypeName the
// name by type. A type absent from it cannot be saved and read back.
struct TfrxBandTypeText
{
    TfrxBandType Type;
    const char *Name;
};
constexpr TfrxBandTypeText FrxBandTypeTexts[] = {
    {btReportTitle, "reportTitle"}, {btPageHeader, "pageHeader"},       {btMasterData, "masterData"},
    {btPageFooter, "pageFooter"},   {btReportSummary, "reportSummary"},
};

// The root's name and the version are what Read checks first, before it takes anything else from
// the template.
constexpr const char *FrxRootElement = "zephroReport";
constexpr int FrxFormatVersion = 1;
// Larger than any sheet of paper: a bigger number is a damaged template, not a report.
constexpr double FrxMaxMillimetres = 10000;

// Written with a decimal point whatever the system's locale, as NumberAttr expects. Twelve
// significant digits hide binary rounding, so 0.1 + 0.2 is written as 0.3.
QString FrxNumberText(double Value)
{
    return QString::number(Value, 'g', 12);
}

// Always six digits, padded with zeros: 255 becomes #0000ff. The reader insists on this length.
QString FrxColorText(unsigned Color)
{
    return QStringLiteral("#%1").arg(Color & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

QString FrxAlignText(TfrxHAlign Align)
{
    switch (Align) {
    case haRight:
        return QStringLiteral("right");
    case haCenter:
        return QStringLiteral("center");
    case haLeft:
        break;
    }
    return QStringLiteral("left");
}

QString FrxDateText(TDateTime Value)
{
    if (Value == 0)
        return QString();
    // Days since 1899-12-30 as an ISO date and time with milliseconds.
    const QDateTime Base(QDate(1899, 12, 30), QTime(0, 0));
    return Base.addMSecs(qint64(std::llround(Value * 86400000.0))).toString(Qt::ISODateWithMs);
}

// The reading: every fault names what is wrong and where, and ends the reading at once.
class TfrxTemplateReader
{
public:
    explicit TfrxTemplateReader(const QByteArray &Bytes) : FXml(Bytes) {}

    // Consumes the stream, so a reader serves for one template. The result is returned only after
    // the whole document has been checked.
    TfrxTemplate Read()
    {
        TfrxTemplate Result;
        if (!NextElement())
            Fail(QStringLiteral("prázdná šablona"));
        if (FXml.name() != QLatin1String(FrxRootElement))
            Fail(QStringLiteral("neznámý formát šablony (kořen <%1>)").arg(FXml.name().toString()));
        // Read before the other attributes, so a template of a newer format is refused for its
        // version and not for some detail that it changed.
        const int Version = IntAttr("version", true);
        if (Version < 1 || Version > FrxFormatVersion)
            Fail(QStringLiteral("nepodporovaná verze šablony %1").arg(Version));
        Result.Name = TextAttr("name");
        Result.Description = TextAttr("description");
        Result.Author = TextAttr("author");
        Result.CreateDate = DateAttr("created");
        Result.DoublePass = BoolAttr("doublePass");
        // NextChild relies on each branch consuming its element up to the end tag. ReadPage and
        // SkipRest do that.
        while (NextChild()) {
            if (FXml.name() == QLatin1String("variable")) {
                const QString Name = TextAttr("name");
                if (Name.trimmed().isEmpty())
                    Fail(QStringLiteral("proměnná bez jména"));
                // The expression is taken before SkipRest, which moves the stream off the start
                // tag and its attributes.
                Result.Variables.emplace_back(Name, TextAttr("expression"));
                SkipRest();
            } else if (FXml.name() == QLatin1String("page")) {
                Result.Pages.push_back(ReadPage());
            } else {
                Fail(QStringLiteral("neznámý prvek <%1>").arg(FXml.name().toString()));
            }
        }
        // Nothing may follow the root element but whitespace and comments.
        while (!FXml.atEnd()) {
            FXml.readNext();
            if (FXml.isStartElement())
                Fail(QStringLiteral("data za koncem šablony"));
        }
        // The loop above also ends on a parser error, so it has to be told apart from a proper end
        // here.
        if (FXml.hasError())
            Fail(FXml.errorString());
        if (Result.Pages.empty())
            Fail(QStringLiteral("šablona nemá žádnou stránku"));
        return Result;
    }

private:
    QXmlStreamReader FXml;

    // Never returns, which lets callers go on without a return of their own. The line number is
    // the one the stream has reached, so for a fault found after reading a text it is that of the
    // text's end.
    [[noreturn]] void Fail(const QString &What)
    {
        throw EfrxTemplateError(QStringLiteral("Šablonu tiskové sestavy nelze načíst: %1 (řádek %2).")
                                    .arg(What)
                                    .arg(FXml.lineNumber()));
    }

    // The next start element at the top; false at the end of the document.
    bool NextElement()
    {
        // Steps over the XML declaration and comments before the root element.
        while (!FXml.atEnd()) {
            FXml.readNext();
            if (FXml.isStartElement())
                return true;
        }
        // A premature end is left out, so empty input is reported by Read as an empty template and
        // not with the parser's message.
        if (FXml.hasError() && FXml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            Fail(FXml.errorString());
        return false;
    }

    // The next child element of the current one; false at its end tag.
    bool NextChild()
    {
        // Call it only at a start tag whose children are wanted, or at the end tag of the child
        // before. If a child were left half read, its end tag would be taken for the parent's and
        // the rest of the parent would be lost.
        while (true) {
            const auto Token = FXml.readNext();
            if (FXml.hasError())
                Fail(FXml.errorString());
            if (Token == QXmlStreamReader::StartElement)
                return true;
            if (Token == QXmlStreamReader::EndElement)
                return false;
            // The line breaks and indentation that ToXml puts between elements are let through;
            // any other text there is a fault.
            if (Token == QXmlStreamReader::Characters && !FXml.isWhitespace())
                Fail(QStringLiteral("text mimo objekt"));
            if (FXml.atEnd())
                Fail(QStringLiteral("šablona je neúplná"));
        }
    }

    // An element without children (attributes only).
    void SkipRest()
    {
        // Expects the end tag next, apart from whitespace and comments, and leaves the stream on
        // it.
        if (NextChild())
            Fail(QStringLiteral("neočekávaný prvek <%1>").arg(FXml.name().toString()));
    }

    // A missing attribute and an empty one both give an empty text. Valid only while the stream is
    // at the start tag.
    QString TextAttr(const char *Name) const { return FXml.attributes().value(QLatin1String(Name)).toString(); }

    double NumberAttr(const char *Name, bool Required, double Default, double Min, double Max)
    {
        const auto Attrs = FXml.attributes();
        // Only a missing attribute takes the default. One that is present but empty is not a
        // number and fails below.
        if (!Attrs.hasAttribute(QLatin1String(Name))) {
            if (Required)
                Fail(QStringLiteral("chybí údaj %1 u <%2>").arg(QLatin1String(Name), FXml.name().toString()));
            return Default;
        }
        bool Ok = false;
        const double Value = Attrs.value(QLatin1String(Name)).toDouble(&Ok);
        // The test for finite values is needed for NaN, which neither comparison with Min and Max
        // would catch.
        if (!Ok || !std::isfinite(Value) || Value < Min || Value > Max)
            Fail(QStringLiteral("chybná hodnota %1=\"%2\" u <%3>")
                     .arg(QLatin1String(Name), Attrs.value(QLatin1String(Name)).toString(), FXml.name().toString()));
        return Value;
    }

    // Negative values are refused unless the caller lowers Min; the upper limit is the same for
    // all lengths.
    double Mm(const char *Name, bool Required, double Default = 0, double Min = 0)
    {
        return NumberAttr(Name, Required, Default, Min, FrxMaxMillimetres);
    }

    int IntAttr(const char *Name, bool Required)
    {
        // The limits keep the number within the range of int, so the conversion cannot overflow.
        return int(NumberAttr(Name, Required, 0, -1e9, 1e9));
    }

    // An absent or empty attribute gives Default. Other spellings, such as "yes" or "True", are
    // refused and not taken as false.
    bool BoolAttr(const char *Name, bool Default = false)
    {
        const QString Text = TextAttr(Name);
        if (Text.isEmpty())
            return Default;
        if (Text == QLatin1String("1") || Text == QLatin1String("true"))
            return true;
        if (Text == QLatin1String("0") || Text == QLatin1String("false"))
            return false;
        Fail(QStringLiteral("chybná hodnota %1=\"%2\"").arg(QLatin1String(Name), Text));
    }

    // The reverse of FrxDateText: an absent date gives 0, and 1899-12-31T12:00:00.000 gives 1.5
    // again.
    TDateTime DateAttr(const char *Name)
    {
        const QString Text = TextAttr(Name);
        if (Text.isEmpty())
            return 0;
        const QDateTime Value = QDateTime::fromString(Text, Qt::ISODateWithMs);
        if (!Value.isValid())
            Fail(QStringLiteral("chybné datum %1=\"%2\"").arg(QLatin1String(Name), Text));
        const QDateTime Base(QDate(1899, 12, 30), QTime(0, 0));
        return double(Base.msecsTo(Value)) / 86400000.0;
    }

    TfrxPage ReadPage()
    {
        TfrxPage Page;
        Page.Name = TextAttr("name");
        // The defaults make an A4 page in portrait with margins of 10 mm. A size under 1 mm is
        // refused.
        Page.Width = Mm("width", false, 210, 1);
        Page.Height = Mm("height", false, 297, 1);
        Page.LeftMargin = Mm("left", false, 10);
        Page.TopMargin = Mm("top", false, 10);
        Page.RightMargin = Mm("right", false, 10);
        Page.BottomMargin = Mm("bottom", false, 10);
        // Some printable area must remain: at a width of 210, margins of 100 and 110 are refused,
        // since they leave nothing.
        if (Page.LeftMargin + Page.RightMargin >= Page.Width || Page.TopMargin + Page.BottomMargin >= Page.Height)
            Fail(QStringLiteral("okraje stránky %1 jsou větší než stránka").arg(Page.Name));
        while (NextChild()) {
            if (FXml.name() != QLatin1String("band"))
                Fail(QStringLiteral("neznámý prvek <%1> ve stránce").arg(FXml.name().toString()));
            Page.Bands.push_back(ReadBand());
        }
        return Page;
    }

    // The type and the height must be given. Name and dataset may be missing, except that a master
    // data band needs its dataset.
    TfrxBand ReadBand()
    {
        TfrxBand Band;
        const QString TypeText = TextAttr("type");
        bool Known = false;
        for (const auto &T : FrxBandTypeTexts)
            if (TypeText == QLatin1String(T.Name)) {
                Band.Type = T.Type;
                Known = true;
            }
        if (!Known)
            Fail(QStringLiteral("neznámý druh pásu \"%1\"").arg(TypeText));
        Band.Name = TextAttr("name");
        Band.Height = Mm("height", true);
        Band.DataSetName = TextAttr("dataset");
        // Names of blanks alone count as missing.
        if (Band.Type == btMasterData && Band.DataSetName.trimmed().isEmpty())
            Fail(QStringLiteral("datový pás %1 nemá datovou sadu").arg(Band.Name));
        while (NextChild())
            Band.Views.push_back(ReadView());
        return Band;
    }

    // Reads any of the three kinds of object. All attributes are taken before the content, because
    // reading the content moves the stream to the end tag, where they are gone.
    TfrxView ReadView()
    {
        TfrxView View;
        const QString Kind = FXml.name().toString();
        if (Kind == QLatin1String("text"))
            View.Kind = vkText;
        else if (Kind == QLatin1String("picture"))
            View.Kind = vkPicture;
        else if (Kind == QLatin1String("line"))
            View.Kind = vkLine;
        else
            Fail(QStringLiteral("neznámý objekt <%1>").arg(Kind));
        View.Name = TextAttr("name");
        // The position may be negative, so an object can start outside its band.
        View.Left = Mm("left", true, 0, -FrxMaxMillimetres);
        View.Top = Mm("top", true, 0, -FrxMaxMillimetres);
        // For a line the sign gives the direction in which it runs from its start point. Texts and
        // pictures have no use for a negative size, so it is refused there.
        View.Width = Mm("width", true, 0, View.Kind == vkLine ? -FrxMaxMillimetres : 0);
        View.Height = Mm("height", true, 0, View.Kind == vkLine ? -FrxMaxMillimetres : 0);
        View.LineWidth = NumberAttr("lineWidth", false, 0.3, 0, 50);
        if (View.Kind == vkText) {
            const QString FontName = TextAttr("font");
            // Without a font name the one that TfrxFontSpec starts with is kept.
            if (!FontName.isEmpty())
                View.Font.Name = FontName;
            View.Font.Size = NumberAttr("size", false, 10, 1, 500);
            View.Font.Bold = BoolAttr("bold");
            View.Font.Italic = BoolAttr("italic");
            View.Font.Underline = BoolAttr("underline");
            const QString Color = TextAttr("color");
            if (!Color.isEmpty()) {
                // Seven characters starting with '#' are required before the digits are read:
                // #ff8000 gives 0xFF8000, while #f80 is refused. An absent colour leaves the
                // font's own.
                bool Ok = Color.size() == 7 && Color.startsWith(QLatin1Char('#'));
                const unsigned Value = Ok ? Color.mid(1).toUInt(&Ok, 16) : 0;
                if (!Ok)
                    Fail(QStringLiteral("chybná barva \"%1\"").arg(Color));
                View.Font.Color = Value;
            }
            const QString Align = TextAttr("align");
            if (Align.isEmpty() || Align == QLatin1String("left"))
                View.HAlign = haLeft;
            else if (Align == QLatin1String("right"))
                View.HAlign = haRight;
            else if (Align == QLatin1String("center"))
                View.HAlign = haCenter;
            else
                Fail(QStringLiteral("chybné zarovnání \"%1\"").arg(Align));
            // Wrapping is on unless switched off, so ToXml writes this attribute only for "0".
            View.WordWrap = BoolAttr("wrap", true);
            View.Frame = BoolAttr("frame");
            // Takes the text as it stands, with its blanks and line breaks, and ends at the end
            // tag. An element inside it is an error.
            View.Text = FXml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (FXml.hasError())
                Fail(FXml.errorString());
        } else if (View.Kind == vkPicture) {
            // Blanks and line breaks around the data are removed, because the strict decoding
            // below accepts none.
            const QString Data = FXml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed();
            if (FXml.hasError())
                Fail(FXml.errorString());
            // Decoding stops at the first wrong character. Without that option such characters
            // would be skipped and a damaged picture accepted.
            auto Decoded = QByteArray::fromBase64Encoding(Data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!Decoded)
                Fail(QStringLiteral("obrázek %1 není v kódování base64").arg(View.Name));
            View.Picture = *Decoded;
        } else {
            SkipRest();
        }
        return View;
    }
};

} // namespace

// An empty text for a type without an entry in the table; ReadBand would refuse a band written
// with it.
const char *frxBandTypeName(TfrxBandType Type)
{
    for (const auto &T : FrxBandTypeTexts)
        if (T.Type == Type)
            return T.Name;
    return "";
}

// The first band of the type in template order, or null. The pointer goes into Bands, so it does
// not outlive a change of that list.
const TfrxBand *TfrxPage::FindBand(TfrxBandType Type) const
{
    for (const auto &B : Bands)
        if (B.Type == Type)
            return &B;
    return nullptr;
}

// Does not check what it writes: a template without pages, or a master data band without a
// dataset, can be written but is refused by FromXml.
QByteArray TfrxTemplate::ToXml() const
{
    QByteArray Bytes;
    QXmlStreamWriter Xml(&Bytes);
    // The line breaks and indentation go between elements, where the reader skips them.
    Xml.setAutoFormatting(true);
    Xml.setAutoFormattingIndent(1);
    Xml.writeStartDocument();
    Xml.writeStartElement(QLatin1String(FrxRootElement));
    // The current version is written whatever version the template was read from.
    Xml.writeAttribute(QStringLiteral("version"), QString::number(FrxFormatVersion));
    Xml.writeAttribute(QStringLiteral("name"), Name);
    // Left out when empty, which the reader gives back as the same empty value. The same holds for
    // a zero date and for an unset doublePass.
    if (!Description.isEmpty())
        Xml.writeAttribute(QStringLiteral("description"), Description);
    if (!Author.isEmpty())
        Xml.writeAttribute(QStringLiteral("author"), Author);
    if (CreateDate != 0)
        Xml.writeAttribute(QStringLiteral("created"), FrxDateText(CreateDate));
    if (DoublePass)
        Xml.writeAttribute(QStringLiteral("doublePass"), QStringLiteral("1"));
    for (const auto &[VarName, Expression] : Variables) {
        // An empty element still accepts attributes until the next element is started, and it
        // needs no end element.
        Xml.writeEmptyElement(QStringLiteral("variable"));
        Xml.writeAttribute(QStringLiteral("name"), VarName);
        Xml.writeAttribute(QStringLiteral("expression"), Expression);
    }
    for (const auto &Page : Pages) {
        Xml.writeStartElement(QStringLiteral("page"));
        Xml.writeAttribute(QStringLiteral("name"), Page.Name);
        // Sizes and margins are always written, so a saved page does not depend on the reader's
        // defaults.
        Xml.writeAttribute(QStringLiteral("width"), FrxNumberText(Page.Width));
        Xml.writeAttribute(QStringLiteral("height"), FrxNumberText(Page.Height));
        Xml.writeAttribute(QStringLiteral("left"), FrxNumberText(Page.LeftMargin));
        Xml.writeAttribute(QStringLiteral("top"), FrxNumberText(Page.TopMargin));
        Xml.writeAttribute(QStringLiteral("right"), FrxNumberText(Page.RightMargin));
        Xml.writeAttribute(QStringLiteral("bottom"), FrxNumberText(Page.BottomMargin));
        for (const auto &Band : Page.Bands) {
            Xml.writeStartElement(QStringLiteral("band"));
            Xml.writeAttribute(QStringLiteral("type"), QLatin1String(frxBandTypeName(Band.Type)));
            Xml.writeAttribute(QStringLiteral("name"), Band.Name);
            Xml.writeAttribute(QStringLiteral("height"), FrxNumberText(Band.Height));
            if (!Band.DataSetName.isEmpty())
                Xml.writeAttribute(QStringLiteral("dataset"), Band.DataSetName);
            for (const auto &View : Band.Views) {
                // Indexed by the kind's numeric value, so the order must follow TfrxViewKind, and
                // a new kind needs its name here as well as a branch in ReadView.
                static const char *const Kinds[] = {"text", "picture", "line"};
                Xml.writeStartElement(QLatin1String(Kinds[View.Kind]));
                Xml.writeAttribute(QStringLiteral("name"), View.Name);
                Xml.writeAttribute(QStringLiteral("left"), FrxNumberText(View.Left));
                Xml.writeAttribute(QStringLiteral("top"), FrxNumberText(View.Top));
                Xml.writeAttribute(QStringLiteral("width"), FrxNumberText(View.Width));
                Xml.writeAttribute(QStringLiteral("height"), FrxNumberText(View.Height));
                if (View.Kind == vkText) {
                    Xml.writeAttribute(QStringLiteral("font"), View.Font.Name);
                    Xml.writeAttribute(QStringLiteral("size"), FrxNumberText(View.Font.Size));
                    // These attributes are written only when they differ from what ReadView
                    // assumes. Changing a default there would change the meaning of templates
                    // already saved.
                    if (View.Font.Bold)
                        Xml.writeAttribute(QStringLiteral("bold"), QStringLiteral("1"));
                    if (View.Font.Italic)
                        Xml.writeAttribute(QStringLiteral("italic"), QStringLiteral("1"));
                    if (View.Font.Underline)
                        Xml.writeAttribute(QStringLiteral("underline"), QStringLiteral("1"));
                    if (View.Font.Color != 0)
                        Xml.writeAttribute(QStringLiteral("color"), FrxColorText(View.Font.Color));
                    if (View.HAlign != haLeft)
                        Xml.writeAttribute(QStringLiteral("align"), FrxAlignText(View.HAlign));
                    if (!View.WordWrap)
                        Xml.writeAttribute(QStringLiteral("wrap"), QStringLiteral("0"));
                    // A text uses its line width only for the frame, so without a frame it is not
                    // written and reads back as 0.3.
                    if (View.Frame) {
                        Xml.writeAttribute(QStringLiteral("frame"), QStringLiteral("1"));
                        Xml.writeAttribute(QStringLiteral("lineWidth"), FrxNumberText(View.LineWidth));
                    }
                    // Must come after the last attribute, since the first characters close the
                    // start tag. The writer escapes characters such as '<' and '&'.
                    Xml.writeCharacters(View.Text);
                } else if (View.Kind == vkPicture) {
                    Xml.writeCharacters(QString::fromLatin1(View.Picture.toBase64()));
                } else {
                    // For a line the width is always written, as it is the line's only property
                    // besides its position and size.
                    Xml.writeAttribute(QStringLiteral("lineWidth"), FrxNumberText(View.LineWidth));
                }
                Xml.writeEndElement();
            }
            Xml.writeEndElement();
        }
        Xml.writeEndElement();
    }
    Xml.writeEndElement();
    Xml.writeEndDocument();
    return Bytes;
}

// Any fault throws EfrxTemplateError, so the caller gets a complete template or none.
TfrxTemplate TfrxTemplate::FromXml(const QByteArray &Bytes)
{
    return TfrxTemplateReader(Bytes).Read();
}
