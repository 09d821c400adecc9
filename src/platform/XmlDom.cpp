/*
 * Keeps XML as a tree of nodes, built recursively from QXmlStreamReader's tokens and written back
 * recursively through QXmlStreamWriter. Each node owns its children and points back to its parent;
 * namespace lookup, detaching and copying climb those pointers. Namespace declarations are stored
 * as ordinary xmlns attributes, so a node that is detached, cloned or written alone first gets the
 * ones it relied on from its ancestors. Parsing gives a complete tree or throws EXmlDomError.
 */
#include "platform/XmlDom.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Replies and documents nest a few dozen levels; a deeper text is refused before the reading (and
// every walk of the tree after it) runs out of stack.
constexpr int cXmlDomMaxDepth = 256;

// Inherited: namespace declarations of the ancestors that the written element lacks.
void WriteXmlDomNode(QXmlStreamWriter &W, const TXmlNode &N,
                     const std::vector<std::pair<QString, QString>> &Inherited = {})
{
    // The writer takes attributes only straight after the start tag, so both lists go out before
    // any text or child.
    W.writeStartElement(N.NodeName());
    for (const auto &[name, value] : Inherited)
        W.writeAttribute(name, value);
    for (const auto &[name, value] : N.Attributes())
        W.writeAttribute(name, value);
    if (!N.OwnText().isEmpty())
        W.writeCharacters(N.OwnText());
    // Children get no inherited list: they are written inside this element, where its declarations
    // are already in scope.
    for (std::size_t i = 0; i < N.ChildCount(); ++i)
        WriteXmlDomNode(W, *N.Child(i));
    W.writeEndElement();
}

// Reads the element whose start the reader stands on, with all it contains; Depth is its level
// (1 for the document element).
std::unique_ptr<TXmlNode> ReadXmlDomElement(QXmlStreamReader &R, int Depth)
{
    // Level 256 is still read; an element at level 257 throws.
    if (Depth > cXmlDomMaxDepth)
        throw EXmlDomError(QStringLiteral("XML je vnořené příliš hluboko (víc než %1 úrovní prvků, řádek %2, sloupec %3).")
                               .arg(cXmlDomMaxDepth)
                               .arg(R.lineNumber())
                               .arg(R.columnNumber()));
    auto node = std::make_unique<TXmlNode>(R.qualifiedName().toString());
    // The reader reports declarations apart from attributes(), so they are stored here under their
    // written names: an empty prefix becomes xmlns, prefix p becomes xmlns:p.
    for (const QXmlStreamNamespaceDeclaration &d : R.namespaceDeclarations()) {
        const QString name = d.prefix().isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + d.prefix().toString();
        node->SetAttribute(name, d.namespaceUri().toString());
    }
    for (const QXmlStreamAttribute &a : R.attributes())
        node->SetAttribute(a.qualifiedName().toString(), a.value().toString());
    QString text;
    while (!R.atEnd()) {
        // A nested call returns with the reader on that child's end tag, so the end tag met in
        // this loop is this element's own.
        const QXmlStreamReader::TokenType t = R.readNext();
        if (t == QXmlStreamReader::StartElement)
            node->Append(ReadXmlDomElement(R, Depth + 1));
        else if (t == QXmlStreamReader::Characters)
            text += R.text();
        else if (t == QXmlStreamReader::EndElement)
            break;
        else if (t == QXmlStreamReader::DTD)
            throw EXmlDomError(QStringLiteral("XML s definicí typu dokumentu (DTD) se nepřijímá."));
    }
    // Whitespace between child elements is layout, not content.
    if (node->ChildCount() == 0 || !text.trimmed().isEmpty())
        TXmlDocument::SetOwnText(*node, text);
    // After malformed input the loop ends through atEnd() and this node is incomplete;
    // ParseXmlDomText then sees the reader's error and throws.
    return node;
}

bool XmlDomDeclares(const std::vector<std::pair<QString, QString>> &List, const QString &Name)
{
    for (const auto &a : List)
        if (a.first == Name)
            return true;
    return false;
}

