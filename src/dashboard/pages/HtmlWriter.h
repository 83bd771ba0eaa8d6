#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Writes markup (HTML and inline SVG) into a string with every text and
// attribute value escaped. Markup written as it is goes in only through
// trustedMarkup(), so each such insertion is named where it is.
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
    // An SVG element without content: <tag attributes.../>.
    HtmlWriter& selfClosing(std::string_view tag, Attributes attributes = {});
    // Escaped text.
    HtmlWriter& text(std::string_view text);
    // <tag attributes...>text</tag>
    HtmlWriter& element(std::string_view tag, Attributes attributes, std::string_view text);
    // The end tag of the innermost open element.
    HtmlWriter& close();
    // Markup written as it is: only for markup built by this program from
    // escaped parts.
    HtmlWriter& trustedMarkup(std::string_view markup);

    // Room for `more` bytes beyond what is written, for a large part of a
    // page whose size is known roughly.
    void reserve(std::size_t more) { m_out.reserve(m_out.size() + more); }
    // Elements opened and not yet closed.
    std::size_t depth() const { return m_open.size(); }

    // Text safe inside elements and quoted attribute values.
    static std::string escape(std::string_view text);
    static void escapeInto(std::string& out, std::string_view text);

private:
    void startTag(std::string_view tag, Attributes attributes, std::string_view end = ">");

    std::string& m_out;
    std::vector<std::string> m_open;
};
