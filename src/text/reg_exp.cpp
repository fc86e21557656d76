#include "text/reg_exp.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <optional>

#include "text/code_page.h"
#include "text/stop_check.h"

namespace leafcast {
namespace {

// Bounds that turn catastrophic backtracking into an error instead of a hang.
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kDepthLimit = 10'000'000;
constexpr uint32_t kHeapLimitKiB = 512 * 1024;
constexpr PCRE2_SIZE kJitStackStart = 32 * 1024;
constexpr PCRE2_SIZE kJitStackMax = 64 * 1024 * 1024;
// The engine's limits count per start position, so a search is run over
// slices of start positions: between slices it checks the stop request and
// the processor time the whole call has used. A slice grows while it is
// quick and shrinks to single positions when backtracking makes it slow.
constexpr size_t kFirstSlice = 256;
constexpr size_t kMaxSlice = size_t{1} << 20;
constexpr int64_t kQuickSliceNs = 2'000'000;
constexpr int64_t kSlowSliceNs = 20'000'000;
// No replacement result grows past this many bytes: the tokens for the
// subject and for the text before the match see the edited subject, so each
// match could double it.
constexpr size_t kMaxResultBytes = size_t{128} << 20;

std::atomic<int64_t> g_match_budget_ms{10'000};

// The thread's processor time is a system call (microseconds); the
// monotonic clock is read in user space.
int64_t ThreadCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

struct CodeFree {
  void operator()(pcre2_code* p) const { pcre2_code_free(p); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
};

pcre2_compile_context* CompileContext() {
  static pcre2_compile_context* const context = [] {
    pcre2_compile_context* c = pcre2_compile_context_create(nullptr);
    if (c) pcre2_set_newline(c, PCRE2_NEWLINE_ANY);
    return c;
  }();
  return context;
}

// One JIT stack per thread: an object is used by one thread at a time and a
// match never outlives the call, so objects on a thread can share it.
pcre2_jit_stack* ThreadJitStack() {
  struct Holder {
    pcre2_jit_stack* stack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
    ~Holder() {
      if (stack) pcre2_jit_stack_free(stack);
    }
  };
  thread_local Holder holder;
  return holder.stack;
}

std::string PcreMessage(int code) {
  PCRE2_UCHAR buffer[256];
  int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (n < 0) return "error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
}

uint32_t CompileFlags(RegExOptions options) {
  uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_USE_OFFSET_LIMIT;
  if (options & preCaseLess) flags |= PCRE2_CASELESS;
  if (options & preMultiLine) flags |= PCRE2_MULTILINE;
  if (options & preSingleLine) flags |= PCRE2_DOTALL;
  if (options & preExtended) flags |= PCRE2_EXTENDED;
  if (options & preAnchored) flags |= PCRE2_ANCHORED;
  if (options & preUnGreedy) flags |= PCRE2_UNGREEDY;
  if (options & preNoAutoCapture) flags |= PCRE2_NO_AUTO_CAPTURE;
  return flags;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

enum class CaseMode { kUpper, kLower, kFirst, kWords };

std::string ChangeCase(std::string_view utf8, CaseMode mode) {
  Text text = Utf8ToText(utf8);
  if (text.empty()) return {};
  Text out(text.size() * 3 + 8, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = 0;
  auto src = text.data();
  auto len = static_cast<int32_t>(text.size());
  auto cap = static_cast<int32_t>(out.size());
  switch (mode) {
    case CaseMode::kUpper:
      n = u_strToUpper(out.data(), cap, src, len, "", &status);
      break;
    case CaseMode::kLower:
    case CaseMode::kFirst:
      n = u_strToLower(out.data(), cap, src, len, "", &status);
      break;
    case CaseMode::kWords:
      n = u_strToTitle(out.data(), cap, src, len, nullptr, "", &status);
      break;
  }
  if (U_FAILURE(status)) return std::string(utf8);
  out.resize(static_cast<size_t>(n));
  if (mode == CaseMode::kFirst && !out.empty()) {
    size_t i = 0;
    UChar32 c;
    U16_NEXT(out.data(), i, out.size(), c);
    UChar32 upper = u_toupper(c);
    Text first;
    if (U_IS_BMP(upper)) {
      first.push_back(static_cast<char16_t>(upper));
    } else {
      first.push_back(U16_LEAD(upper));
      first.push_back(U16_TRAIL(upper));
    }
    out.replace(0, i, first);
  }
  return TextToUtf8(out);
}

}  // namespace

struct TRegExp::Impl {
  std::string pattern;
  std::string subject;
  std::string replacement;
  RegExOptions options = 0;
  int start = 1;

  std::unique_ptr<pcre2_code, CodeFree> code;
  std::unique_ptr<pcre2_match_data, MatchDataFree> match_data;
  std::unique_ptr<pcre2_match_context, MatchContextFree> match_context;
  bool jit = false;
  bool sliced = false;  // whether a search may run over slices of start positions
  int capture_count = 0;
  uint32_t max_lookbehind = 0;

  // The processor time at the start of the outermost public call, which
  // bounds all the searches it makes; the processor time used by the call
  // when last read, and the monotonic clock then.
  int call_depth = 0;
  int64_t call_started_ns = 0;
  int64_t cpu_used_ns = 0;
  int64_t cpu_read_at_ns = 0;
  // When the call began by the monotonic clock, and whether call_started_ns
  // is known yet.
  int64_t call_began_ns = 0;
  bool cpu_anchored = false;

  // The last match: offsets of groups 0..count into the subject the search
  // ran on (PCRE2_UNSET for a group that took no part).
  bool found = false;
  int count = 0;
  std::vector<PCRE2_SIZE> offsets;

  // The text the current match's offsets refer to, and what a replacement
  // sees as the subject: prefix + view[region_start..].
  struct Source {
    std::string_view view;
    std::string_view prefix;
    size_t region_start = 0;
  };

  void Discard() {
    code.reset();
    match_data.reset();
    jit = false;
    ClearMatch();
  }

  void ClearMatch() {
    found = false;
    count = 0;
    offsets.clear();
  }

  void Compile() {
    if (code) return;
    if (pattern.empty()) {
      throw RegexError("check regex:" + pattern + ";" +
                       "TPerlRegEx.Compile() - Please specify a regular expression in RegEx first");
    }
    int error = 0;
    PCRE2_SIZE error_offset = 0;
    pcre2_code* compiled =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                      CompileFlags(options), &error, &error_offset, CompileContext());
    if (!compiled) {
      throw RegexError("TPerlRegEx.Compile() - Error in regex : " + pattern + "; at offset " +
                       std::to_string(error_offset) + ": " + PcreMessage(error));
    }
    std::unique_ptr<pcre2_code, CodeFree> owned(compiled);
    std::unique_ptr<pcre2_match_data, MatchDataFree> data(
        pcre2_match_data_create_from_pattern(compiled, nullptr));
    if (!data) throw RegexError("TPerlRegEx.Compile() - out of memory");
    if (!match_context) {
      match_context.reset(pcre2_match_context_create(nullptr));
      if (!match_context) throw RegexError("TPerlRegEx.Compile() - out of memory");
      pcre2_set_match_limit(match_context.get(), kMatchLimit);
      pcre2_set_depth_limit(match_context.get(), kDepthLimit);
      pcre2_set_heap_limit(match_context.get(), kHeapLimitKiB);
    }
    // Without the JIT the interpreter does the same work, only slower.
    jit = pcre2_jit_compile(compiled, PCRE2_JIT_COMPLETE) == 0;
    uint32_t captures = 0;
    pcre2_pattern_info(compiled, PCRE2_INFO_CAPTURECOUNT, &captures);
    pcre2_pattern_info(compiled, PCRE2_INFO_MAXLOOKBEHIND, &max_lookbehind);
    uint32_t all_options = 0;
    pcre2_pattern_info(compiled, PCRE2_INFO_ALLOPTIONS, &all_options);
    // An anchored search tries one position anyway; \G and the backtracking
    // verbs ((*COMMIT) ends the whole search) depend on where it started.
    sliced = !(all_options & PCRE2_ANCHORED) && pattern.find("\\G") == std::string::npos &&
             pattern.find("(*") == std::string::npos;
    capture_count = static_cast<int>(std::min<uint32_t>(captures, kMaxSubExpressions));
    code = std::move(owned);
    match_data = std::move(data);
    ClearMatch();
  }

  // Marks a public call; the outermost one starts the processor-time budget.
  class CallScope {
   public:
    explicit CallScope(Impl& impl) : impl_(impl) {
      if (impl_.call_depth++ == 0) {
        impl_.call_began_ns = MonotonicNs();
        impl_.cpu_anchored = false;
      }
    }
    ~CallScope() { --impl_.call_depth; }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

   private:
    Impl& impl_;
  };

  [[noreturn]] void Fail(const std::string& reason) const {
    throw RegexError("TPerlRegEx.Match() - Error in regex : " + pattern + "; " + reason);
  }

  void CheckBudget() {
    if (ThisThreadStopRequested()) throw StoppedError();
    if (call_depth == 0) return;
    const int64_t budget_ms = g_match_budget_ms.load();
    const int64_t budget_ns = budget_ms * 1'000'000;
    // A thread's processor time grows no faster than the clock, and reading
    // it is a system call: most calls end long before they could spend the
    // budget and never read it. A longer call reads it once a 64th of the
    // budget has passed and counts all the time before as processor time
    // (an overestimate by what the thread waited in that time); after that
    // it is read again only once the time since the last reading could
    // have used up the rest of the budget.
    const int64_t now = MonotonicNs();
    if (!cpu_anchored) {
      if (now - call_began_ns <= budget_ns / 64) return;
      cpu_anchored = true;
      call_started_ns = ThreadCpuNs() - (now - call_began_ns);
      cpu_used_ns = now - call_began_ns;
      cpu_read_at_ns = now;
    }
    if (cpu_used_ns + (now - cpu_read_at_ns) <= budget_ns) return;
    cpu_used_ns = ThreadCpuNs() - call_started_ns;
    cpu_read_at_ns = now;
    if (cpu_used_ns > budget_ns) {
      const std::string limit = budget_ms % 1000 == 0 ? std::to_string(budget_ms / 1000) + " s"
                                                      : std::to_string(budget_ms) + " ms";
      Fail("the search took more than " + limit +
           " (the pattern backtracks too much on this subject)");
    }
  }

  // Searches text from byte offset `from`; on success records the match.
  bool Search(std::string_view text, size_t from) {
    Compile();
    ClearMatch();
    if (from > text.size()) return false;
    CheckBudget();
    if (jit) pcre2_jit_stack_assign(match_context.get(), nullptr, ThreadJitStack());
    auto run = [&](size_t at, uint32_t flags) {
      return pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), at,
                         PCRE2_NOTEMPTY | flags, match_data.get(), match_context.get());
    };
    size_t at = from;
    size_t slice = kFirstSlice;
    int rc = PCRE2_ERROR_NOMATCH;
    // Slices are timed by the thread's processor time (the clock also counts
    // waiting for a core on a loaded machine), which is a system call; the
    // first slice of a search, where most searches end, goes untimed.
    for (bool first = true;; first = false) {
      const bool last = !sliced || text.size() - at <= slice;
      pcre2_set_offset_limit(match_context.get(), last ? PCRE2_UNSET : at + slice);
      const int64_t began = first || last ? 0 : ThreadCpuNs();
      rc = run(at, 0);
      // A subject too large for the JIT stack still gets an answer.
      if (rc == PCRE2_ERROR_JIT_STACKLIMIT) rc = run(at, PCRE2_NO_JIT);
      if (rc != PCRE2_ERROR_NOMATCH || last) break;
      // Nothing starts at or before at + slice: go on after it, at a
      // character's first byte.
      at += slice + 1;
      while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
      const int64_t took = first ? 0 : ThreadCpuNs() - began;
      if (took < kQuickSliceNs) {
        slice = std::min(slice * 2, kMaxSlice);
      } else if (took > kSlowSliceNs) {
        slice = std::max<size_t>(slice / 4, 1);
      }
      CheckBudget();
      if (at >= text.size()) break;
    }
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc < 0) {
      std::string reason = PcreMessage(rc);
      if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
          rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT) {
        reason += " (the pattern backtracks too much on this subject)";
      }
      Fail(reason);
    }
    int groups = rc > 0 ? rc - 1 : capture_count;
    count = std::min(groups, kMaxSubExpressions);
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match_data.get());
    offsets.assign(ovector, ovector + 2 * (count + 1));
    found = true;
    return true;
  }

  std::string_view Group(const Source& src, int n) const {
    if (!found || n < 0 || n > count) return {};
    PCRE2_SIZE b = offsets[2 * n];
    PCRE2_SIZE e = offsets[2 * n + 1];
    if (b == PCRE2_UNSET || e == PCRE2_UNSET || b > e || e > src.view.size()) return {};
    return src.view.substr(b, e - b);
  }

  int NameToNumber(std::string_view name) {
    Compile();
    std::string zero_terminated(name);
    int n = pcre2_substring_number_from_name(code.get(),
                                             reinterpret_cast<PCRE2_SPTR>(zero_terminated.c_str()));
    return n < 0 ? -1 : n;
  }

  // A group named by digits or by name.
  std::string_view GroupByReference(const Source& src, std::string_view ref) {
    if (ref.empty()) return {};
    if (std::all_of(ref.begin(), ref.end(), IsDigit)) {
      if (ref.size() > 2) return {};
      return Group(src, std::stoi(std::string(ref)));
    }
    return Group(src, NameToNumber(ref));
  }

  // Reads a group digit at s[i] (a second digit when that group exists);
  // returns the group number and advances i, or -1 without a digit.
  int ReadGroupNumber(std::string_view s, size_t& i) const {
    if (i >= s.size() || !IsDigit(s[i])) return -1;
    int n = s[i] - '0';
    ++i;
    if (i < s.size() && IsDigit(s[i])) {
      int two = n * 10 + (s[i] - '0');
      if (two <= capture_count) {
        n = two;
        ++i;
      }
    }
    return n;
  }

  static void CheckResultSize(size_t bytes) {
    if (bytes > kMaxResultBytes) {
      throw RegexError("TPerlRegEx.Replace() - the result would be larger than " +
                       std::to_string(kMaxResultBytes >> 20) + " MB");
    }
  }

  // The result of one expansion; `so_far` counts the bytes of the result
  // already made before it.
  struct Expansion {
    std::string text;
    size_t so_far = 0;

    void Append(std::string_view piece) {
      CheckResultSize(so_far + text.size() + piece.size());
      text.append(piece);
    }
  };

  // What the replacement sees before the match: the edited text in front of
  // the searched region, then the region up to the match.
  std::string TextBefore(const Source& src) const {
    std::string text(src.prefix);
    PCRE2_SIZE begin = offsets[0];
    if (begin >= src.region_start && begin <= src.view.size()) {
      text.append(src.view.substr(src.region_start, begin - src.region_start));
    }
    return text;
  }

  std::string_view TextAfter(const Source& src) const {
    PCRE2_SIZE end = offsets[1];
    return end <= src.view.size() ? src.view.substr(end) : std::string_view{};
  }

  // Each Expand* reads the token at tpl[i], an escape character with one more
  // character after it: when the token is its kind, it appends the token's
  // text and returns the position after it, otherwise npos.
  static constexpr size_t kNotThisToken = std::string_view::npos;

  // $1, \1, $12 (two digits when that group exists).
  size_t ExpandGroupNumber(std::string_view tpl, size_t i, const Source& src, Expansion& out) {
    size_t j = i + 1;
    int group = ReadGroupNumber(tpl, j);
    if (group < 0) return kNotThisToken;
    out.Append(Group(src, group));
    return j;
  }

  // \\, \$ and $$ stand for their second character.
  static size_t ExpandEscapedCharacter(std::string_view tpl, size_t i, Expansion& out) {
    const char c = tpl[i];
    const char next = tpl[i + 1];
    if ((c == '\\' && (next == '\\' || next == '$')) || (c == '$' && next == '$')) {
      out.text.push_back(next);
      return i + 2;
    }
    return kNotThisToken;
  }

  // ${name} and \g<name>, by name or number; unclosed, they are no token.
  size_t ExpandNamedGroup(std::string_view tpl, size_t i, const Source& src, Expansion& out) {
    const char c = tpl[i];
    const char next = tpl[i + 1];
    size_t open = std::string_view::npos;
    char closer = '\0';
    if (c == '$' && next == '{') {
      open = i + 2;
      closer = '}';
    } else if (c == '\\' && next == 'g' && i + 2 < tpl.size() && tpl[i + 2] == '<') {
      open = i + 3;
      closer = '>';
    }
    if (open == std::string_view::npos) return kNotThisToken;
    size_t close = tpl.find(closer, open);
    if (close == std::string_view::npos) return kNotThisToken;
    out.Append(GroupByReference(src, tpl.substr(open, close - open)));
    return close + 1;
  }

  // $& (the match), $` (before it), $' (after it), $+ (the last group) and
  // $_ (the whole subject); all but $_ also with "\".
  size_t ExpandMatchPart(std::string_view tpl, size_t i, const Source& src, Expansion& out) {
    switch (tpl[i + 1]) {
      case '&':
        out.Append(Group(src, 0));
        break;
      case '`':
        out.Append(TextBefore(src));
        break;
      case '\'':
        out.Append(TextAfter(src));
        break;
      case '+':
        out.Append(Group(src, count));
        break;
      case '_':
        if (tpl[i] != '$') return kNotThisToken;
        out.Append(src.prefix);
        if (src.region_start <= src.view.size()) out.Append(src.view.substr(src.region_start));
        break;
      default:
        return kNotThisToken;
    }
    return i + 2;
  }

  // \U1, \L1, \F1, \I1 (and lower-case letters): a group in upper case, in
  // lower case, with its first letter capital, or as a title.
  size_t ExpandCaseChange(std::string_view tpl, size_t i, const Source& src, Expansion& out) {
    if (tpl[i] != '\\') return kNotThisToken;
    std::optional<CaseMode> mode;
    switch (tpl[i + 1]) {
      case 'U':
      case 'u':
        mode = CaseMode::kUpper;
        break;
      case 'L':
      case 'l':
        mode = CaseMode::kLower;
        break;
      case 'F':
      case 'f':
        mode = CaseMode::kFirst;
        break;
      case 'I':
      case 'i':
        mode = CaseMode::kWords;
        break;
      default:
        return kNotThisToken;
    }
    size_t k = i + 2;
    int group = ReadGroupNumber(tpl, k);
    if (group < 0) return kNotThisToken;
    out.Append(ChangeCase(Group(src, group), *mode));
    return k;
  }

  // The replacement template with its tokens filled in from the current
  // match; anything that is no token stays as written.
  std::string Expand(std::string_view tpl, const Source& src, size_t so_far = 0) {
    Expansion out{{}, so_far};
    out.text.reserve(tpl.size());
    size_t i = 0;
    while (i < tpl.size()) {
      const char c = tpl[i];
      if ((c != '$' && c != '\\') || i + 1 >= tpl.size()) {
        out.text.push_back(c);
        ++i;
        continue;
      }
      size_t after = ExpandGroupNumber(tpl, i, src, out);
      if (after == kNotThisToken) after = ExpandEscapedCharacter(tpl, i, out);
      if (after == kNotThisToken) after = ExpandNamedGroup(tpl, i, src, out);
      if (after == kNotThisToken) after = ExpandMatchPart(tpl, i, src, out);
      if (after == kNotThisToken) after = ExpandCaseChange(tpl, i, src, out);
      if (after == kNotThisToken) {
        out.text.append(tpl.substr(i, 2));
        after = i + 2;
      }
      i = after;
    }
    CheckResultSize(so_far + out.text.size());
    return std::move(out.text);
  }

  // The number of bytes of the last `chars` characters of text.
  static size_t TailBytes(std::string_view text, size_t chars, size_t cap) {
    size_t i = text.size();
    size_t seen = 0;
    while (i > 0 && seen < chars && text.size() - i < cap) {
      --i;
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++seen;
    }
    return text.size() - i;
  }

  bool ReplaceAll(std::string_view replace_to) {
    CallScope call(*this);
    replacement = std::string(replace_to);
    if (!Search(subject, 0)) return false;
    // Each search must see the replaced text just before it (lookbehind, \b,
    // ^) exactly as if the subject had been edited in place. Editing in place
    // is quadratic on large pages, so the output grows separately and only
    // its last few characters are copied in front of the unsearched rest.
    const std::string& original = subject;
    const size_t window_chars = static_cast<size_t>(max_lookbehind) + 2;
    const size_t pad = window_chars * 4;
    std::string work;
    std::string out;
    out.reserve(original.size());
    Source src{original, {}, 0};
    size_t pos = 0;  // consumed part of the original
    size_t window = 0;
    int next_start = 1;
    while (true) {
      size_t match_begin = offsets[0];
      size_t match_end = offsets[1];
      if (match_begin < window || match_end <= match_begin) break;
      std::string inserted = Expand(replacement, src, out.size() + match_begin - window);
      out.append(src.view.substr(window, match_begin - window));
      out.append(inserted);
      pos += match_end - window;
      next_start = static_cast<int>(std::min<size_t>(out.size() + 1, INT_MAX));
      if (pos >= original.size()) break;
      if (work.empty()) {
        work.assign(pad, '\0');
        work.append(original);
      }
      window = TailBytes(out, window_chars, pad);
      char* base = work.data() + pad + pos - window;
      std::memcpy(base, out.data() + out.size() - window, window);
      src = Source{std::string_view(base, original.size() - pos + window), out, window};
      if (!Search(src.view, window)) break;
    }
    out.append(original, pos, std::string::npos);
    subject = std::move(out);
    ClearMatch();
    start = next_start;
    return true;
  }
};

