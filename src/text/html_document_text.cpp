/*
 * Parses the markup with gumbo and walks the body depth-first with an explicit stack, feeding text
 * nodes and element boundaries to Layout, which merges requested line breaks and collapses spaces
 * into the returned string. Each shown element is visited twice: on entry, where hidden tags are
 * skipped with their subtree, br writes a break, a cell gets a tab and a block asks for breaks;
 * and on leaving, where a block asks for breaks again. Each step carries how many enclosing
 * elements keep white space, so text under pre keeps its spaces and line breaks.
 */
#include "text/html_document_text.h"

#include <gumbo.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace leafcast {
namespace {

struct OutputFree {
  // Frees the tree when output leaves scope, including on the early return for a page without
  // body.
  void operator()(GumboOutput* output) const {
    gumbo_destroy_output(&kGumboDefaultOptions, output);
  }
};

// Parse errors are of no use here, and recording them is most of the cost of
// deeply nested pages.
const GumboOptions& ParseOptions() {
  // Built once, on the first call; a copy of the defaults with only the error limit changed.
  static const GumboOptions options = [] {
    GumboOptions o = kGumboDefaultOptions;
    o.max_errors = 0;
    return o;
  }();
  return options;
}

bool IsHidden(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_DATALIST:
      return true;
    default:
      return false;
  }
}

// Line breaks a block asks for around itself; 0 for inline content.
int BlockBreaks(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_P:
      return 2;
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DETAILS:
    case GUMBO_TAG_DIR:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_HGROUP:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_LEGEND:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_LISTING:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_MARQUEE:
    case GUMBO_TAG_MENU:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_OPTION:
    case GUMBO_TAG_PLAINTEXT:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_SUMMARY:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_XMP:
      return 1;
    default:
      return 0;
  }
}

bool KeepsWhiteSpace(GumboTag tag) {
  return tag == GUMBO_TAG_PRE || tag == GUMBO_TAG_TEXTAREA || tag == GUMBO_TAG_LISTING ||
         tag == GUMBO_TAG_PLAINTEXT || tag == GUMBO_TAG_XMP;
}

bool IsCollapsible(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Builds the text with the line-break and space rules of the layout: breaks
// a block asks for are merged and only written before further text, and
// spaces at line starts and before breaks vanish.
class Layout {
 public:
  // Outside kept text, a run of collapsible characters only marks one pending space, written
  // before the next character and never at a line start; inside kept text CR is dropped and LF
  // becomes a CR LF break. Example: "  a \n b" at a line start gives "a b".
  void Text(std::string_view text, bool keep_white_space) {
    for (char c : text) {
      if (keep_white_space) {
        if (c == '\r') continue;
        if (c == '\n') {
          LineBreak();
        } else {
          Put(c);
        }
      } else if (IsCollapsible(c)) {
        if (!line_start_) space_ = true;
      } else {
        Put(c);
      }
    }
  }

  void LineBreak() {
    FlushBreaks();
    out_ += "\r\n";
    line_start_ = true;
    space_ = false;
  }

  // Keeps the largest request rather than adding them, so a div ending right after a p asks for 2
  // breaks, not 3; the breaks are only written when later text or a br flushes them.
  void RequireBreaks(int count) {
    if (count > breaks_) breaks_ = count;
    space_ = false;
    line_start_ = true;
  }

  void Tab() {
    Put('\t');
    // Blanks right after the tab are then dropped as at a line start.
    line_start_ = true;
  }

  bool AtLineStart() const { return line_start_; }

  std::string Take() { return std::move(out_); }

 private:
  // Nothing is written while out_ is empty, so breaks before the first text vanish, as do breaks
  // still pending when Take is called. Example: after "a\r\n" from a br, a pending 2 adds only one
  // more CR LF.
  void FlushBreaks() {
    if (breaks_ > 0 && !out_.empty()) {
      // Breaks already written since the last text count towards those asked for.
      int written = 0;
      for (size_t i = out_.size();
           i >= 2 && out_.compare(i - 2, 2, "\r\n") == 0 && written < breaks_; i -= 2) {
        ++written;
      }
      for (int i = written; i < breaks_; ++i) out_ += "\r\n";
    }
    breaks_ = 0;
  }

  void Put(char c) {
    FlushBreaks();
    if (space_) out_ += ' ';
    space_ = false;
    line_start_ = false;
    out_ += c;
  }

  std::string out_;
  int breaks_ = 0;
  bool space_ = false;
  bool line_start_ = true;
};

// Searches only the direct children of the root; null when the root is no element or has no body
// child.
const GumboNode* FindBody(const GumboNode* root) {
  if (root->type != GUMBO_NODE_ELEMENT) return nullptr;
  const GumboVector& children = root->v.element.children;
  for (unsigned i = 0; i < children.length; ++i) {
    auto* child = static_cast<const GumboNode*>(children.data[i]);
    if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_BODY) return child;
  }
  return nullptr;
}

}  // namespace

std::string HtmlDocumentText(std::string_view html) {
  std::unique_ptr<GumboOutput, OutputFree> output(
      gumbo_parse_with_options(&ParseOptions(), html.data(), html.size()));
  if (!output || !output->root) throw std::runtime_error("the page could not be parsed");
  const GumboNode* body = FindBody(output->root);
  // A page without body gives empty text rather than an error.
  if (!body) return {};

  // Depth-first without recursion: deeply nested pages are common in hostile input.
  struct Step {
    const GumboNode* node;
    bool leaving;
    // Count of enclosing elements that keep white space; above zero, text is laid out as written.
    int preserve;
  };
  Layout layout;
  std::vector<Step> stack;
  const GumboVector& top = body->v.element.children;
  // Pushed in reverse so the first child is popped first, keeping document order.
  for (unsigned i = top.length; i-- > 0;) {
    stack.push_back({static_cast<const GumboNode*>(top.data[i]), false, 0});
  }
  while (!stack.empty()) {
    Step step = stack.back();
    stack.pop_back();
    const GumboNode* node = step.node;
    switch (node->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA:
        layout.Text(node->v.text.text, step.preserve > 0);
        break;
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        const GumboTag tag = node->v.element.tag;
        // Second visit, after all children: a block asks for its breaks again so following text
        // starts on a new line.
        if (step.leaving) {
          if (BlockBreaks(tag) > 0) layout.RequireBreaks(BlockBreaks(tag));
          break;
        }
        // Its children are never pushed, so the whole subtree is skipped.
        if (IsHidden(tag)) break;
        if (tag == GUMBO_TAG_BR) {
          layout.LineBreak();
          break;
        }
        // A cell not at a line start is set off from the previous cell by a tab.
        if ((tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) && !layout.AtLineStart()) layout.Tab();
        if (BlockBreaks(tag) > 0) layout.RequireBreaks(BlockBreaks(tag));
        const int preserve = step.preserve + (KeepsWhiteSpace(tag) ? 1 : 0);
        // Pushed below the children, so it is popped only after all of them.
        stack.push_back({node, true, preserve});
        const GumboVector& children = node->v.element.children;
        for (unsigned i = children.length; i-- > 0;) {
          stack.push_back({static_cast<const GumboNode*>(children.data[i]), false, preserve});
        }
        break;
      }
      default:
        break;
    }
  }
  return layout.Take();
}

}  // namespace leafcast
