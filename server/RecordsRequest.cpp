/*
 * Turns a request template and the parameters of one client request into XML text.
 * BuildRecordsRequest parses the template, cuts the elements that removal paths point at, and then
 * has TRecordsFill walk the remaining tree depth first, asking a value source for the parameter
 * behind each placeholder. RecordsParamValues makes such a source from the parameter list. Values
 * pass through entity decoding and then a character check before they enter the tree, and a failed
 * check throws, so no partly filled request is returned.
 */
#include "server/RecordsRequest.h"

#include "server/RecordsTemplates.h"

#include "package/dataset/ZpDatasetParams.h"
#include "platform/DateUtils.h"
#include "platform/XmlDom.h"

#include <QRegularExpression>

namespace zs {

namespace {

// Compared without regard to case and as a prefix only; the rest of the parameter name is not
// read, so one request can carry several removal paths under different names.
const QString cRemovalPrefix = QStringLiteral("ESPIS_XML_REM_");
const QString cPostalServices = QStringLiteral("ESPIS_ZAS_POSTOVNI_SLUZBY");

// These are the characters XML 1.0 allows. Surrogates, U+FFFE, U+FFFF and control characters other
// than tab, line feed and carriage return cannot be written even as character references, so
// escaping would not help them.
bool RecordsXmlChar(char32_t C)
{
    return C == 0x9 || C == 0xA || C == 0xD || (C >= 0x20 && C <= 0xD7FF) || (C >= 0xE000 && C <= 0xFFFD) ||
           (C >= 0x10000 && C <= 0x10FFFF);
}

void CheckRecordsXmlText(const QString &Name, const QString &Text)
{
    // Code points are tested, not UTF-16 units: U+1F600 is stored as D83D DE00, and either half
    // alone would fall outside the allowed ranges.
    for (const char32_t c : Text.toUcs4())
        if (!RecordsXmlChar(c))
            throw ERecordsRequest(QStringLiteral("Hodnota parametru %1 obsahuje znak, který XML nedovoluje (U+%2).")
                                      .arg(Name)
                                      .arg(uint(c), 4, 16, QLatin1Char('0')));
}

// The placeholder's parameter name when Text is one ("{NAME}"), else empty.
QString RecordsPlaceholder(const QString &Text)
{
    // The braces must enclose the whole text and the name must be in capitals, digits or
    // underscores, so "{abc}" and "No. {ID}" stay as literal template text.
    static const QRegularExpression re(QStringLiteral("^\\{([A-Z0-9_]+)\\}$"));
    const QRegularExpressionMatch m = re.match(Text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The postal services: PostovniSluzbaId / PostovniSluzbaText elements, one a line.
void FillPostalServices(TXmlNode &Into, const QString &Value)
{
    // The back reference makes the closing tag match the opening one, and the text between them
    // may hold no angle bracket, so nesting is refused.
    static const QRegularExpression item(QStringLiteral("^<v:(PostovniSluzbaId|PostovniSluzbaText)>([^<>]*)</v:\\1>$"));
    for (const QString &line : Value.split(QStringLiteral("\r\n"))) {
        // A trailing line break yields an empty last piece, which is not an error.
        if (line.isEmpty())
            continue;
        const QRegularExpressionMatch m = item.match(line);
        if (!m.hasMatch())
            throw ERecordsRequest(QStringLiteral("Poštovní služba \"%1\" nemá tvar, který spisová služba přijímá.").arg(line));
        // Decoding comes after the match; done earlier, a text with &lt; would turn into a bracket
        // and fail the pattern.
        const QString text = RecordsPlainText(m.captured(2));
        CheckRecordsXmlText(cPostalServices, text);
        Into.AddChild(QStringLiteral("v:") + m.captured(1))->SetText(text);
    }
}

struct TRecordsFill
{
    // Held by reference, so the source must outlive the fill.
    const TRecordsValueSource &Values;

    // Fills the element and what it holds; true when it is to go (its parameter is missing, or
    // everything it held went).
    bool Fill(TXmlNode &N)
    {
        // Names are collected first so that the loop does not remove attributes from the list it
        // is walking.
        std::vector<QString> dropAttributes;
        for (const auto &[name, value] : N.Attributes()) {
            const QString param = RecordsPlaceholder(value);
            if (param.isEmpty())
                continue;
            const std::optional<QString> v = Values(param);
            if (!v)
                dropAttributes.push_back(name);
        }
        for (const QString &a : dropAttributes)
            N.RemoveAttribute(a);
        // Works on a copy because SetAttribute changes the node during the loop. Attributes
        // without a value are gone by now, so dereferencing the result relies on the source giving
        // the same answer for a name both times.
        for (const auto &[name, value] : std::vector<std::pair<QString, QString>>(N.Attributes())) {
            const QString param = RecordsPlaceholder(value);
            if (!param.isEmpty()) {
                const QString text = RecordsPlainText(*Values(param));
                CheckRecordsXmlText(param, text);
                N.SetAttribute(name, text);
            }
        }

        if (N.ChildCount() == 0) {
            const QString param = RecordsPlaceholder(N.OwnText());
            // A leaf with fixed text, or an empty one, belongs to the template and stays, even if
            // its attributes were dropped.
            if (param.isEmpty())
                return false;
            const std::optional<QString> v = Values(param);
            if (!v)
                return true;
            if (param == cPostalServices) {
                // The placeholder text has to be cleared before the child elements are added, or
                // it would be sent along with them. An empty value leaves an empty element.
                N.SetText(QString());
                FillPostalServices(N, *v);
                return false;
            }
            const QString text = RecordsPlainText(*v);
            CheckRecordsXmlText(param, text);
            N.SetText(text);
            return false;
        }
        // Removal waits until the loop ends; removing at once would shift the indexes and skip the
        // next sibling.
        std::vector<const TXmlNode *> gone;
        for (std::size_t i = 0; i < N.ChildCount(); ++i)
            if (Fill(*N.Child(i)))
                gone.push_back(N.Child(i));
        for (const TXmlNode *g : gone)
            N.RemoveChild(g);
        // Applies to elements that had children: if both children of a parent went, the parent
        // goes too, and the same test then reaches its own parent. Remaining text or one remaining
        // attribute keeps it.
        return N.ChildCount() == 0 && N.OwnText().isEmpty() && N.Attributes().empty();
    }
};

} // namespace

QString RecordsPlainText(const QString &Value)
{
    static const std::pair<QLatin1String, QChar> entities[] = {
        {QLatin1String("&amp;"), QLatin1Char('&')},   {QLatin1String("&lt;"), QLatin1Char('<')},
        {QLatin1String("&gt;"), QLatin1Char('>')},    {QLatin1String("&quot;"), QLatin1Char('"')},
        {QLatin1String("&apos;"), QLatin1Char('\'')}};
    QString r;
    r.reserve(Value.size());
    // One pass from left to right that never rereads its output, so "&amp;lt;" becomes "&lt;" and
    // not "<". Decoding twice would change the text.
    for (qsizetype i = 0; i < Value.size();) {
        bool done = false;
        if (Value[i] == QLatin1Char('&')) {
            for (const auto &[entity, c] : entities)
                if (QStringView(Value).mid(i).startsWith(entity)) {
                    r += c;
                    i += entity.size();
                    done = true;
                    break;
                }
        }
        if (!done)
            r += Value[i++];
    }
    return r;
}

TRecordsValueSource RecordsParamValues(const TZpParams &Params)
{
    // The function keeps a reference to Params, so it must not be used after Params is gone.
    return [&Params](const QString &Name) -> std::optional<QString> {
        const TZpParam *p = Params.FindParam(Name);
        if (!p)
            return std::nullopt;
        // A null parameter counts as present: its element stays and is empty, whereas a missing
        // parameter removes it.
        if (p->IsNull())
            return QString();
        switch (p->DataType()) {
        case ftDateTime:
        case ftDate:
        case ftTimeStamp: {
            // Milliseconds are decoded but not written: 2 September 2026, 9:30 becomes
            // "2026-09-02T09:30:00".
            uint16_t y, mo, d, h, mi, s, ms;
            DecodeDateTime(p->AsDateTime(), y, mo, d, h, mi, s, ms);
            return QStringLiteral("%1-%2-%3T%4:%5:%6")
                .arg(y, 4, 10, QLatin1Char('0'))
                .arg(mo, 2, 10, QLatin1Char('0'))
                .arg(d, 2, 10, QLatin1Char('0'))
                .arg(h, 2, 10, QLatin1Char('0'))
                .arg(mi, 2, 10, QLatin1Char('0'))
                .arg(s, 2, 10, QLatin1Char('0'));
        }
        default:
            return p->AsString();
        }
    };
}

QString BuildRecordsRequest(const TRecordsTemplate &Template, const TZpParams &Params, const TRecordsValueSource &Values)
{
    std::unique_ptr<TXmlDocument> doc = TXmlDocument::LoadXML(Template.Xml);
    TXmlNode *root = doc->DocumentElement();
    for (int i = 0; i < Params.Count(); ++i) {
        const TZpParam *p = Params.Items(i);
        if (!p->Name().startsWith(cRemovalPrefix, Qt::CaseInsensitive))
            continue;
        // An element already gone with one above it, or one the template does not have, is
        // simply not there to remove.
        TXmlNode *at = root;
        // The path starts below the root: "A|B" looks for A from the root and then for B from A.
        // Blanks around a name are ignored, and an empty name or path removes nothing.
        const QStringList names = p->AsString().split(QLatin1Char('|'));
        for (const QString &name : names) {
            at = name.trimmed().isEmpty() ? nullptr : at->FindNode(name.trimmed());
            if (!at)
                break;
        }
        // The root itself is never removed, since the filling and saving that follow need it.
        if (at && at != root && at->Parent())
            at->Parent()->RemoveChild(at);
    }
    // Filling comes after the removals, so a bad value meant for a removed element cannot make the
    // request fail. The result is ignored: the root stays even when everything in it went.
    TRecordsFill{Values}.Fill(*root);
    return doc->SaveXML();
}

} // namespace zs