TRegExp::TRegExp() : impl_(std::make_unique<Impl>()) {}
TRegExp::~TRegExp() = default;
TRegExp::TRegExp(TRegExp&& other) noexcept = default;
TRegExp& TRegExp::operator=(TRegExp&& other) noexcept = default;

const std::string& TRegExp::RegEx() const { return impl_->pattern; }

void TRegExp::SetRegEx(std::string_view pattern) {
  if (pattern == impl_->pattern) return;
  impl_->pattern = std::string(pattern);
  impl_->Discard();
}

const std::string& TRegExp::Subject() const { return impl_->subject; }

void TRegExp::SetSubject(std::string_view subject) {
  if (subject.size() > static_cast<size_t>(INT_MAX) - 1) {
    throw RegexError("TPerlRegEx.Subject - the subject is too large");
  }
  impl_->subject = std::string(subject);
  impl_->ClearMatch();
  impl_->start = 1;
}

RegExOptions TRegExp::Options() const { return impl_->options; }

void TRegExp::SetOptions(RegExOptions options) {
  if (options == impl_->options) return;
  impl_->options = options;
  impl_->Discard();
}

int TRegExp::Start() const { return impl_->start; }
void TRegExp::SetStart(int start) { impl_->start = start; }

const std::string& TRegExp::Replacement() const { return impl_->replacement; }
void TRegExp::SetReplacement(std::string_view replacement) {
  impl_->replacement = std::string(replacement);
}

