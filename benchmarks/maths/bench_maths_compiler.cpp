// Compiling and filling the advanced maths channels of one configuration,
// and the cost of a channel reference over the shipped master list and over
// a dictionary of 10,000 channels, which should be the same.
#include "maths/compile_math_expressions.h"
#include "maths/maths_code_fill.h"

#include "benchmarks/bench_goals.h"
#include "tests/maths/maths_config_fixture.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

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

constexpr std::int16_t kBenchOut = 32000;
constexpr int kMostReferences = 20;
constexpr int kReferences = kMostReferences * (kMostReferences + 1) / 2;

bool PlainName(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ')
            return false;
    }
    return true;
}

// The shipped master list, topped up to the size with unitless channels
// above its ids (0: the master list alone), and an output channel.
void LoadDictionary(MathsTestConfig& config, int size)
{
    std::ifstream in(KVR_MASTER_CHANNEL_FILE, std::ios::in | std::ios::binary);
    config.List().Read(in, ReadAllOverrides, nullptr);
    const int extra = size - static_cast<int>(config.List().GetChannels().size());
    for (int i = 0; i < extra; ++i)
        config.AddChannel(static_cast<std::int16_t>(10000 + i), "Bench Channel " + std::to_string(i), 22, 0, 0);
    config.AddChannel(kBenchOut, "Bench Out", 22, 0, 0);
}

// References to 20 channels spread evenly over the dictionary's id order,
// so a walk in id order would meet them on average half-way; each asks for
// its channel's own units.
std::vector<std::string> SpreadReferences(const ChannelList& list)
{
    std::vector<std::string> plain;
    for (const auto& [id, channel] : list.GetChannels()) {
        if (id == kBenchOut || !PlainName(channel.Name))
            continue;
        const std::string units = list.GetDisplayUnits(id).GetAbbreviation();
        plain.push_back("'" + channel.Name + "'" + (units.empty() ? "" : "[" + units + "]"));
    }
    std::vector<std::string> references;
    for (int k = 0; k < kMostReferences; ++k)
        references.push_back(plain[(2 * k + 1) * plain.size() / (2 * kMostReferences)]);
    return references;
}

// Twenty expressions with 1 to 20 channel references: 210 references.
void BM_CompileReferences(benchmark::State& state)
{
    MathsTestConfig config;
    LoadDictionary(config, static_cast<int>(state.range(0)));
    const std::vector<std::string> references = SpreadReferences(config.List());
    std::vector<Expression> expressions(kMostReferences);
    for (int k = 0; k < kMostReferences; ++k) {
        std::string text;
        for (int r = 0; r <= k; ++r)
            text += (r > 0 ? " || " : "") + references[std::size_t(r)] + " != 0";
        expressions[std::size_t(k)].SetText(text);
        expressions[std::size_t(k)].SetOutputChannelId(kBenchOut);
    }
    std::vector<std::int16_t> code;
    std::list<std::string> messages;
    for (auto _ : state) {
        for (Expression& e : expressions) {
            e.Invalidate();
            code.clear();
            if (!CompileMathExpressions<MathsTestDev>(e, &config, code, messages) || !messages.empty()) {
                state.SkipWithError(messages.empty() ? "compile failed" : messages.front().c_str());
                return;
            }
        }
        benchmark::DoNotOptimize(code.data());
    }
    state.counters["channels"] = static_cast<double>(config.List().GetChannels().size());
    benchgoals::SetItems(state, kReferences);
}
BENCHMARK(BM_CompileReferences)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond)->Repetitions(5);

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
    benchgoals::GoalReporter reporter;
    benchgoals::Run(argc, argv, reporter);
    const double master = reporter.NsPerItem("BM_CompileReferences", 0);
    const double large = reporter.NsPerItem("BM_CompileReferences", 10000);
    std::printf("cost per channel reference: master list %.1f ns, 10,000 channels %.1f ns\n", master, large);
    benchgoals::PrintGoal("  10,000 channels against the master list", large / master, 1.5);
    return 0;
}
