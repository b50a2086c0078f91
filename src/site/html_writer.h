// The one way the site's pages are written: elements opened and closed by a
// writer that escapes every text and attribute value it is given, so that no
// name can end an element, an attribute or a page early.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace varnatek {

struct HtmlAttribute {
  std::string_view name;   // one of the page's own attribute names, never input
  std::string_view value;  // any text: escaped when written
};

class HtmlWriter {
 public:
  // Starts a page: the doctype, then an <html> element in lang.
  explicit HtmlWriter(std::string_view lang);

  // An element whose end comes with Close; tag names are the pages' own.
  HtmlWriter& Open(std::string_view tag, std::initializer_list<HtmlAttribute> attributes = {});
  // Ends the innermost open element.
  HtmlWriter& Close();
  // An element holding text only.
  HtmlWriter& Element(std::string_view tag, std::initializer_list<HtmlAttribute> attributes,
                      std::string_view text);
  HtmlWriter& Element(std::string_view tag, std::string_view text) { return Element(tag, {}, text); }
  // An element without content or end tag (<meta>, <link>).
  HtmlWriter& Void(std::string_view tag, std::initializer_list<HtmlAttribute> attributes);
  // An element whose end tag is written at once: an empty cell, an SVG shape.
  HtmlWriter& Empty(std::string_view tag, std::initializer_list<HtmlAttribute> attributes);
  // Text inside the open element.
  HtmlWriter& Text(std::string_view text);

  // Closes what is open and gives the page.
  std::string Finish();

 private:
  void StartTag(std::string_view tag, std::initializer_list<HtmlAttribute> attributes);
  std::string out_;
  std::vector<std::string_view> open_;
};

// Text as it can stand in an element or a quoted attribute value: the five
// characters of the markup as references, and every byte that is not part of
// valid UTF-8, and every control character, as U+FFFD, so that a page is
// always valid UTF-8 without control codes whatever it is given.
void AppendEscaped(std::string& out, std::string_view text);

// The same text without the references: only the bytes that are not UTF-8,
// and the control characters, as U+FFFD (for a JSON string, say).
std::string ValidText(std::string_view text);

}  // namespace varnatek
