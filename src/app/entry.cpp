// SPDX-License-Identifier: GPL-3.0-or-later
#include <fenv.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/command_line.h"
#include "app/crash_report.h"
#include "app/editor_session.h"
#include "app/input_devices.h"
#include "app/options_keys.h"
#include "app/options_menu.h"
#include "app/program.h"
#include "app/run_log.h"
#include "app/run_session.h"
#include "app/window_placement.h"
#include "app/world_bundle_open.h"
#include "app/world_location.h"
#include "content/new_world.h"
#include "core/app_flags.h"
#include "core/file_path.h"
#include "core/process_signals.h"
#include "core/report_error.h"
#include "core/settings.h"
#include "engine/soft_engine.h"
#include "engine/title_screen.h"
#include "platform/platform.h"
#include "world/world.h"

namespace {

// What ReportError and ReportWarning do between their message and the exit. A fatal error
// must never write over the world file: the session lets the World go without its save
// before it shuts down, and the edits of an editor run go to "<name>.recover" instead.
void OnFatal(RunSession& session, const char* message, bool isWarning) {
    std::string text = message;
    const std::string recovered = session.RecoverWorld();
    if (!recovered.empty()) {
        fprintf(stderr, "%s\n", recovered.c_str());
        text += "\n" + recovered;
    }
    if (const std::string report = WriteFatalReport(message); !report.empty()) {
        fprintf(stderr, "A report was written to '%s'.\n", report.c_str());
        text += "\nA report was written to '" + report + "'.";
    }
    session.Shutdown();
    platform::Backend& backend = platform::Get();
    if (backend.window && backend.window->Exists()) {
        if (isWarning)
            ReleaseWindowResources();
        else
            backend.window->Send({platform::MessageKind::Destroy});
    }
    if (backend.window) {
        if (appFlags.cursorHidden) backend.window->SetCursorVisible(true);
        backend.window->ShowMessageBox("Ostrel", text.c_str());
    }
    platform::Stop();
}

// The title pictures stay their time, except before a timedemo, which goes straight on.
void WaitTitle() {
    if (!commandLine.timedemo) WaitTitleDeadline();
}

// Started outside a data set, the program reads the installed one; started inside the
// installed one, it still treats it as installed (its worlds are never written).
void ChooseDataFolder() {
    std::string folder = ChooseDataSet("");
    const std::string installed = InstalledDataFolder();
    std::error_code ignored;
    if (folder.empty() && !installed.empty() && std::filesystem::equivalent(".", installed, ignored)) folder = installed;
    if (folder.empty() && !HoldsDataSet("")) Trace("No data set here and none installed in %s.", installed.c_str());
    SetDataFolder(folder);
}

// `path` with the home folder written as "~", to fit the line at the bottom of a small frame.
std::string ShortPath(const std::string& path) {
    const char* home = getenv("HOME");
    const std::string prefix = home && home[0] ? std::string(home) + "/" : std::string();
    return !prefix.empty() && path.rfind(prefix, 0) == 0 ? "~/" + path.substr(prefix.size()) : path;
}

// Settles the world file of the run (see world_location.h). An editor run on an installed
// world copies it into the user's folder and says so; returns that line for the screen.
std::string PlaceWorld() {
    const bool editing = commandLine.editorMode && commandLine.playbackFile.empty();
    const WorldLocation where = LocateWorld(commandLine.worldFileName, DataFolder(), UserWorldFolder(), editing);
    if (where.path.size() >= CommandLine::WorldFileNameSize)
        ReportError("The world file name '%s' is too long.", where.path.c_str());
    std::string notice;
    if (!where.copyFrom.empty()) {
        const std::string problem = CopyInstalledWorld(where);
        if (!problem.empty())
            ReportError("Cannot copy the world '%s' to '%s' for editing: %s.", where.copyFrom.c_str(),
                        where.path.c_str(), problem.c_str());
        fprintf(stderr, "The installed world '%s' is edited as '%s'; your edits are saved there.\n",
                commandLine.worldFileName, where.path.c_str());
        notice = "Edits go to " + ShortPath(where.path);
    }
    snprintf(commandLine.worldFileName, sizeof commandLine.worldFileName, "%s", where.path.c_str());
    return notice;
}

// Where a world copied for editing goes, shown at the start of the run.
constexpr uint32_t WorldCopyNoticeMs = 8000;

// -new: the world file is made before anything else uses it, and never over an existing one.
void MakeNewWorldFile() {
    std::string problem;
    content::NewWorld world;
    world.landHeight = commandLine.newWorldHeight;
    if (!content::MakeNewWorld(commandLine.worldFileName, world, problem))
        ReportError("Cannot make the new world '%s': %s.", commandLine.worldFileName, problem.c_str());
}

void StartEditorSession(RunSession& session) {
    session.TakeEditor(std::make_unique<EditorSession>(*session.GetWorld(), !session.PlaybackActive()));
    session.GetEditor()->OfferRecovery(*session.GetEngine());
}

// A stop signal ends the run as closing the window does.
void RunMainLoop(RunSession& session) {
    platform::Window& window = *platform::Get().window;
    while (!appFlags.quitRequested) {
        if (StopSignalReceived()) window.Send({platform::MessageKind::Close});
        PumpMessages(session, false);
    }
}

void RaisePriority() {
    // Best effort: an unprivileged process may not raise its priority.
    if (setpriority(PRIO_PROCESS, 0, -10) != 0) Trace("Priority unchanged");
}

}  // namespace

