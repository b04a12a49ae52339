// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's autosave of the generated default world: what the main thread does for it
// (the world's bytes into a buffer handed to the writer thread; the target is under 1 ms),
// and, for comparison, an undo step's capture of the world that the history takes when an
// edit ends.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/edit_history.h"
#include "app/editor_session.h"
#include "engine/soft_engine.h"
#include "platform/platform.h"
#include "world/world.h"

namespace {

namespace fs = std::filesystem;

// An editor World on a copy of the default world in a folder of its own, so that the
// autosaves go there.
struct BenchEditor {
    BenchEditor() {
        folder = fs::temp_directory_path() / ("ostrel-bench-editor-" + std::to_string(getpid()));
        fs::create_directories(folder);
        fs::copy_file(fs::path(OSTREL_DATA_DIR) / "Worlds" / "test.wrp", folder / "test.wrp",
                      fs::copy_options::overwrite_existing);
        platform::Start(true);
        engine = std::make_unique<SoftEngineFull>(640, 480);
        world = std::make_unique<World>(engine.get(), (folder / "test.wrp").c_str(), true);
        session = std::make_unique<EditorSession>(*world, true);
    }
    ~BenchEditor() {
        session.reset();
        world.reset();
        engine.reset();
        fs::remove_all(folder);
    }

    fs::path folder;
    std::unique_ptr<SoftEngineFull> engine;
    std::unique_ptr<World> world;
    std::unique_ptr<EditorSession> session;
};

bool EnterDataDir() {
    static const bool entered = chdir(OSTREL_DATA_DIR) == 0;
    return entered;
}

void BM_AutosaveMainThread(benchmark::State& state) {
    if (!EnterDataDir()) return state.SkipWithError("no data directory");
    BenchEditor editor;
    uint32_t clockMs = 0;
    for (auto _ : state) editor.session->Autosave(clockMs += 1000);
    editor.session->FinishAutosaves();
}
BENCHMARK(BM_AutosaveMainThread)->Unit(benchmark::kMicrosecond);

void BM_HistoryCapture(benchmark::State& state) {
    if (!EnterDataDir()) return state.SkipWithError("no data directory");
    BenchEditor editor;
    for (auto _ : state) benchmark::DoNotOptimize(CaptureContents(*editor.world->landscape));
}
BENCHMARK(BM_HistoryCapture)->Unit(benchmark::kMicrosecond);

}  // namespace
