// Lines per second through qz.set-matrix, loaded from its built file: the cost of
// one "list" message from delivery to the last cell list recorded by the host,
// clearing that record included (pausing the timer would cost more than it).
#include <benchmark/benchmark.h>

#include <maxhost/host.h>

#include <cstdlib>
#include <string>

namespace {

maxhost::Box &matrix_box(const std::string &args) {
  maxhost::Host &host = maxhost::Host::instance();
  static const bool loaded = host.load(ZEL_SET_MATRIX_EXTERNAL).ok;
  if (!loaded) std::abort();
  host.reset();
  return *host.create("qz.set-matrix" + args);
}

std::string line(std::size_t cells_on) {
  std::string s(270, '0');
  std::size_t n = 0;
  for (std::size_t row = 0; row < 8; ++row)
    for (std::size_t column = 0; column < 16 && n < cells_on; ++column, ++n)
      s[34 * row + 2 * column + 1] = '1';
  return s;
}

void run(benchmark::State &state, const std::string &args) {
  maxhost::Box &b = matrix_box(args);
  const maxhost::Atoms list = maxhost::atoms(1, line(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    b.send_list(list);
    b.clear_events();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["cells"] = static_cast<double>(state.range(0));
}

void BM_Line(benchmark::State &state) {
  run(state, "");
}
void BM_LineKernel5(benchmark::State &state) {
  run(state, " @kernel 1 0 0 0 0");
}

BENCHMARK(BM_Line)->Arg(0)->Arg(16)->Arg(128);
BENCHMARK(BM_LineKernel5)->Arg(128);

}  // namespace

BENCHMARK_MAIN();
