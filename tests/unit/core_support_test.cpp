// Support services: the emitter's line window and its peephole seam, the
// traced allocator, and the generic sort.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "core_test_util.h"

namespace {

// An output stream whose text can be read back at any time.
class Output {
 public:
  // open_memstream brings buf_ and len_ up to date only on fflush or fclose, so read them through
  // text(), which flushes first.
  Output() { f_ = open_memstream(&buf_, &len_); }
  ~Output() {
    // Closing comes first because fclose may still write to the buffer. The buffer belongs to the
    // caller after that and is freed here.
    fclose(f_);
    free(buf_);
  }
  FILE *stream() { return f_; }
  std::string text() {
    fflush(f_);
    return std::string(buf_, len_);
  }

 private:
  char *buf_ = nullptr;
  size_t len_ = 0;
  FILE *f_;
};

// The peephole hook and the two switches are globals that reset_core_state leaves alone, so this
// fixture sets them itself before each test and removes the hook again afterwards.
class Emitter : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    asm_init();
    asm_peephole = nullptr;
    asm_disabled = false;
    no_inline_peephole = false;
  }
  void TearDown() override {
    asm_peephole = nullptr;
    asm_init();
    CoreTest::TearDown();
  }
  Output out;
};

TEST_F(Emitter, LinesWaitInTheWindow) {
  FILE *f = out.stream();
  asm_emit(f, "\tmove r%d,r%d\n", 1, 2);
  asm_emit(f, "\tadd r1,r2\n");
  // A line counts as complete when its newline arrives, even from a separate call, so these two
  // calls make one line in the window.
  asm_emit(f, "\tnop");
  asm_emit_char(f, '\n');
  EXPECT_EQ(out.text(), "");
  // The fourth complete line pushes the oldest one out, and three stay waiting. The label below
  // then pushes out the add in the same way.
  asm_emit(f, "\tjr t,L1\n");
  EXPECT_EQ(out.text(), "\tmove r1,r2\n");
  asm_emit(f, "L1:\n");
  EXPECT_EQ(out.text(), "\tmove r1,r2\n\tadd r1,r2\n");
  asm_flush(f);
  EXPECT_EQ(out.text(), "\tmove r1,r2\n\tadd r1,r2\n\tnop\n\tjr t,L1\nL1:\n");
}

TEST_F(Emitter, FlushDropsAnUnfinishedLine) {
  FILE *f = out.stream();
  // Only text up to the last newline is a line. The flush discards "partial", so the later "next"
  // starts a fresh line rather than continuing it.
  asm_emit(f, "done\npartial");
  asm_flush(f);
  EXPECT_EQ(out.text(), "done\n");
  asm_emit(f, "next\n");
  asm_flush(f);
  EXPECT_EQ(out.text(), "done\nnext\n");
}

// A peephole that deletes every "\tnop\n" and records what it was shown.
std::vector<std::pair<std::string, int>> seen;

bool drop_nops(AsmWindow *w, int newest, int count) {
  // The text is copied before any drop, since the slot can be reused once asm_drop_last has given
  // it up. The count includes the newest line.
  seen.emplace_back(w->lines[newest], count);
  if (strcmp(w->lines[newest], "\tnop\n") != 0) return false;
  asm_drop_last();
  return true;
}

TEST_F(Emitter, PeepholeSeesTheNewestLineAndMayDropIt) {
  // The record is a global shared with the InlineAssembly test, so each of the two clears it
  // before installing the hook.
  seen.clear();
  asm_peephole = drop_nops;
  FILE *f = out.stream();
  asm_emit(f, "a\nb\n\tnop\nc\n\tnop\n\tnop\nd\ne\nf\n");
  asm_flush(f);
  EXPECT_EQ(out.text(), "a\nb\nc\nd\ne\nf\n");
  // After a drop the peephole runs again on the line that is newest now.
  std::vector<std::pair<std::string, int>> want = {
      {"a\n", 1}, {"b\n", 2}, {"\tnop\n", 3}, {"b\n", 2}, {"c\n", 3}, {"\tnop\n", 4},
      {"c\n", 3}, {"\tnop\n", 4}, {"c\n", 3}, {"d\n", 4}, {"e\n", 4}, {"f\n", 4},
  };
  EXPECT_EQ(seen, want);
}