// The namespace declarations of the element's ancestors that the element does not make itself.
std::vector<std::pair<QString, QString>> InheritedDeclarations(const TXmlNode &N)
{
    // The climb starts at the parent and skips names already collected, so the nearest declaration
    // wins: with xmlns:a="u1" on the grandparent and xmlns:a="u2" on the parent, only u2 is taken.
    std::vector<std::pair<QString, QString>> r;
    for (const TXmlNode *n = N.Parent(); n; n = n->Parent())
        for (const auto &[name, value] : n->Attributes())
            if ((name == QLatin1String("xmlns") || name.startsWith(QLatin1String("xmlns:"))) &&
                !XmlDomDeclares(N.Attributes(), name) && !XmlDomDeclares(r, name))
                r.emplace_back(name, value);
    return r;
}

std::unique_ptr<TXmlNode> ParseXmlDomText(const QString &Text)
{
    QXmlStreamReader r(Text);
    std::unique_ptr<TXmlNode> root;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType t = r.readNext();
        if (t == QXmlStreamReader::DTD)
            throw EXmlDomError(QStringLiteral("XML s definicí typu dokumentu (DTD) se nepřijímá."));
        if (t == QXmlStreamReader::StartElement)
            root = ReadXmlDomElement(r, 1);
    }
    // Checked before the tree is handed out, because a syntax error, even one after the root
    // element, can leave a root that looks usable.
    if (r.hasError())
        throw EXmlDomError(QStringLiteral("Chybné XML (řádek %1, sloupec %2): %3")
                               .arg(r.lineNumber())
                               .arg(r.columnNumber())
                               .arg(r.errorString()));
    if (!root)
        throw EXmlDomError(QStringLiteral("XML neobsahuje žádný prvek."));
    return root;
}

} // namespace

QString TXmlNode::LocalName() const
{
    const int colon = FName.indexOf(QLatin1Char(':'));
    return colon < 0 ? FName : FName.mid(colon + 1);
}

QString TXmlNode::Prefix() const
{
    const int colon = FName.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : FName.left(colon);
}

QString TXmlNode::NamespaceURI() const
{
    const QString prefix = Prefix();
    const QString decl = prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix;
    // The search begins at the node itself, so its own declaration overrides an ancestor's. A
    // prefix declared nowhere gives an empty string.
    for (const TXmlNode *n = this; n; n = n->FParent) {
        for (const auto &[name, value] : n->FAttributes)
            if (name == decl)
                return value;
    }
    return QString();
}

// Own text comes first, then the children's in order. For <a>x<b>y</b>z</a> the reader gathers
// "xz" as the own text of a, so the result is "xzy".
QString TXmlNode::Text() const
{
    QString r = FText;
    for (const auto &c : FChildren)
        r += c->Text();
    return r;
}

void TXmlNode::SetText(const QString &Value)
{
    // Destroys the whole subtree; pointers to former children are invalid afterwards.
    FChildren.clear();
    FText = Value;
}

bool TXmlNode::HasAttribute(const QString &Name) const
{
    for (const auto &a : FAttributes)
        if (a.first == Name)
            return true;
    return false;
}

// Missing and empty attributes both read as empty; HasAttribute tells them apart.
QString TXmlNode::Attribute(const QString &Name) const
{
    for (const auto &a : FAttributes)
        if (a.first == Name)
            return a.second;
    return QString();
}

void TXmlNode::SetAttribute(const QString &Name, const QString &Value)
{
    for (auto &a : FAttributes)
        if (a.first == Name) {
            // Replacing in place keeps the attribute's position and keeps each name single.
            a.second = Value;
            return;
        }
    FAttributes.emplace_back(Name, Value);
}

void TXmlNode::RemoveAttribute(const QString &Name)
{
    for (auto it = FAttributes.begin(); it != FAttributes.end(); ++it)
        if (it->first == Name) {
            FAttributes.erase(it);
            return;
        }
}

