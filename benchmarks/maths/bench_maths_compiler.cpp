// Compiling and filling the advanced maths channels of one configuration.
#include "maths/maths_code_fill.h"

#include "tests/maths/maths_config_fixture.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdlib>

#include <list>
#include <string>
#include <vector>

namespace {

using Expression = CMathExpressionExt<MathsTestDev>;

// 50 expressions of the kinds users write: channel loads with and without
// units, arithmetic, comparisons and function calls.
std::list<Expression> MakeExpressions()
{
    const char* const texts[] = {
        "'Speed'[km/h] * 2",
        "('Speed'[mile/h] + 'Speed'[m/s]) / 2",
        "max('Ratio', 0.5) ^ 2",
        "abs('Count' - 100) > 3 && !'Switch'",
        "choose('Switch', 'Speed'[km/h], 0)",
        "sqrt('Oil Pressure'[kPa a] * 1.5 + 12)",
        "'Water Temp'[F] - 32",
        "min(hypot('Ratio', 'Count'), 250.75)",
        "-(1 + 2) * sin('Ratio') + cos('Count')",
        "'Gear' == 3 || 'Gear' == 4",
    };
    std::list<Expression> expressions;
    for (int i = 0; i < 50; ++i) {
        Expression e;
        e.SetText(texts[i % 10]);
        e.SetOutputChannelId(kOutUnitless);
        expressions.push_back(e);
    }
    return expressions;
}

void ReportPerExpression(benchmark::State& state, std::size_t count)
{
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
    state.counters["time_per_expression"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CompileAndFill50(benchmark::State& state)
{
    MathsTestConfig config;
    AddStandardChannels(config);
    std::list<Expression> expressions = MakeExpressions();
    std::vector<std::uint8_t> area(kAdvancedMathsAreaBytes, 0);
    for (auto _ : state) {
        for (Expression& e : expressions)
            e.Invalidate();
        std::list<std::string> errors;
        const bool ok = FillAdvancedMathsArea<MathsTestDev>(area.data(), &config, expressions, errors);
        if (!ok || !errors.empty()) {
            state.SkipWithError(errors.empty() ? "fill failed" : errors.front().c_str());
            break;
        }
        benchmark::DoNotOptimize(area.data());
    }
    ReportPerExpression(state, expressions.size());
}
BENCHMARK(BM_CompileAndFill50);

// A second fill: every expression takes its stored code.
void BM_FillStored50(benchmark::State& state)
{
    MathsTestConfig config;
    AddStandardChannels(config);
    std::list<Expression> expressions = MakeExpressions();
    std::vector<std::uint8_t> area(kAdvancedMathsAreaBytes, 0);
    std::list<std::string> errors;
    FillAdvancedMathsArea<MathsTestDev>(area.data(), &config, expressions, errors);
    for (auto _ : state) {
        const bool ok = FillAdvancedMathsArea<MathsTestDev>(area.data(), &config, expressions, errors);
        benchmark::DoNotOptimize(ok);
    }
    ReportPerExpression(state, expressions.size());
}
BENCHMARK(BM_FillStored50);

} // namespace

int main(int argc, char** argv)
{
    // Settings the channel dictionary's file layers look at stay in a
    // folder of the run's own.
    QTemporaryDir home;
    const QByteArray folder = home.path().toLocal8Bit();
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        setenv(variable, folder.constData(), 1);
    setenv("KVR_MACHINE_HIVE", (folder + "/machine.db").constData(), 1);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
