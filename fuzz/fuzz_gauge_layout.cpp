// The gauge layout reader over hostile bytes, the two ways they come in: as a
// layout file that a gauge window opens, and as the gauge clipboard's block
// pasted into one. The first byte picks the way (bit 0) and the answer to
// the newer-version question (bit 1); the rest is the file or the block.
// Failures are reported (collected in quiet mode) and nothing escapes; every
// gauge read ends up on the window, and there are never more gauges than the
// bytes can describe.
#include "app/dialogs/error_handler.h"
#include "foundation/prompt.h"
#include "fuzz/fuzz_quiet_filers.h"
#include "fuzz/fuzz_support.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/gauges/gauge_scroll_box.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTimer>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The smallest item that makes a gauge: a tag, the signature, two empty
// names, the two ends.
constexpr std::size_t kSmallestGaugeItem = 4 + 4 + 2 + 2;

class AnswerAll : public IPromptSeam {
public:
    int Answer = IDNO;
    int Ask(const PromptRequest&) override { return Answer; }
};

struct Sandbox {
    Sandbox()
    {
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string folder = (base / "kvr-fuzz-gauges-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr)
            kvrfuzz::Fail("cannot make the private folder", __FILE__, __LINE__);
        root = folder;
        for (const char* sub : {"config", "data", "cache", "runtime"})
            std::filesystem::create_directories(root / sub);
        std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        kvrfuzz::QuietChannelFilers();
        // Lives as long as the process: the application never ends before
        // the static destructors.
        application = new QApplication(argc, argv);
        SetPromptSeam(&prompts);
        BeginQuietErrors();
    }

    std::filesystem::path root;
    int argc = 1;
    char name[16] = "fuzz_gauges";
    char* argv[2] = {name, nullptr};
    QApplication* application = nullptr;
    AnswerAll prompts;
};

Sandbox& Environment()
{
    static Sandbox sandbox;
    return sandbox;
}

} // namespace

// The system's font and session libraries keep what they load for the whole
// run; the leak check at exit names them as the tests' main does.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libdbus\nleak:libglib\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Sandbox& sandbox = Environment();
    if (size == 0)
        return 0;
    const std::string bytes = kvrfuzz::Text(data + 1, size - 1);
    sandbox.prompts.Answer = (data[0] & 2) != 0 ? IDYES : IDNO;
    TFormGauges window(nullptr, nullptr, nullptr);
    window.Timer1->stop();
    if ((data[0] & 1) == 0) {
        const std::string file = (sandbox.root / "layout.tvw2").string();
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        window.OpenLayout(file);
    } else {
        auto* block = new QMimeData;
        block->setData(TFormGauges::GaugeClipboardFormat(),
                       QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
        QApplication::clipboard()->setMimeData(block);
        window.PasteGauges();
    }
    const std::vector<TTelemetryGauge*> gauges = window.Gauges();
    KVR_FUZZ_REQUIRE(gauges.size() <= bytes.size() / kSmallestGaugeItem);
    for (const TTelemetryGauge* gauge : gauges)
        KVR_FUZZ_REQUIRE(gauge->parentWidget() == window.OutputScrollBox->Client());
    GetErrorHandler().ClearMessages();
    return 0;
}
