/*
 * Turns a pattern into a small program of steps, then runs that program over a text.
 * compile_pattern decodes the pattern into code points, pattern_reader descends through them and
 * leaves a tree of nodes linked by index, and emitter flattens the tree into the steps that
 * pattern_found walks. Classes are stored in the compiled pattern while the tree is read and steps
 * afterwards, with the steps naming classes by number. The error text is also a signal: it starts
 * empty, and the reader takes a non-empty one as a refusal already made.
 */
#include "schema_pattern.h"

#include <algorithm>

namespace {

const char32_t last_code_point = 0x10FFFF;
const std::size_t most_steps = 65536;  // a pattern past it is refused, not searched slowly
// Bounds the recursion from choice through sequence and atom back to choice, and with it the depth
// of the tree that emit recurses over.
const int deepest_group = 100;

// One code point of UTF-8 text at *at, moving past it; a byte that starts no
// code point reads as U+FFFD on its own.
char32_t next_code_point(const std::string& text, std::size_t* at) {
  const unsigned char first = static_cast<unsigned char>(text[*at]);
  const int length = first < 0x80 ? 1 : (first >> 5) == 6 ? 2 : (first >> 4) == 14 ? 3
                                       : (first >> 3) == 30 ? 4 : 0;
  // A sequence that the end of the text cuts off is given up here, before the bytes it lacks would
  // be read.
  if (length == 0 || *at + static_cast<std::size_t>(length) > text.size()) {
    ++*at;
    return first < 0x80 ? first : 0xFFFD;
  }
  // Keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for four. C3
  // A9 gives 3, then 3 << 6 | 0x29, which is U+00E9.
  char32_t c = length == 1 ? first : first & (0x7Fu >> length);
  for (int i = 1; i < length; ++i) {
    const unsigned char more = static_cast<unsigned char>(text[*at + static_cast<std::size_t>(i)]);
    // Moves past the lead byte alone, so that the bytes after it are read again and an ASCII
    // character among them is not lost.
    if ((more >> 6) != 2) {
      ++*at;
      return 0xFFFD;
    }
    c = (c << 6) | (more & 0x3Fu);
  }
  *at += static_cast<std::size_t>(length);
  return c;
}

// With no ranges the answer is negated itself: [] matches nothing, and [^] matches whatever code
// point comes.
bool in_class(const char_class& klass, char32_t c) {
  for (const auto& range : klass.ranges)
    if (c >= range.first && c <= range.second)
      return !klass.negated;
  return klass.negated;
}

// The ranges of every code point that the ranges of klass leave out.
std::vector<std::pair<char32_t, char32_t>> complement(const char_class& klass) {
  auto ranges = klass.ranges;
  // Once sorted, the gaps show in one pass, with from as the lowest code point not yet covered.
  // The range '0' to '9' leaves 0 to '/' and ':' to U+10FFFF.
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<char32_t, char32_t>> out;
  char32_t from = 0;
  for (const auto& range : ranges) {
    if (range.first > from)
      out.push_back({from, range.first - 1});
    // The maximum keeps from where it is when a range lies inside an earlier one.
    from = std::max(from, static_cast<char32_t>(range.second + 1));
  }
  if (from <= last_code_point)
    out.push_back({from, last_code_point});
  return out;
}

// Expects one of d, D, w, W, s and S: another letter would fall to the default and be read as
// white space. A capital has the ranges of its small letter, with negated set.
char_class escape_class(char32_t letter) {
  char_class klass;
  switch (letter) {
    case 'd': case 'D': klass.ranges = {{'0', '9'}}; break;
    case 'w': case 'W': klass.ranges = {{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}}; break;
    default:  // s, S: ECMA-262's white space and line terminators
      klass.ranges = {{'\t', '\r'}, {' ', ' '}, {0xA0, 0xA0}, {0x1680, 0x1680},
                      {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F},
                      {0x205F, 0x205F}, {0x3000, 0x3000}, {0xFEFF, 0xFEFF}};
  }
  klass.negated = letter == 'D' || letter == 'W' || letter == 'S';
  return klass;
}

enum node_kind { node_class, node_sequence, node_choice, node_repeat, node_begin, node_end };

// Which fields count depends on kind: klass for node_class, parts in pattern order for a sequence
// or a choice, and one part with its bounds for a repeat. The parts are indices into
// pattern_reader::nodes.
struct pattern_node {
  node_kind kind = node_class;
  int klass = 0;
  std::vector<int> parts;
  int least = 0, most = -1;  // node_repeat; -1: no bound
};

pattern_node node_of(node_kind kind) {
  pattern_node node;
  node.kind = kind;
  return node;
}

// A recursive descent over p, with at as the cursor that its methods share. Both out and why must
// be set before the first call.
struct pattern_reader {
  std::u32string p;
  std::size_t at = 0;
  std::vector<pattern_node> nodes;
  compiled_pattern* out;
  std::string* why;
  int depth = 0;