void TRegExp::Compile() { impl_->Compile(); }

bool TRegExp::Match() {
  Impl::CallScope call(*impl_);
  if (!impl_->Search(impl_->subject, 0)) return false;
  impl_->start = static_cast<int>(impl_->offsets[1]) + 1;
  return true;
}

bool TRegExp::MatchAgain() {
  Impl::CallScope call(*impl_);
  size_t from = impl_->start > 1 ? static_cast<size_t>(impl_->start) - 1 : 0;
  if (!impl_->Search(impl_->subject, from)) return false;
  impl_->start = static_cast<int>(impl_->offsets[1]) + 1;
  return true;
}

std::string TRegExp::Replace() {
  Impl& d = *impl_;
  if (!d.found) return {};
  size_t begin = d.offsets[0];
  size_t end = d.offsets[1];
  std::string inserted =
      d.Expand(d.replacement, Impl::Source{d.subject, {}, 0}, d.subject.size() - (end - begin));
  d.subject.replace(begin, end - begin, inserted);
  d.start += static_cast<int>(inserted.size()) - static_cast<int>(end - begin);
  // The match is now the inserted text; its groups no longer exist.
  d.count = 0;
  d.offsets = {begin, begin + inserted.size()};
  return inserted;
}

bool TRegExp::ReplaceAll(std::string_view replace_to) { return impl_->ReplaceAll(replace_to); }

