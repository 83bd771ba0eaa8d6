/*
 * Appends HTML to the caller's string while keeping a stack of open tags. open pushes a tag and
 * close writes the end tag of the newest one, so calls nest as the elements do, while single and
 * selfClosing push nothing. Text and attribute values are escaped; tag names, attribute names and
 * trustedMarkup are written as given.
 */
#include "dashboard/pages/HtmlWriter.h"

#include <cassert>

void HtmlWriter::escapeInto(std::string& out, std::string_view text)
{
    // The input is read once and entities go straight to out, so the "&" of an added entity is not
    // escaped again.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
}

std::string HtmlWriter::escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    escapeInto(out, text);
    return out;
}

void HtmlWriter::startTag(std::string_view tag, Attributes attributes, std::string_view end)
{
    m_out += '<';
    m_out += tag;
    for (const Attribute& attribute : attributes) {
        // An attribute marked not present is skipped, while one without a value is written as its
        // name alone.
        if (!attribute.present)
            continue;
        m_out += ' ';
        m_out += attribute.name;
        if (attribute.value) {
            m_out += "=\"";
            escapeInto(m_out, *attribute.value);
            m_out += '"';
        }
    }
    m_out += end;
}

HtmlWriter& HtmlWriter::open(std::string_view tag, Attributes attributes)
{
    startTag(tag, attributes);
    m_open.emplace_back(tag);
    return *this;
}

HtmlWriter& HtmlWriter::single(std::string_view tag, Attributes attributes)
{
    startTag(tag, attributes);
    return *this;
}

HtmlWriter& HtmlWriter::selfClosing(std::string_view tag, Attributes attributes)
{
    startTag(tag, attributes, "/>");
    return *this;
}

HtmlWriter& HtmlWriter::text(std::string_view text)
{
    escapeInto(m_out, text);
    return *this;
}

HtmlWriter& HtmlWriter::element(std::string_view tag, Attributes attributes, std::string_view text)
{
    return open(tag, attributes).text(text).close();
}

HtmlWriter& HtmlWriter::close()
{
    assert(!m_open.empty());
    // Where assert is compiled out, a close with nothing open writes nothing.
    if (m_open.empty())
        return *this;
    m_out += "</";
    m_out += m_open.back();
    m_out += '>';
    m_open.pop_back();
    return *this;
}

HtmlWriter& HtmlWriter::trustedMarkup(std::string_view markup)
{
    m_out += markup;
    return *this;
}
