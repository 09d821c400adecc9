#pragma once
// The markup the HTML editor's view hands out, written from its document by our own writer: a
// block is a p element (a block with paragraph spacing) or bare text, list items are li in ul or
// ol (nested by indent), and inside them b, i, u, s, code, sub, sup, strong with the classes xneg
// and xpos (bold red or green), a with href, img, br; text is HTML-encoded. Nothing else of the
// document (fonts, colours, styles) is written.
#include <QString>

class QTextDocument;

// "&", "<", ">" and the double quote as entities, the no-break space as "&nbsp;".
QString HtmlEncode(const QString &S);
// As HtmlEncode, and the apostrophe as "&#39;": safe inside either kind of quotes.
QString HtmlEncodeAttr(const QString &S);

// The markup of the whole document (the inside of its body).
QString HtmlEditorBodyMarkup(const QTextDocument &Doc);
