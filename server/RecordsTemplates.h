#pragma once
// The request templates of the records service: for each name that a client sends in
// ESPIS_SQLNAME, the SOAP request with its placeholders and where the answer holds the request's
// own outputs. A placeholder is the whole text of an element or the whole value of an attribute,
// written as the parameter's name in braces ("{ESPIS_DOKUMENT_NAZEV}").
#include <QString>

#include <utility>
#include <vector>

namespace zs {

// The records service's namespace in requests and answers.
inline const QString cRecordsNamespace = QStringLiteral("urn:zephro:espis:sluzba:1");

struct TRecordsTemplate
{
    QString Name;
    // The request: a SOAP envelope.
    QString Xml;
    // Output parameter and the element path below the answer's response element ("|" between
    // local names) that fills it.
    std::vector<std::pair<QString, QString>> Outputs;
};

// The template of that name (case-sensitive), or nullptr.
const TRecordsTemplate *FindRecordsTemplate(const QString &Name);
// Every template, for the tests and the listing of the server.
const std::vector<TRecordsTemplate> &RecordsTemplates();

} // namespace zs
