// The site's HTML writer: every text and attribute escaped, broken UTF-8 and
// control bytes turned into U+FFFD, elements nested.
#include "site/html_writer.h"

#include <gtest/gtest.h>

namespace varnatek {
namespace {

// The bytes EF BF BD are U+FFFD, which stands in once for each refused byte and not once per
// sequence: C0 AF gives two and ED A0 80 three. C2 85 is well formed but encodes a control, so it
// goes too.
TEST(AppendEscaped, MarkupQuotesControlsAndBrokenUtf8) {
  const struct {
    std::string_view text;
    std::string_view escaped;
  } cases[] = {
      {"<b>&amp;</b>", "&lt;b&gt;&amp;amp;&lt;/b&gt;"},
      {"\"q\" 'a'", "&quot;q&quot; &#39;a&#39;"},
      {"../a/b", "../a/b"},
      {"\x01\t\x1f\x7f", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xE2\x98\xBA \xC3\xA9", "\xE2\x98\xBA \xC3\xA9"},        // kept: valid UTF-8
      {"\xC3", "\xEF\xBF\xBD"},                                  // cut short
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong '/'
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xC2\x85", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // a C1 control
      {"\xF0\x9F\x8F\x81!", "\xF0\x9F\x8F\x81!"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendEscaped(out, c.text);
    EXPECT_EQ(out, c.escaped) << c.text;
  }
}

TEST(HtmlWriter, NestsElementsAndEscapesAttributesAndText) {
  HtmlWriter html("en");
  html.Open("body").Open("p", {{"class", "a\"b"}});
  html.Element("a", {{"href", "x.html"}}, "<x>").Text(" & ");
  html.Void("br", {});
  // The p, body and html elements are still open here, and Finish closes them from the innermost
  // outwards.
  const std::string page = html.Finish();
  EXPECT_EQ(
      page,
      "<!DOCTYPE html>\n<html lang=\"en\">\n<body>\n<p class=\"a&quot;b\"><a href=\"x.html\">&lt;x&gt;</a> "
      "&amp; <br>\n</p>\n</body>\n</html>\n");
}

}  // namespace
}  // namespace varnatek
