// Cycle model. Requires: one ExecEvent per executed instruction, in
// order. Keeps a tick clock and, per register, the tick its pending value
// becomes usable. An instruction issues at the first tick at which its
// operands (and the flags, the divider, the external gateway) are ready;
// it then occupies 1 tick (movei 3, an indexed store 2). Results are
// usable 2 ticks after issue from the ALU, 1 after a move, 2 after a
// local load (4 indexed), external_load after an external one, 18 after
// div. A taken jump costs 2 more ticks after its delay slot, a taken jr 3.
// A local load/store directly after another costs 1 more. Code in main
// memory pays external_fetch ticks for every long word fetched.
#include "cycles.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace tarnsim {

CycleModel::CycleModel(const CycleParams &params, const Image &image) : p_(params) {
    uint32_t last = UINT32_MAX;
    for (const Symbol &s : image.symbols) {
        if (!s.function || s.address == last)
            continue;
        functions_.push_back(FunctionStats{s.name, s.address, 0, 0, 0});
        last = s.address;
    }
}

std::string CycleModel::describe() const {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "simple model: external load %d ticks, code in main memory %d ticks per long "
                  "word, write-back conflicts %s",
                  p_.external_load, p_.external_fetch, p_.writeback_conflicts ? "on" : "off");
    return buf;
}

uint64_t CycleModel::issue_time(const ExecEvent &e) {
    uint64_t t = now_;
    if (e.fetch_external) {
        uint32_t size = (e.traits & T_TWO_WORDS) ? 6 : 2;
        for (uint32_t a = e.pc & ~3u; a < e.pc + size; a += 4)
            if (int64_t(a) != fetched_long_) {
                t += p_.external_fetch;
                fetched_long_ = a;
            }
    }
    for (uint64_t r = e.reads; r; r &= r - 1)
        t = std::max(t, ready_[std::countr_zero(r)]);
    if (e.flags_read)
        t = std::max(t, flags_ready_);
    if (e.traits & T_DIV)
        t = std::max(t, div_free_);
    bool memory = e.traits & (T_LOAD | T_STORE);
    if (memory && last_local_memory_)
        t += 1;
    if (memory && !e.local_access) {
        t = std::max(t, gateway_free_);
        if ((e.traits & T_LOAD) && ext_loads_[0] > t && ext_loads_[1] > t)
            t = std::min(ext_loads_[0], ext_loads_[1]);
    }
    if (p_.writeback_conflicts && std::popcount(e.reads) >= 2) {
        bool alu_wb = last_alu_writes_ && last_alu_issue_ + 2 == t && !(e.reads & last_alu_writes_);
        bool move_wb = last_move_writes_ && last_move_issue_ + 1 == t && !(e.reads & last_move_writes_);
        if (alu_wb || move_wb)
            t += 1;
    }
    return t;
}

void CycleModel::retire(const ExecEvent &e, uint64_t issue) {
    unsigned t = e.traits;
    now_ = issue + ((t & T_TWO_WORDS) ? 3 : 1) + ((t & T_STORE) && (t & T_INDEXED) ? 1 : 0);
    uint64_t ready = issue + 1;
    if (t & T_ALU)
        ready = issue + 2;
    if (t & T_LOAD)
        ready = e.local_access ? issue + ((t & T_INDEXED) ? 4 : 2) : issue + p_.external_load;
    if (t & T_DIV)
        ready = div_free_ = issue + 18;
    for (uint64_t r = e.writes; r; r &= r - 1)
        ready_[std::countr_zero(r)] = ready;
    if ((t & T_LOAD) && !e.local_access) {
        uint64_t &slot = ext_loads_[0] < ext_loads_[1] ? ext_loads_[0] : ext_loads_[1];
        slot = ready;
    }
    if ((t & T_STORE) && !e.local_access)
        gateway_free_ = issue + p_.external_load;
    if (t & T_SETS_FLAGS)
        flags_ready_ = issue + 2;
    last_local_memory_ = (t & (T_LOAD | T_STORE)) && e.local_access;
    if (t & T_ALU) {
        last_alu_writes_ = e.writes;
        last_alu_issue_ = issue;
    } else if (e.writes) {
        last_move_writes_ = e.writes;
        last_move_issue_ = issue;
    }
    if (e.in_delay_slot && branch_penalty_) {
        now_ += branch_penalty_;
        branch_penalty_ = 0;
        fetched_long_ = -1; // the jump flushed the prefetch queue
    }
    if ((t & T_BRANCH) && e.taken)
        branch_penalty_ = e.opcode == 53 ? 3 : 2;
    if (!e.fetch_external)
        fetched_long_ = -1;
}

void CycleModel::executed(const ExecEvent &e) {
    uint64_t before = now_;
    retire(e, issue_time(e));
    ++count_;
    attribute(e, before);
}

size_t CycleModel::function_at(uint32_t pc) const {
    auto it = std::upper_bound(functions_.begin(), functions_.end(), pc,
                               [](uint32_t a, const FunctionStats &f) { return a < f.start; });
    if (it == functions_.begin())
        return SIZE_MAX;
    return size_t(it - functions_.begin()) - 1;
}

void CycleModel::attribute(const ExecEvent &e, uint64_t before) {
    bool inside = current_ != SIZE_MAX && e.pc >= functions_[current_].start &&
                  (current_ + 1 == functions_.size() || e.pc < functions_[current_ + 1].start);
    if (!inside)
        current_ = function_at(e.pc);
    if (current_ == SIZE_MAX)
        return;
    FunctionStats &f = functions_[current_];
    f.ticks += now_ - before;
    f.instructions += 1;
    if (e.pc == f.start)
        f.calls += 1;
}

void CycleModel::print_profile(std::ostream &out) const {
    std::vector<const FunctionStats *> rows;
    for (const FunctionStats &f : functions_)
        if (f.instructions)
            rows.push_back(&f);
    std::stable_sort(rows.begin(), rows.end(), [](const FunctionStats *a, const FunctionStats *b) {
        return a->ticks != b->ticks ? a->ticks > b->ticks : a->name < b->name;
    });
    char line[200];
    std::snprintf(line, sizeof line, "%-24s %10s %14s %14s %7s\n", "function", "calls",
                  "instructions", "ticks", "share");
    out << line;
    for (const FunctionStats *f : rows) {
        double share = now_ ? 100.0 * double(f->ticks) / double(now_) : 0.0;
        std::snprintf(line, sizeof line, "%-24s %10llu %14llu %14llu %6.2f%%\n", f->name.c_str(),
                      (unsigned long long)f->calls, (unsigned long long)f->instructions,
                      (unsigned long long)f->ticks, share);
        out << line;
    }
}

} // namespace tarnsim