std::vector<std::string> TRegExp::Split(int limit) {
  Impl& d = *impl_;
  Impl::CallScope call(d);
  std::vector<std::string> pieces;
  if (limit == 1 || !Match()) {
    pieces.push_back(d.subject);
    return pieces;
  }
  size_t offset = 0;
  int n = 1;
  do {
    pieces.push_back(d.subject.substr(offset, d.offsets[0] - offset));
    offset = d.offsets[1];
    ++n;
  } while (!(limit > 1 && n >= limit) && MatchAgain());
  pieces.push_back(d.subject.substr(offset));
  return pieces;
}

bool TRegExp::FoundMatch() const { return impl_->found; }

std::string TRegExp::MatchedExpression() const { return SubExpressions(0); }

int TRegExp::MatchedExpressionOffset() const {
  return impl_->found ? static_cast<int>(impl_->offsets[0]) + 1 : 0;
}

int TRegExp::MatchedExpressionLength() const {
  return impl_->found ? static_cast<int>(impl_->offsets[1] - impl_->offsets[0]) : 0;
}

std::string TRegExp::SubExpressions(int n) const {
  return std::string(impl_->Group(Impl::Source{impl_->subject, {}, 0}, n));
}

int TRegExp::SubExpressionCount() const { return impl_->count; }

int TRegExp::NamedSubExpression(std::string_view name) { return impl_->NameToNumber(name); }

void TRegExp::Reset() { impl_->Discard(); }

void SetRegexMatchBudget(std::chrono::milliseconds budget) {
  g_match_budget_ms.store(budget.count());
}

}  // namespace leafcast
