// Writing the elements of a page.
#include "site/html_writer.h"

#include <algorithm>
#include <cstdint>

namespace varnatek {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool HoldsLines(std::string_view tag) {
  constexpr std::string_view kContainers[] = {"html",   "head",    "body", "header", "main",  "nav",
                                              "footer", "section", "ul",   "table",  "thead", "tbody",
                                              "svg",    "figure",  "dl",   "div"};
  return std::find(std::begin(kContainers), std::end(kContainers), tag) != std::end(kContainers);
}

// Elements after whose end tag a line ends, so that a page reads (and
// differs in git) line by line, and the containers among them, whose start
// tag ends a line too.
bool EndsLine(std::string_view tag) {
  constexpr std::string_view kBlocks[] = {"h1",    "h2",    "p",  "li", "caption",
                                          "title", "style", "tr", "dt", "dd"};
  return std::find(std::begin(kBlocks), std::end(kBlocks), tag) != std::end(kBlocks) || HoldsLines(tag);
}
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

}  // namespace

void AppendEscaped(std::string& out, std::string_view text) {
  while (!text.empty()) {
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

HtmlWriter::HtmlWriter(std::string_view lang) {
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