bool rewrite_three(AsmWindow *w, int newest, int count) {
  // The two slots before the newest hold lines of the current text only when the count is at least
  // 3. After the rewrite the newest line is the barrier, so running the hook again changes nothing
  // and returns false.
  if (count < 3 || strcmp(w->lines[newest], "\tnop ;bds\n") != 0) return false;
  // The window is a ring. Adding ASM_WINDOW - 1 before the modulo steps back one slot without
  // going negative: from slot 0 it gives slot ASM_WINDOW - 1.
  int branch = (newest + ASM_WINDOW - 1) % ASM_WINDOW;
  int before = (branch + ASM_WINDOW - 1) % ASM_WINDOW;
  // Both texts are copied out first, because writing either slot destroys the text the other one
  // needs.
  std::string candidate = w->lines[before];
  std::string jump = w->lines[branch];
  snprintf(w->lines[before], ASM_LINE_SIZE, "%s", jump.c_str());
  snprintf(w->lines[branch], ASM_LINE_SIZE, "%s", candidate.c_str());
  snprintf(w->lines[newest], ASM_LINE_SIZE, "# barrier\n");
  return true;
}

TEST_F(Emitter, PeepholeRewritesLinesInPlace) {
  asm_peephole = rewrite_three;
  FILE *f = out.stream();
  asm_emit(f, "\tload (r1),r2\n\tjr t,L3\n\tnop ;bds\n");
  asm_flush(f);
  EXPECT_EQ(out.text(), "\tjr t,L3\n\tload (r1),r2\n# barrier\n");
}

TEST_F(Emitter, OverlongLinesPassWhole) {
  FILE *f = out.stream();
  std::string big(3000, 'x');
  asm_emit(f, "first\n");
  // This text has no newline yet, and the next call continues the same line. Both parts must come
  // out joined and uncut, after the earlier "first" and before "after".
  asm_emit(f, "%s", big.c_str());
  asm_emit(f, "%s\nafter\n", big.c_str());
  asm_flush(f);
  EXPECT_EQ(out.text(), "first\n" + big + big + "\nafter\n");
  // The newline and the terminating NUL take the remaining two bytes of the slot.
  std::string exact(ASM_LINE_SIZE - 2, 'y');  // with its newline it just fits
  asm_emit(f, "%s\n", exact.c_str());
  asm_flush(f);
  EXPECT_EQ(out.text(), "first\n" + big + big + "\nafter\n" + exact + "\n");
}

TEST_F(Emitter, NumbersAndConstants) {
  FILE *f = out.stream();
  asm_emit_number(f, -12, false);
  asm_emit_char(f, ' ');
  // With the last argument true the value is printed as unsigned 64-bit, so -1 becomes 2^64 - 1.
  asm_emit_number(f, -1, true);
  asm_emit_char(f, ' ');
  ConstValue c;
  int_to_const(&c, CHAR, -3);
  asm_emit_const(f, &c, CHAR);
  asm_emit_char(f, ' ');
  // The type passed in decides how the stored char is read: the same -3 prints as 256 - 3 = 253
  // when unsigned.
  asm_emit_const(f, &c, CHAR | UNSIGNED);
  asm_emit_char(f, ' ');
  int_to_const(&c, POINTER, 0xFFFFFFF0);
  asm_emit_const(f, &c, POINTER);
  asm_emit_char(f, ' ');
  asm_emit_const(f, &c, DOUBLE);
  // Without this newline the flush would discard everything above as an unfinished line.
  asm_emit_char(f, '\n');
  asm_flush(f);
  EXPECT_EQ(out.text(), "-12 18446744073709551615 -3 253 4294967280 fp-constant\n");
}

// asm_format against the host's vsnprintf: the same text and the same
// result for the conversions it does itself and for those it hands on, in
// a buffer of every size from none to roomy (so every cut is checked).
__attribute__((format(printf, 3, 4))) int host_format(char *buf, size_t size, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(buf, size, format, ap);
  va_end(ap);
  return n;
}

int ours(char *buf, size_t size, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = asm_format(buf, size, format, ap);
  va_end(ap);
  return n;
}