  bool refuse(const std::string& what) {
    *why = what;
    return false;
  }
  bool more() const { return at < p.size(); }
  // Hands out an index, not a pointer, because the vector may move its nodes as it grows.
  int add(pattern_node node) {
    nodes.push_back(std::move(node));
    return static_cast<int>(nodes.size()) - 1;
  }
  int add_class(char_class klass) {
    out->classes.push_back(std::move(klass));
    pattern_node node = node_of(node_class);
    node.klass = static_cast<int>(out->classes.size()) - 1;
    return add(node);
  }
  int single(char32_t c) {
    char_class klass;
    klass.ranges = {{c, c}};
    return add_class(klass);
  }

  bool choice(int* node);
  bool sequence(int* node);
  bool atom(int* node);
  bool quantifier(int* least, int* most);
  bool number(int* value);
  bool escape(bool in_class, char_class* klass, char32_t* c);
  bool class_atom(char_class* set, char32_t* c);
  bool bracket(int* node);
};

// Stops at the end or at a ")", which it leaves for the caller: atom closes its group with it, and
// compile_pattern refuses it. The empty side of "a|" becomes an empty sequence, which matches
// without reading.
bool pattern_reader::choice(int* node) {
  pattern_node options = node_of(node_choice);
  for (;;) {
    int part = 0;
    if (!sequence(&part))
      return false;
    options.parts.push_back(part);
    if (!more() || p[at] != '|')
      break;
    ++at;
  }
  *node = options.parts.size() == 1 ? options.parts[0] : add(options);
  return true;
}

bool pattern_reader::sequence(int* node) {
  pattern_node parts = node_of(node_sequence);
  while (more() && p[at] != '|' && p[at] != ')') {
    int part = 0;
    if (!atom(&part))
      return false;
    int least = 0, most = 0;
    if (quantifier(&least, &most)) {
      // Applies to a bare anchor, as in "^*". In "(^)*" the part is a sequence node, so the repeat
      // is taken.
      if (nodes[static_cast<std::size_t>(part)].kind == node_begin ||
          nodes[static_cast<std::size_t>(part)].kind == node_end)
        return refuse("repeats an anchor");
      if (most >= 0 && most < least)
        return refuse("has a quantifier {n,m} with m below n");
      pattern_node repeat = node_of(node_repeat);
      repeat.parts = {part};
      repeat.least = least;
      repeat.most = most;
      part = add(repeat);
    } else if (!why->empty()) {
      return false;
    }
    parts.parts.push_back(part);
  }
  *node = add(parts);
  return true;
}

// False with why still empty means that no digit stood here; false with why set means that the
// count was refused.
bool pattern_reader::number(int* value) {
  const std::size_t start = at;
  *value = 0;
  while (more() && p[at] >= '0' && p[at] <= '9') {
    *value = *value * 10 + static_cast<int>(p[at] - '0');
    // Tested after each digit, so the value gets no higher than 1000009 and cannot overflow an
    // int.
    if (*value > 100000)
      return refuse("repeats more than 100000 times");
    ++at;
  }
  return at > start;
}

// Whether a quantifier follows, read into least and most; a "{" that starts
// none is a literal, as ECMA-262 reads it outside Unicode mode.
bool pattern_reader::quantifier(int* least, int* most) {
  if (!more())
    return false;
  const char32_t c = p[at];
  if (c == '*' || c == '+' || c == '?') {
    *least = c == '+' ? 1 : 0;
    *most = c == '?' ? 1 : -1;
    ++at;
  } else if (c == '{') {
    // Remembered so that a brace that starts no quantifier can be read again as text. "{2}" gives
    // 2 and 2, "{2,}" gives 2 and -1, "{2,5}" gives 2 and 5, while "{,5}" and "{2,x}" go back to
    // the brace.
    const std::size_t start = at++;
    if (!number(least)) {
      at = start;
      return false;
    }
    *most = *least;
    if (more() && p[at] == ',') {
      ++at;
      *most = -1;
      if (more() && p[at] != '}' && !number(most)) {
        at = start;
        return false;
      }
    }
    if (!more() || p[at] != '}') {
      at = start;
      return false;
    }
    ++at;
  } else {
    return false;
  }
  if (more() && p[at] == '?')  // lazy: the same matches are found
    ++at;
  return true;
}

// After a backslash: a class (\d) into *klass with *c 0, or a code point.
bool pattern_reader::escape(bool in_class, char_class* klass, char32_t* c) {
  if (!more())
    return refuse("ends in a lone backslash");
  const char32_t e = p[at++];
  *c = 0;
  const std::u32string classes = U"dDwWsS";
  if (classes.find(e) != std::u32string::npos) {
    *klass = escape_class(e);
    return true;
  }
  const auto hex = [&](int digits, char32_t* value) {
    *value = 0;
    for (int i = 0; i < digits; ++i, ++at) {
      if (!more())
        return false;
      const char32_t d = p[at];
      const int v = d >= '0' && d <= '9' ? static_cast<int>(d - '0')
                    : d >= 'a' && d <= 'f' ? static_cast<int>(d - 'a' + 10)
                    : d >= 'A' && d <= 'F' ? static_cast<int>(d - 'A' + 10) : -1;
      if (v < 0)
        return false;
      *value = *value * 16 + static_cast<char32_t>(v);
    }
    return true;
  };
  switch (e) {
    case 'n': *c = '\n'; return true;
    case 't': *c = '\t'; return true;
    case 'r': *c = '\r'; return true;
    case 'f': *c = '\f'; return true;
    case 'v': *c = '\v'; return true;
    case 'x': return hex(2, c) || refuse("has \\x without two hexadecimal digits");
    case 'u': return hex(4, c) || refuse("has \\u without four hexadecimal digits");
    case 'c':
      // The letter's value modulo 32 is the control code: \cJ is 74 % 32 = 10, a newline, and \cj,
      // 106 % 32, is the same.
      if (more() && ((p[at] >= 'a' && p[at] <= 'z') || (p[at] >= 'A' && p[at] <= 'Z'))) {
        *c = p[at++] % 32;
        return true;
      }
      return refuse("has \\c without a letter");
    case 'b':
      if (in_class) {
        *c = '\b';
        return true;
      }
      return refuse("uses a word boundary, which this validator does not implement");
    case 'B': return refuse("uses a word boundary, which this validator does not implement");
    case 'k': return refuse("uses a back-reference, which this validator does not implement");
    case 'p': case 'P':
      return refuse("uses a Unicode property, which this validator does not implement");
    default: break;
  }
  // Comes back as a range, since a *c of 0 is also what a class leaves. With a digit after it, as
  // in \01, it goes on to the refusal below.
  if (e == '0' && !(more() && p[at] >= '0' && p[at] <= '9')) {
    *c = 0;
    *klass = char_class{};
    klass->ranges = {{0, 0}};
    return true;
  }
  if (e >= '0' && e <= '9')
    return refuse("uses a back-reference, which this validator does not implement");
  // Letters with no meaning here are refused instead of standing for themselves. Punctuation
  // passes on, so "\." is a plain dot.
  if ((e >= 'a' && e <= 'z') || (e >= 'A' && e <= 'Z'))
    return refuse(std::string("uses the escape \\") + static_cast<char>(e) +
                  ", which this validator does not implement");
  *c = e;
  return true;
}

// One member of a bracket: a code point into *c, or a class into *set with
// *c left 0 and set->ranges filled.
bool pattern_reader::class_atom(char_class* set, char32_t* c) {
  *set = char_class{};
  // Reads p[at] unchecked: the caller must know that a code point is left, as bracket does before
  // both of its calls.
  if (p[at] != '\\') {
    *c = p[at++];
    return true;
  }
  ++at;
  if (!escape(true, set, c))
    return false;
  if (set->ranges.empty() && *c == 0)
    set->ranges = {{0, 0}};
  return true;
}

bool pattern_reader::bracket(int* node) {
  char_class klass;
  if (more() && p[at] == '^') {
    klass.negated = true;
    ++at;
  }
  for (;;) {
    if (!more())
      return refuse("has an unclosed [");
    // Holds for the first member too, so "[]" is an empty class and not the start of one that
    // contains "]".
    if (p[at] == ']') {
      ++at;
      break;
    }
    char_class set;
    char32_t from = 0;
    if (!class_atom(&set, &from))
      return false;
    // Whether the member is a single code point, which may come as a bare value or as a range with
    // equal ends. Only such a member may be the end of a range.
    const bool one = set.ranges.empty() || (set.ranges.size() == 1 && !set.negated &&
                                            set.ranges[0].first == set.ranges[0].second);
    if (!set.ranges.empty() && one)
      from = set.ranges[0].first;
    // A hyphen makes a range only between two members: in "[a-]" and "[-a]" it is a literal.
    if (more() && p[at] == '-' && at + 1 < p.size() && p[at + 1] != ']') {
      ++at;
      char_class upper;
      char32_t to = 0;
      if (!class_atom(&upper, &to))
        return false;
      const bool upper_one = upper.ranges.empty() ||
                             (upper.ranges.size() == 1 && !upper.negated &&
                              upper.ranges[0].first == upper.ranges[0].second);
      if (!one || !upper_one)
        return refuse("has a range in [] with a class at one end");
      if (!upper.ranges.empty())
        to = upper.ranges[0].first;
      if (to < from)
        return refuse("has a range in [] out of order");
      klass.ranges.push_back({from, to});
    } else if (one) {
      klass.ranges.push_back({from, from});
    } else {
      // The bracket has one negated flag for the whole of it, so a negated member such as \D in
      // "[\D5]" must be turned into plain ranges before it is merged.
      const auto ranges = set.negated ? complement(set) : set.ranges;
      klass.ranges.insert(klass.ranges.end(), ranges.begin(), ranges.end());
    }
  }
  *node = add_class(klass);
  return true;
}

// Called by sequence with a code point at hand that is neither "|" nor ")".
bool pattern_reader::atom(int* node) {
  const char32_t c = p[at++];
  switch (c) {
    case '^': *node = add(node_of(node_begin)); return true;
    case '$': *node = add(node_of(node_end)); return true;
    case '.': {
      char_class any;
      any.negated = true;
      any.ranges = {{'\n', '\n'}, {'\r', '\r'}, {0x2028, 0x2029}};
      *node = add_class(any);
      return true;
    }
    case '[': return bracket(node);
    case '*': case '+': case '?': return refuse("has a quantifier with nothing to repeat");
    case '(': {
      // Nothing is captured, so plain, "(?:" and named groups are all read as their contents
      // alone.
      if (more() && p[at] == '?') {
        if (at + 1 < p.size() && p[at + 1] == ':') {
          at += 2;
        } else if (at + 2 < p.size() && p[at + 1] == '<' && p[at + 2] != '=' &&
                   p[at + 2] != '!') {
          const std::size_t close = p.find('>', at);
          if (close == std::u32string::npos)
            return refuse("has an unclosed group name");
          at = close + 1;
        } else {
          return refuse("uses a look-around, which this validator does not implement");
        }
      }
      if (++depth > deepest_group)
        return refuse("nests groups more than 100 deep");
      if (!choice(node))
        return false;
      // Counts the groups that are open, so groups side by side do not add up towards the limit.
      --depth;
      if (!more() || p[at] != ')')
        return refuse("has an unclosed (");
      ++at;
      return true;
    }
    case '\\': {
      char_class klass;
      char32_t code = 0;
      if (!escape(false, &klass, &code))
        return false;
      *node = klass.ranges.empty() ? single(code) : add_class(klass);
      return true;
    }
    case '{': {
      // Steps back so that quantifier sees the brace. If it reads a whole quantifier there is
      // nothing before it to repeat; if not, it has returned to the brace, which is then taken as
      // a literal.
      --at;
      int least = 0, most = 0;
      if (quantifier(&least, &most))
        return refuse("has a quantifier with nothing to repeat");
      if (!why->empty())
        return false;
      ++at;
      *node = single(c);
      return true;
    }
    default: *node = single(c); return true;
  }
}

struct emitter {
  const std::vector<pattern_node>& nodes;
  compiled_pattern* out;
  std::string* why;

