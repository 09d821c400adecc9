#pragma once
// Reduction of user, clipboard or stored HTML to a whitelist of tags chosen by a level.
#include <QString>

#include <cstdint>

enum class TZpHtmlType : uint8_t {
    htmlTypeBasic,
    htmlTypeStandard,
    htmlTypeStandardImg,
    htmlTypeStandardZephro,
    htmlTypeAll
};
using enum TZpHtmlType;

// Keeps the text, rewrites permitted tags in one canonical form with their permitted attributes,
// drops every other tag, and removes script, noscript, xml and style elements with their
// contents. A "<" that no ">" closes is written as "&lt;". Links keep only http, https and
// mailto targets. htmlTypeAll keeps a broad set of formatting tags, never scripts or event
// handlers. Runs in time linear in the text.
QString PurifyHTML(const QString &Text, TZpHtmlType HTMLType);

// Whether a link target is kept: it begins with "http://", "https://" or "mailto:" (any case).
bool ZpIsSafeLinkTarget(const QString &Url);