// Passes the same arguments to both formatters. The longest text in the calls below has 65
// characters, so sizes up to 95 cover both cut and complete results.
template <class... Args>
void agrees(const char *format, Args... args) {
  for (size_t size = 0; size < 96; size++) {
    // Each buffer has one byte more than the size passed on, and all bytes start as '#'. Comparing
    // the whole vectors therefore also shows a write past the size, or a changed byte after the
    // NUL.
    std::vector<char> a(size + 1, '#'), b(size + 1, '#');
    int n = host_format(a.data(), size, format, args...);
    // The result is the length of the uncut text, so it must be the same for every size, including
    // 0.
    EXPECT_EQ(ours(b.data(), size, format, args...), n) << format << " size " << size;
    EXPECT_EQ(std::string(b.begin(), b.end()), std::string(a.begin(), a.end())) << format << " size " << size;
  }
}

TEST(AsmFormat, AgreesWithVsnprintfAtEveryBufferSize) {
  agrees("\tmovei\t%s,%s\n", "_table+4", "r30");
  // INT32_MIN is the edge case for a digit loop, as its magnitude does not fit in an int.
  // INT64_MIN plays that part in the next call.
  agrees("%d %d %d %u %x", 0, -7, INT32_MIN, 4294967295u, 0xdeadbeefu);
  agrees("%ld|%lu|%lx|%lld|%llu|%llx", -5L, 5UL, 255UL, static_cast<long long>(INT64_MIN),
         static_cast<unsigned long long>(UINT64_MAX), 0x123456789abcdefULL);
  agrees("100%% %c%c.", 'o', 'k');
  agrees("%5d|%-3s|%08x", 42, "a", 0x1fu);  // flags and widths: the host's own work
  agrees("l%d-((((l%d-l%d)&0xffffff00)==((l%d-l%d)&0xffffff00))*(l%d-l%d))", 9, 16, 15, 9, 15, 9, 12);
}

TEST_F(Emitter, InlineAssembly) {
  seen.clear();
  asm_peephole = drop_nops;
  FILE *f = out.stream();
  asm_emit(f, "one\n");
  // The text has no newline of its own; asm_emit_inline adds it. That makes the line equal to
  // "\tnop\n", so the hook drops it.
  asm_emit_inline(f, "\tnop");
  asm_emit(f, "two\n");
  asm_flush(f);
  EXPECT_EQ(out.text(), "one\ntwo\n");  // went through the window and its peephole
  no_inline_peephole = true;
  asm_emit(f, "three\n");
  // With the switch set, the nop survives although the hook is still installed, and it reaches the
  // stream without an asm_flush.
  asm_emit_inline(f, "\tnop");
  EXPECT_EQ(out.text(), "one\ntwo\nthree\n\tnop\n");  // the window was flushed first
}

TEST_F(Emitter, NothingWithoutAStreamOrUnderWpo) {
  asm_emit(nullptr, "lost\n");
  asm_disabled = true;
  asm_emit(out.stream(), "lost\n");
  asm_emit_inline(out.stream(), "lost");
  // Text emitted while disabled is discarded, not held back: enabling the emitter again and
  // flushing still writes nothing.
  asm_disabled = false;
  asm_flush(out.stream());
  EXPECT_EQ(out.text(), "");
}

// ---------------------------------------------------------------------------
// Memory

class Memory : public CoreTest {};

TEST_F(Memory, ZeroSizeIsAUsableByte) {
  unsigned char *p = static_cast<unsigned char *>(alloc_or_die(0));
  p[0] = 7;
  EXPECT_EQ(p[0], 7);
  release_block(p);
  release_block(nullptr);
  // Reallocating a null pointer acts as a plain allocation. The four bytes copied next include the
  // NUL, so the string can be compared after the block has grown.
  char *q = static_cast<char *>(realloc_or_die(nullptr, 4));
  memcpy(q, "abc", 4);
  q = static_cast<char *>(realloc_or_die(q, 4000));
  EXPECT_STREQ(q, "abc");
  release_block(q);
  EXPECT_EQ(copy_string(nullptr), nullptr);
}

TEST_F(Memory, DmallocFillsAndKeepsSizes) {
  dmalloc = true;
  unsigned char *p = static_cast<unsigned char *>(alloc_or_die(16));
  for (int i = 0; i < 16; i++) EXPECT_EQ(p[i], 0xAA);
  uint64_t header;
  memcpy(&header, p - 8, 8);
  // Under dmalloc the 8 bytes before the returned pointer hold the whole size, header included: 16
  // + 8 = 24, and after the realloc 40 + 8 = 48.
  EXPECT_EQ(header, 24u);
  memset(p, 1, 16);
  p = static_cast<unsigned char *>(realloc_or_die(p, 40));
  memcpy(&header, p - 8, 8);
  EXPECT_EQ(header, 48u);
  EXPECT_EQ(p[15], 1);
  // The block is released while dmalloc is still on, because its pointer lies 8 bytes past the
  // header.
  release_block(p);
  dmalloc = false;
}