void RunProgram(int argc, char** argv, FrameWatch afterFrame) {
    InstallOutOfMemoryHandler();
    RaisePriority();
    // Round to nearest with every exception masked: the defaults here, relied on throughout.
    if (fegetround() != FE_TONEAREST) fesetround(FE_TONEAREST);
#if defined(__GLIBC__)  // the mask is glibc's; WebAssembly has no floating-point traps
    if (fegetexcept() != 0) fedisableexcept(FE_ALL_EXCEPT);
#endif
    ReadSettings();
    ParseCommandLine(argc, argv);
    if (commandLine.help) {
        fputs(CommandLineHelp(), stdout);
        std::exit(0);
    }
    if (commandLine.version) {
        fputs(VersionText(), stdout);
        std::exit(0);
    }

    // The process ends inside the loops below, so the session lives as long as the run.
    RunSession session;
    session.afterFrame = std::move(afterFrame);
    SetFatalHandler([&session](const char* message, bool isWarning) { OnFatal(session, message, isWarning); });
    const RunLog runLog = StartRunLog(RunLogWanted(commandLine.headless) ? RunLogFolder() : "");
    WriteToRunLog(runLog, RunSetUpText(argc, argv, commandLine, settings));
    InstallCrashReports(runLog.folder, runLog.fd);
    ChooseDataFolder();
    InstallStopSignalHandlers();
    const std::string world = OpenWorldBundle(commandLine.worldFileName, UserWorldFolder());
    snprintf(commandLine.worldFileName, sizeof commandLine.worldFileName, "%s", world.c_str());
    const std::string worldNotice = PlaceWorld();
    UseWorldFiles(commandLine.worldFileName);
    NoteRunWorld(commandLine.worldFileName, commandLine.editorMode);
    if (commandLine.newWorld) MakeNewWorldFile();
    session.options.KeepFileSettings(settings, ReadBindingsFile());
    UseKeptDisplayMode(settings.player);
    if (!commandLine.logFile.empty() && !session.objectLog.Open(commandLine.logFile.c_str()))
        ReportError("Cannot create log file %s.", commandLine.logFile.c_str());
    if (!commandLine.inputFile.empty()) session.inputScript = LoadInputScript(commandLine.inputFile);
    session.StartRecorderAndPlayback();
    platform::Start(commandLine.headless);
    if (!commandLine.audioOutFile.empty()) platform::Get().audio->CaptureTo(commandLine.audioOutFile);
    platform::Get().window->SetProcedure(
        [&session](const platform::Message& message) { WindowProcedure(session, message); });
    PlaceWindow(settings.player);
    if (commandLine.windowed)
        session.TakeEngine(std::make_unique<SoftEngineWindow>(640, 480));
    else
        session.TakeEngine(std::make_unique<SoftEngineFull>(640, 480));
    EngineDD& engine = *session.GetEngine();
    DressWindow(settings.player);
    ApplyPlayerOptions(settings.player);

    if (!commandLine.editorMode) {
        ShowTitlePicture(engine, "data2d\\TitlScr1.pcc", 3000);
        WaitTitle();
        ShowTitlePicture(engine, "data2d\\TitlScr2.pcc", 2000);
        WaitTitle();
    }
    ShowTitlePicture(engine, "data2d\\TitlScr3.pcc", 5000);
    // The world is built here, while the third picture is on screen.
    session.TakeWorld(std::make_unique<World>(&engine, commandLine.worldFileName, commandLine.editorMode));
    session.GetWorld()->saveWorldAtExit = !session.PlaybackActive();
    if (!commandLine.editorMode) WaitTitle();
    engine.SetDisplayMode(commandLine.requestedWidth, commandLine.requestedHeight);

    if (session.RecorderActive()) engine.frameClockMs = [&session] { return session.RecordedClockMs(); };
    if (!worldNotice.empty()) engine.ShowNotice(worldNotice, WorldCopyNoticeMs);
    if (commandLine.editorMode) StartEditorSession(session);
    appFlags.running = true;
    RunMainLoop(session);
    session.FinishRecorderAndPlayback();

    // A run ended by a signal goes without the final picture.
    if (!commandLine.editorMode && !StopSignalReceived()) {
        engine.SetDisplayMode(640, 480);
        ShowTitlePicture(engine, "data2d\\FinScr.pcc", 5000);
        WaitTitle();
    }
    appFlags.exiting = true;
    platform::Get().window->Post({platform::MessageKind::Destroy});
    for (;;) PumpMessages(session, false);
}
