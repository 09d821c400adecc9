#pragma once
// A document's profile from the records service: the document, its related subjects, its
// delivery and dispatches and its files filled from the service's answer, for a document the
// program is asked to file that so far exists only in the records service.
#include <QString>

class TDokument;
class TEspisXml;

// True when the profile was read completely. The document's subjects and consignments are
// rebuilt from scratch (dropped even when the read fails); its performer is set back on every
// way out. With aDownloadEspisFiles every file without content in the answer is fetched.
bool NactiProfilDokumentu(TDokument *aDokument, bool aDownloadEspisFiles);
// True when the request succeeded; the answer is in aEspisXml->Response(). A document the
// service does not know (answer "0010") leaves SpisovkaLastError empty.
bool NactiProfilDokumentuXml(TDokument *aDokument, TEspisXml *aEspisXml);
// The reading of NactiProfilDokumentu: the document filled from the service's answer (its
// subjects and consignments added). EXmlDomError for an answer that is no XML document.
bool NactiProfilDokumentuOdpoved(TDokument *aDokument, const QString &aResponse, bool aDownloadEspisFiles);
// The database id of a document type name (the program's own type without a query), -1 when none.
int TypDokumentuNazevToInt(const QString &ATypDokumentuNazev);