TEST_F(Memory, TracesCalls) {
  debug_flags = 0x8000;
  dmalloc = true;
  testing::internal::CaptureStdout();
  void *p = alloc_or_die(1);
  release_block(p);
  release_block(nullptr);
  std::string trace = testing::internal::GetCapturedStdout();
  debug_flags = 0;
  dmalloc = false;
  EXPECT_NE(trace.find("malloc "), std::string::npos);
  // One requested byte plus the 8-byte dmalloc header gives the traced size 9.
  EXPECT_NE(trace.find(" (s=9)\n"), std::string::npos);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 3);
  // "free (nil)\n" is 11 characters long, so this holds only if the release of the null pointer is
  // the last line of the trace.
  EXPECT_EQ(trace.rfind("free (nil)\n"), trace.size() - 11);
}

TEST_F(Memory, TrackingCatchesAForeignBlock) {
  debug_flags = 0x10000;
  void *p = alloc_or_die(8);
  EXPECT_EQ(tracked_block_count(), 1u);
  release_block(p);
  EXPECT_EQ(tracked_block_count(), 0u);
  // The block comes straight from malloc, so the tracker does not know it and the program exits
  // with status 1. EXPECT_EXIT runs the statement in a child process, which leaves this process
  // and its tracked count as they were.
  EXPECT_EXIT(release_block(malloc(8)), ::testing::ExitedWithCode(1), "");
  debug_flags = 0;
  release_tracked_blocks();
}

// ---------------------------------------------------------------------------
// Sorting

int compare_ints(const void *a, const void *b) {
  int x, y;
  memcpy(&x, a, sizeof x);
  memcpy(&y, b, sizeof y);
  // Subtracting x - y could overflow for values far apart; the two comparisons give -1, 0 or 1 for
  // any pair.
  return (x > y) - (x < y);
}

// Three bytes without padding, so the sort has to move elements whose size is not a multiple of a
// machine word.
struct Triple {
  unsigned char key, a, b;
};

int compare_triples(const void *a, const void *b) {
  // Both keys are promoted to int, so the difference stays within -255 to 255 and cannot overflow.
  return static_cast<const Triple *>(a)->key - static_cast<const Triple *>(b)->key;
}

TEST(Sort, MatchesTheStandardSort) {
  std::mt19937 rng(12345);
  for (size_t n : {0, 1, 2, 3, 5, 16, 17, 100, 1000}) {
    // A range of 2 fills the larger arrays with duplicates, while the wide range gives mostly
    // distinct values. The fixed seed makes a failure repeatable.
    for (int range : {2, 1000000}) {
      std::vector<int> v(n);
      for (int &x : v) x = static_cast<int>(rng() % range);
      std::vector<int> want = v;
      std::sort(want.begin(), want.end());
      qsort_generic(v.data(), v.size(), sizeof(int), compare_ints);
      EXPECT_EQ(v, want) << n << " " << range;
    }
  }
  std::vector<int> sorted(500), reversed(500);
  for (int i = 0; i < 500; i++) sorted[i] = i, reversed[i] = 500 - i;
  qsort_generic(reversed.data(), reversed.size(), sizeof(int), compare_ints);
  qsort_generic(sorted.data(), sorted.size(), sizeof(int), compare_ints);
  EXPECT_TRUE(std::is_sorted(reversed.begin(), reversed.end()));
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
}

TEST(Sort, OddElementSizes) {
  std::vector<Triple> v;
  // 37 and 50 have no common factor, so the keys are 0 to 49 once each in mixed order: 0, 37, 24,
  // 11 and so on. After sorting, element i must have key i.
  for (int i = 0; i < 50; i++) v.push_back(Triple{static_cast<unsigned char>((i * 37) % 50), 1, 2});
  qsort_generic(v.data(), v.size(), sizeof(Triple), compare_triples);
  for (int i = 0; i < 50; i++) {
    EXPECT_EQ(v[i].key, i);
    // The constant a and b show that whole elements were moved, not just their keys.
    EXPECT_EQ(v[i].a, 1);
    EXPECT_EQ(v[i].b, 2);
  }
}

}  // namespace