// Looks at direct children only and ignores prefixes, so "b" finds the first of <p:b> and <q:b>.
TXmlNode *TXmlNode::FindNode(const QString &Name) const
{
    for (const auto &c : FChildren)
        if (c->LocalName() == Name)
            return c.get();
    return nullptr;
}

TXmlNode *TXmlNode::AddChild(const QString &QualifiedName)
{
    return Append(std::make_unique<TXmlNode>(QualifiedName));
}

TXmlNode *TXmlNode::Append(std::unique_ptr<TXmlNode> Child)
{
    return InsertBefore(std::move(Child), nullptr);
}

TXmlNode *TXmlNode::InsertBefore(std::unique_ptr<TXmlNode> Child, const TXmlNode *Before)
{
    // Child must not be null.
    Child->FParent = this;
    TXmlNode *raw = Child.get();
    // The end position stays when Before is null or is not a child of this node, so the new node
    // is then appended.
    auto at = FChildren.end();
    for (auto it = FChildren.begin(); Before && it != FChildren.end(); ++it)
        if (it->get() == Before) {
            at = it;
            break;
        }
    FChildren.insert(at, std::move(Child));
    return raw;
}

bool TXmlNode::RemoveChild(const TXmlNode *Child)
{
    // The node taken out is destroyed at once with its subtree, so Child must not be used after a
    // true result.
    return TakeChild(Child) != nullptr;
}

// Declarations are gathered while the parent pointer is still set, since they are found by
// climbing from it. Pushing them without SetAttribute makes no duplicates, because names the
// element declares itself were left out.
std::unique_ptr<TXmlNode> TXmlNode::TakeChild(const TXmlNode *Child)
{
    for (auto it = FChildren.begin(); it != FChildren.end(); ++it)
        if (it->get() == Child) {
            // A detached element keeps the meaning of its prefixes.
            for (auto &d : InheritedDeclarations(*Child))
                (*it)->FAttributes.push_back(std::move(d));
            std::unique_ptr<TXmlNode> r = std::move(*it);
            FChildren.erase(it);
            r->FParent = nullptr;
            return r;
        }
    return nullptr;
}

std::unique_ptr<TXmlNode> TXmlNode::Clone() const
{
    std::unique_ptr<TXmlNode> r = CloneBare();
    // A copy without a parent keeps the meaning of its prefixes.
    for (auto &d : InheritedDeclarations(*this))
        r->FAttributes.push_back(std::move(d));
    return r;
}

// Copies without adding inherited declarations. Clone adds them once, on the top node, where the
// copied descendants find them through their new parents.
std::unique_ptr<TXmlNode> TXmlNode::CloneBare() const
{
    auto r = std::make_unique<TXmlNode>(FName);
    r->FText = FText;
    r->FAttributes = FAttributes;
    for (const auto &c : FChildren)
        r->Append(c->CloneBare());
    return r;
}

QString TXmlNode::Xml() const
{
    // The element's text stands on its own: the prefixes it uses from above are declared on it.
    QString out;
    QXmlStreamWriter w(&out);
    WriteXmlDomNode(w, *this, InheritedDeclarations(*this));
    return out;
}

std::unique_ptr<TXmlDocument> TXmlDocument::LoadXML(const QString &Text)
{
    auto doc = std::make_unique<TXmlDocument>();
    doc->FRoot = ParseXmlDomText(Text);
    return doc;
}

// The result has no parent, and its prefixes must be declared within Text itself, since the reader
// reports an undeclared prefix as an error.
std::unique_ptr<TXmlNode> TXmlDocument::LoadElement(const QString &Text)
{
    return ParseXmlDomText(Text);
}

QString TXmlDocument::SaveXML() const
{
    QString out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    // The root has no ancestors to inherit from, so no declarations are passed.
    if (FRoot)
        WriteXmlDomNode(w, *FRoot);
    w.writeEndDocument();
    return out;
}