  int here() const { return static_cast<int>(out->steps.size()); }
  // Returns the step's index, so that a caller that does not know the target yet can fill in next
  // later. An index outlasts the growth of steps, where a reference might not.
  int push(pattern_op op, int next = 0) {
    out->steps.push_back({op, next, 0});
    return here() - 1;
  }
  bool emit(int n);
};

// Appends the steps of node n so that a match of it leaves by the step just after them. Sequences,
// repeats and the final op_match rely on this.
bool emitter::emit(int n) {
  // Tested on entry to each node, so nested counts stop early: "(a{1000}){1000}" asks for a
  // million steps but ends soon after 65536.
  if (out->steps.size() > most_steps) {
    *why = "is too large to search";
    return false;
  }
  const pattern_node& node = nodes[static_cast<std::size_t>(n)];
  switch (node.kind) {
    case node_class: out->steps.push_back({op_char_class, 0, node.klass}); return true;
    case node_begin: push(op_begin); return true;
    case node_end: push(op_end); return true;
    case node_sequence:
      for (const int part : node.parts)
        if (!emit(part))
          return false;
      return true;
    // "a|b" becomes 0 split to 3, 1 a, 2 jump to 4, 3 b. The last alternative needs no split and
    // no jump, as it runs straight on to step 4.
    case node_choice: {
      std::vector<int> jumps;
      for (std::size_t i = 0; i < node.parts.size(); ++i) {
        const bool last = i + 1 == node.parts.size();
        const int split = last ? -1 : push(op_split);
        if (!emit(node.parts[i]))
          return false;
        if (!last) {
          jumps.push_back(push(op_jump));
          out->steps[static_cast<std::size_t>(split)].next = here();
        }
      }
      for (const int jump : jumps)
        out->steps[static_cast<std::size_t>(jump)].next = here();
      return true;
    }
    case node_repeat: {
      // The required copies are written out in full, since the steps have no counter.
      for (int i = 0; i < node.least; ++i)
        if (!emit(node.parts[0]))
          return false;
      if (node.most < 0) {
        // "a{2,}" becomes 0 a, 1 a, 2 split to 5, 3 a, 4 jump to 2. The split is tried before each
        // further copy, so that the loop can be left there.
        const int loop = push(op_split);
        if (!emit(node.parts[0]))
          return false;
        push(op_jump, loop);
        out->steps[static_cast<std::size_t>(loop)].next = here();
        return true;
      }
      // Optional copies follow one another, each behind a split that leaves for the end. "a{1,3}"
      // becomes 0 a, 1 split to 5, 2 a, 3 split to 5, 4 a.
      std::vector<int> splits;
      for (int i = node.least; i < node.most; ++i) {
        splits.push_back(push(op_split));
        if (!emit(node.parts[0]))
          return false;
      }
      for (const int split : splits)
        out->steps[static_cast<std::size_t>(split)].next = here();
      return true;
    }
  }
  return true;
}

}  // namespace

