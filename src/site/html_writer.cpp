// Writing the elements of a page.
#include "site/html_writer.h"

#include <algorithm>
#include <cstdint>

namespace varnatek {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Where lines end around an element, so that a page reads (and differs in
// git) line by line: after the end of a heading, a paragraph, an item or a
// row, and after the start too of an element that holds such lines.
enum class Lines { kNone, kAfterEnd, kAround };

// A tag of up to eight characters as one number, so that the lookup below
// compares one number a tag.
constexpr std::uint64_t TagKey(std::string_view tag) {
  std::uint64_t key = 0;
  for (const char c : tag) key = key << 8 | static_cast<std::uint8_t>(c);
  return tag.size() <= 8 ? key : 0;
}

struct TagLines {
  std::uint64_t tag;
  Lines lines;
};
// clang-format off
constexpr TagLines kTagLines[] = {
    {TagKey("html"), Lines::kAround},  {TagKey("head"), Lines::kAround},    {TagKey("body"), Lines::kAround},
    {TagKey("header"), Lines::kAround}, {TagKey("main"), Lines::kAround},   {TagKey("nav"), Lines::kAround},
    {TagKey("footer"), Lines::kAround}, {TagKey("section"), Lines::kAround}, {TagKey("div"), Lines::kAround},
    {TagKey("ul"), Lines::kAround},    {TagKey("dl"), Lines::kAround},      {TagKey("figure"), Lines::kAround},
    {TagKey("table"), Lines::kAround}, {TagKey("thead"), Lines::kAround},   {TagKey("tbody"), Lines::kAround},
    {TagKey("svg"), Lines::kAround},
    {TagKey("h1"), Lines::kAfterEnd},  {TagKey("h2"), Lines::kAfterEnd},    {TagKey("p"), Lines::kAfterEnd},
    {TagKey("li"), Lines::kAfterEnd},  {TagKey("dt"), Lines::kAfterEnd},    {TagKey("dd"), Lines::kAfterEnd},
    {TagKey("tr"), Lines::kAfterEnd},  {TagKey("caption"), Lines::kAfterEnd}, {TagKey("title"), Lines::kAfterEnd},
    {TagKey("style"), Lines::kAfterEnd},
};
// clang-format on

Lines LinesOf(std::string_view tag) {
  const std::uint64_t key = TagKey(tag);
  for (const TagLines& entry : kTagLines)
    if (entry.tag == key) return entry.lines;
  return Lines::kNone;
}

bool HoldsLines(std::string_view tag) { return LinesOf(tag) == Lines::kAround; }
bool EndsLine(std::string_view tag) { return LinesOf(tag) != Lines::kNone; }

// The length of the valid UTF-8 sequence at the start of text, or 0.
std::size_t Utf8Length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
  constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  // The C1 controls are control codes too.
  if (code >= 0x80 && code <= 0x9F) return 0;
  return length;
}

// Printable ASCII that stands for itself in a page.
bool IsPlain(char c) {
  return c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view text) {
  while (!text.empty()) {
    // Most of a page is plain text, copied a run at a time.
    std::size_t plain = 0;
    while (plain < text.size() && IsPlain(text[plain])) ++plain;
    out.append(text.data(), plain);
    text.remove_prefix(plain);
    if (text.empty()) break;
    const char c = text[0];
    const std::size_t length = Utf8Length(text);
    if (length == 0) {
      out += kReplacement;
      text.remove_prefix(1);
      continue;
    }
    if (length > 1) {
      out += text.substr(0, length);
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else if (c == '\'') {
      out += "&#39;";
    } else if (static_cast<std::uint8_t>(c) < 0x20 || c == 0x7F) {
      out += kReplacement;
    } else {
      out += c;
    }
    text.remove_prefix(length);
  }
}

std::string ValidText(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const std::size_t length = Utf8Length(text);
    const auto byte = static_cast<std::uint8_t>(text[0]);
    if (length == 0 || (length == 1 && (byte < 0x20 || byte == 0x7F)))
      out += kReplacement;
    else
      out += text.substr(0, length);
    text.remove_prefix(std::max<std::size_t>(length, 1));
  }
  return out;
}

HtmlWriter::HtmlWriter(std::string_view lang) {
  // About the size of a level page; a player's grows from there.
  out_.reserve(32 * 1024);
  out_ = "<!DOCTYPE html>\n";
  Open("html", {{"lang", lang}});
}

void HtmlWriter::StartTag(std::string_view tag, std::initializer_list<HtmlAttribute> attributes) {
  out_ += '<';
  out_ += tag;
  for (const HtmlAttribute& attribute : attributes) {
    out_ += ' ';
    out_ += attribute.name;
    out_ += "=\"";
    AppendEscaped(out_, attribute.value);
    out_ += '"';
  }
  out_ += '>';
}

HtmlWriter& HtmlWriter::Open(std::string_view tag, std::initializer_list<HtmlAttribute> attributes) {
  StartTag(tag, attributes);
  if (HoldsLines(tag)) out_ += '\n';
  open_.push_back(tag);
  return *this;
}

HtmlWriter& HtmlWriter::Close() {
  if (open_.empty()) return *this;
  const std::string_view tag = open_.back();
  open_.pop_back();
  out_ += "</";
  out_ += tag;
  out_ += '>';
  if (EndsLine(tag)) out_ += '\n';
  return *this;
}

HtmlWriter& HtmlWriter::Element(std::string_view tag, std::initializer_list<HtmlAttribute> attributes,
                                std::string_view text) {
  StartTag(tag, attributes);
  AppendEscaped(out_, text);
  out_ += "</";
  out_ += tag;
  out_ += '>';
  if (EndsLine(tag)) out_ += '\n';
  return *this;
}

HtmlWriter& HtmlWriter::Void(std::string_view tag, std::initializer_list<HtmlAttribute> attributes) {
  StartTag(tag, attributes);
  out_ += '\n';
  return *this;
}

HtmlWriter& HtmlWriter::Empty(std::string_view tag, std::initializer_list<HtmlAttribute> attributes) {
  return Element(tag, attributes, "");
}

HtmlWriter& HtmlWriter::Text(std::string_view text) {
  AppendEscaped(out_, text);
  return *this;
}

std::string HtmlWriter::Finish() {
  while (!open_.empty()) Close();
  return std::move(out_);
}

}  // namespace varnatek
