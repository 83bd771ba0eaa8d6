#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Writes markup into a string with every text and attribute value escaped.
// Markup that is already safe (an SVG chart built from escaped parts) goes in
// only through trustedMarkup(), so each such insertion is named where it is.
//
//   HtmlWriter html(out);
//   html.open("a", {{"href", url}, {"aria-current", "page", current}})
//       .text(name)
//       .close();
class HtmlWriter final {
public:
    struct Attribute {
        std::string_view name;
        // Written as name="value", escaped; without a value, name alone.
        std::optional<std::string_view> value;
        // A false one is left out, for attributes that depend on the data.
        bool present = true;
    };
    using Attributes = std::initializer_list<Attribute>;

    explicit HtmlWriter(std::string& out) : m_out(out) {}
    HtmlWriter(const HtmlWriter&) = delete;
    HtmlWriter& operator=(const HtmlWriter&) = delete;

    // <tag attributes...>, closed later by close().
    HtmlWriter& open(std::string_view tag, Attributes attributes = {});
    // An element without content and without end tag (<input>, <meta>).
    HtmlWriter& single(std::string_view tag, Attributes attributes = {});
    // Escaped text.
    HtmlWriter& text(std::string_view text);
    // <tag attributes...>text</tag>
    HtmlWriter& element(std::string_view tag, Attributes attributes, std::string_view text);
    // The end tag of the innermost open element.
    HtmlWriter& close();
    // Markup written as it is: only for markup built by this program from
    // escaped parts.
    HtmlWriter& trustedMarkup(std::string_view markup);
    // The same for a builder that appends its markup to the buffer itself
    // (the day's timeline, most of a page), saving a copy.
    template <class Build> HtmlWriter& trustedMarkupFrom(Build&& build)
    {
        build(m_out);
        return *this;
    }

    // Elements opened and not yet closed.
    std::size_t depth() const { return m_open.size(); }

    // Text safe inside elements and quoted attribute values.
    static std::string escape(std::string_view text);
    static void escapeInto(std::string& out, std::string_view text);

private:
    void startTag(std::string_view tag, Attributes attributes);

    std::string& m_out;
    std::vector<std::string> m_open;
};
