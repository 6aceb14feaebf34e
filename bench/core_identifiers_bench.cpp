// Identifier lookup through the scope tables. With the hash table the total
// time of N lookups grows linearly with N (Google Benchmark prints the fitted
// complexity); with -hash-size=0 every lookup searches the external list and
// the total grows quadratically. A third benchmark times whole units:
// declaring N externals, finding each, and releasing the unit.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "main.h"
#include "tarn.h"

namespace {

std::vector<std::string> names(int n) {
  std::vector<std::string> v;
  v.reserve(n);
  for (int i = 0; i < n; i++) v.push_back("identifier_" + std::to_string(i * 7919 % 1000003));
  return v;
}

void open_unit(const std::vector<std::string> &ids, size_t hash_buckets) {
  reset_scopes();
  create_hash_table(hash_buckets);
  enter_block();
  for (const std::string &id : ids) add_var(id.c_str(), new_type(INT), EXTERN, nullptr);
}

void find_all(benchmark::State &state, size_t hash_buckets) {
  std::vector<std::string> ids = names(static_cast<int>(state.range(0)));
  open_unit(ids, hash_buckets);
  for (auto _ : state)
    for (const std::string &id : ids) benchmark::DoNotOptimize(find_var(id.c_str(), 0));
  leave_block();
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FindHashed(benchmark::State &state) { find_all(state, 1000); }
void BM_FindLinear(benchmark::State &state) { find_all(state, 0); }

void BM_DeclareFindRelease(benchmark::State &state) {
  std::vector<std::string> ids = names(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    open_unit(ids, 1000);
    for (const std::string &id : ids) benchmark::DoNotOptimize(find_var(id.c_str(), 0));
    leave_block();
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_FindHashed)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindLinear)->RangeMultiplier(4)->Range(1000, 16000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeclareFindRelease)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
