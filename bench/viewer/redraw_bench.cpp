// One full redraw of the main window's density plot (moments of the named
// distribution, densities from the distribution library, fill, axes, limits,
// the curve's pixels and the three result boxes) at 500 curve points; and the
// same for a Johnson SU curve fitted by moments. A drag must stay smooth, so a
// redraw is meant to take well under 16 ms.
#include "qelShapeview/app/frm_Shapeview.h"
#include "qelShapeview/app/m_Interface.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

namespace mi = qelShapeview::m_Interface;

qelShapeview::frm_Shapeview* g_window = nullptr;

template <class T> T* child(qelShapeview::frm_Shapeview& w, const char* name) {
    return w.findChild<T*>(name);
}

void limits(qelShapeview::frm_Shapeview& w) {
    child<QLineEdit>(w, "tb_LSL")->setText("-1.5");
    child<QLineEdit>(w, "tb_USL")->setText("2");
    child<QCheckBox>(w, "cb_LSL")->setChecked(true);
    child<QCheckBox>(w, "cb_USL")->setChecked(true);
}

void curvePoints(qelShapeview::frm_Shapeview& w, long n) {
    qelShapeview::ViewerSettings s = w.Settings();
    s.CurvePoints = n;
    w.ChangeSettings(s);
}

void BM_RedrawNamedNormal500(benchmark::State& state) {
    auto& w = *g_window;
    child<QCheckBox>(w, "cb_DrawbyMoments")->setChecked(false);
    limits(w);
    curvePoints(w, 500);
    for (auto _ : state)
        w.Plot();
}

void BM_RedrawJohnsonSU500(benchmark::State& state) {
    auto& w = *g_window;
    child<QCheckBox>(w, "cb_DrawbyMoments")->setChecked(true);
    child<QLineEdit>(w, "tb_Skewness")->setText("1");
    child<QLineEdit>(w, "tb_Kurtosis")->setText("8");
    limits(w);
    curvePoints(w, 500);
    for (auto _ : state)
        w.Plot();
}

BENCHMARK(BM_RedrawNamedNormal500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawJohnsonSU500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto settings = std::filesystem::temp_directory_path() / "qelShapeview_bench_settings.txt";
    std::filesystem::remove(settings);
    qelShapeview::frm_Shapeview window(mi::MakeSettingsStore(settings));
    g_window = &window;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_window = nullptr;
    return 0;
}
