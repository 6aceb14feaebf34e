// The command line, the run over the input and the exit status.
//
// Contract: every message goes to standard output; the exit status is 0 only
// when the whole input was read, scheduled and written. Barrier lines are
// written unchanged at their place, after the window before them.
#include <cstring>
#include <filesystem>
#include <new>

#include "tarnsched.h"

namespace {

constexpr const char *banner_scheduler = "tarnsched V0.1 - instruction scheduler";
constexpr const char *banner_module = "JRISC scheduler module V0.1";

struct Options {
  bool quiet = false;
  unsigned debug = 0;
  const char *input = nullptr;
  const char *output = nullptr;
};

// Ends a run: its status, announced under the barrier trace bit.
int raus(const SchedRun &run, int status) {
  if (run.debug & DEBUG_BARRIERS) std::printf("raus\n");
  return status;
}

// Takes decimal digits only and leaves mask untouched on failure; parse_arguments then falls
// through to its next branch, so "-debug=x" is reported as an unknown option.
bool parse_debug_mask(const char *text, unsigned &mask) {
  if (!*text) return false;
  unsigned long value = 0;
  for (const char *p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
    if (value > 0xffffffffUL) return false;
  }
  mask = static_cast<unsigned>(value);
  return true;
}

// false after the message of a bad argument.
bool parse_arguments(int argc, char **argv, Options &opt) {
  for (int i = 1; i < argc; ++i) {
    const char *arg = argv[i];
    if (std::strcmp(arg, "-quiet") == 0) {
      opt.quiet = true;
    } else if (std::strncmp(arg, "-debug=", 7) == 0 && parse_debug_mask(arg + 7, opt.debug)) {
    } else if (arg[0] == '-') {
      std::printf("Unknown option \"%s\"\n", arg);
      return false;
    } else if (!opt.input) {
      opt.input = arg;
    } else if (!opt.output) {
      opt.output = arg;
    } else {
      std::printf("Only one input file allowed\n");
      return false;
    }
  }
  return true;
}

bool sched_init(SchedRun &run) {
  run.setcc = 0;
  run.delay_slot_due = false;
  run.late_pending.reset();
  run.late_before_window.reset();
  run.window.clear();
  // schedule_file hands a window on as soon as it holds MAX_INS instructions, so this room
  // suffices.
  run.window.reserve(MAX_INS);
  return true;
}

// Opening the output for writing would empty the input first.
bool same_file(const char *a, const char *b) {
  // The files themselves are compared, so two spellings of one path or a link to it match. An
  // output that does not exist yet counts as different and can be created.
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

int run_files(SchedRun &run, const Options &opt) {
  std::FILE *in = std::fopen(opt.input, "rb");
  if (!in) {
    std::printf("Could not open input file \"%s\"\n", opt.input);
    return raus(run, 1);
  }
  std::FILE *out = same_file(opt.input, opt.output) ? nullptr : std::fopen(opt.output, "wb");
  if (!out) {
    std::fclose(in);
    std::printf("Could not open output file \"%s\"\n", opt.output);
    return raus(run, 1);
  }
  bool ok = schedule_file(run, in, out);
  bool read_failed = std::ferror(in);
  std::fclose(in);
  // fclose writes out what is still buffered, so its result counts too; it stands before ok so
  // that the file is closed in either case.
  bool written = std::fclose(out) == 0 && ok;
  // Tested first because schedule_file also returns false on a read error, and the message must
  // then name the input.
  if (read_failed) {
    std::printf("Could not read input file \"%s\"\n", opt.input);
    return raus(run, 1);
  }
  if (!written) {
    std::printf("Could not write output file \"%s\"\n", opt.output);
    return raus(run, 1);
  }
  return raus(run, 0);
}

int run_command_line(int argc, char **argv) {
  Options opt;
  SchedRun run;
  if (!parse_arguments(argc, argv, opt)) return raus(run, 1);
  run.debug = opt.debug;
  if (!opt.quiet || argc <= 1) std::printf("%s\n%s\n", banner_scheduler, banner_module);
  if (!sched_init(run)) {
    std::printf("sched_init failed\n");
    return raus(run, 1);
  }
  if (!opt.input) {
    std::printf("No input file\n");
    return raus(run, 1);
  }
  if (!opt.output) {
    std::printf("No output file\n");
    return raus(run, 1);
  }
  return run_files(run, opt);
}

}  // namespace

// Gathers movable lines into run.window and has it scheduled at each barrier, at MAX_INS
// instructions and at the end of the input.
bool schedule_file(SchedRun &run, std::FILE *in, std::FILE *out) {
  SchedInsn slot;
  bool ok = true;
  while (read_line(in, slot.text)) {
    std::string text = std::move(slot.text);
    slot = SchedInsn();  // a barrier's slot is read into again
    slot.text = std::move(text);
    classify_line(run, slot);
    if (slot.is_barrier()) {
      if (run.debug & DEBUG_BARRIERS) std::fprintf(run.trace, "Barrier: %s", slot.text.c_str());
      // The window's lines precede the barrier, so they are scheduled before the barrier changes
      // the pending registers. A load that is itself a barrier then counts as pending before the
      // next window. The call stands left of && so that one failure does not skip later windows.
      ok = schedule_window(run, out) && ok;
      track_late_writes(run, slot);
      std::fwrite(slot.text.data(), 1, slot.text.size(), out);
      continue;
    }
    // This may set stays_behind in slot, so it has to run before slot is moved into the window.
    track_late_writes(run, slot);
    run.window.push_back(std::move(slot));
    // mark_ready tracks window positions in a bitset of MAX_INS bits, so a window may grow no
    // further.
    if (run.window.size() < MAX_INS) continue;
    if (run.debug & DEBUG_BARRIERS)
      std::fprintf(run.trace, "MAX_INS reached: %s", run.window.back().text.c_str());
    ok = schedule_window(run, out) && ok;
  }
  ok = schedule_window(run, out) && ok;
  // ferror(out) catches a failed fwrite above. read_line returns false both at the end of the
  // input and on a read error; ferror(in) tells them apart.
  return ok && !std::ferror(out) && !std::ferror(in);
}

int tarnsched_main(int argc, char **argv) {
  try {
    return run_command_line(argc, argv);
  } catch (const std::bad_alloc &) {
    std::printf("Out of memory!\n");
    return 1;
  }
}
