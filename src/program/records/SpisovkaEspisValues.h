#pragma once
// Small conversions between the records model and the records service: the service's words for
// attachment and subject kinds, escaping of text placed into request templates, and the XML
// Schema forms of dates and times.
#include "program/records/SpisovkaTypes.h"

#include "platform/DateUtils.h"

#include <QString>

// Unknown words give tpEnclosure and tsUnknown.
QString TypPrilohyToESPIS(TTypPrilohy aTypPrilohy);
TTypPrilohy TypPrilohyFromESPIS(const QString &aEspisTypPrilohy);
QString TypSubjektuToESPIS(TTypSubjektu aTypSubjektu);
TTypSubjektu TypSubjektuFromESPIS(const QString &aTypSubjektuEspis);

// The five XML entities (&amp; first when encoding, last when decoding); nothing else.
QString EncodeXmlElements(const QString &aValue);
QString DecodeXmlElements(const QString &aValue);
// The first aLength characters of the text, one fewer where the cut would split a surrogate pair.
QString LeftWhole(const QString &aText, int aLength);

// xs:date of the date part ("YYYY-MM-DD").
QString DatumProXml(TDateTime aDatum);
// xs:time of the time part, in local time with its offset; a trailing "Z" removed on request,
// and on request everything from the first "." on (the fraction and what follows it).
QString CasProXml(TDateTime aCas, bool aRemoveTimeZone, bool aRemoveMs);
// An xs:dateTime text as a local TDateTime. EConvertError for a text that is no xs:dateTime.
TDateTime XmlDatumCasProProgram(const QString &aXmlDateTime);