// When this returns false, *out may hold part of a program with no op_match, and must not be
// searched.
bool compile_pattern(const std::string& pattern, compiled_pattern* out, std::string* why) {
  *out = compiled_pattern{};
  // Needed before reading: sequence and atom would take a text left from an earlier call for a
  // refusal.
  why->clear();
  pattern_reader reader;
  for (std::size_t at = 0; at < pattern.size();)
    reader.p += next_code_point(pattern, &at);
  reader.out = out;
  reader.why = why;
  int root = 0;
  if (!reader.choice(&root))
    return false;
  // What is left can only be a ")", since choice goes on past "|" and sequence past the rest.
  if (reader.more())
    return reader.refuse("has a ) with no ( before it");
  emitter e{reader.nodes, out, why};
  if (!e.emit(root))
    return false;
  // As the last step it also makes pc + 1 a valid index for the steps before it.
  e.push(op_match);
  return true;
}

// A search by all ways at once (Thompson's): each code point of the text is
// read once, against the steps that are live there.
bool pattern_found(const compiled_pattern& pattern, const std::string& text) {
  // Needs a pattern that compile_pattern accepted: the search starts at step 0, which an empty
  // program lacks.
  const std::size_t count = pattern.steps.size();
  std::vector<std::size_t> seen(count, 0);  // the round a step was last added in
  std::vector<int> live, next, stack;
  std::size_t round = 0;
  // Adds pc and what it leads to without reading, at pos; true where that
  // reaches the match.
  const auto add = [&](std::vector<int>* list, int start, std::size_t pos) {
    stack.assign(1, start);
    while (!stack.empty()) {
      const int pc = stack.back();
      stack.pop_back();
      // Limits a step to one visit a round. This keeps live no longer than the program, and ends
      // loops that read nothing, such as the one in "(a*)*".
      if (seen[static_cast<std::size_t>(pc)] == round)
        continue;
      seen[static_cast<std::size_t>(pc)] = round;
      const pattern_step& step = pattern.steps[static_cast<std::size_t>(pc)];
      switch (step.op) {
        case op_char_class: list->push_back(pc); break;
        // The order of the two ways does not matter, as the search asks whether there is a match
        // and not which one.
        case op_split: stack.push_back(step.next); stack.push_back(pc + 1); break;
        case op_jump: stack.push_back(step.next); break;
        case op_begin: if (pos == 0) stack.push_back(pc + 1); break;
        // Holds at the very end of the text alone, not before a final newline, just as op_begin
        // holds at offset 0 and not after a newline.
        case op_end: if (pos == text.size()) stack.push_back(pc + 1); break;
        case op_match: return true;
      }
    }
    return false;
  };
  // Rounds count from 1, because the zeros in seen would otherwise mark the whole program as
  // visited.
  ++round;
  // Finds matches that read nothing, and settles an empty text, for which the loop below does not
  // run.
  if (add(&live, 0, 0))
    return true;
  for (std::size_t pos = 0; pos < text.size();) {
    // Moves pos past c before the steps are added, so that "$" is judged at the place after c.
    const char32_t c = next_code_point(text, &pos);
    ++round;
    next.clear();
    for (const int pc : live)
      if (in_class(pattern.classes[static_cast<std::size_t>(
                       pattern.steps[static_cast<std::size_t>(pc)].klass)], c) &&
          add(&next, pc + 1, pos))
        return true;
    // For "ab" in "xab", x leaves step 0 live, a leaves steps 1 and 0, and b leads from step 1 to
    // the match.
    if (add(&next, 0, pos))  // a match may start anywhere
      return true;
    live.swap(next);
  }
  return false;
}
