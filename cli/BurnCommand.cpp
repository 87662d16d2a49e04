#include "burn/driver/RecorderDriverFactory.h"
#include "burn/job/BurnJob.h"
#include "cli/Args.h"
#include "cli/DeviceAccess.h"
#include "cli/LayoutLoading.h"
#include "core/app/Application.h"
#include "core/strings/Language.h"
#include "core/text/Text.h"
#include "emulator/EmulatedDrive.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <iostream>
#include <mutex>
#include <unistd.h>

namespace zd::cli {

namespace {

using namespace std::chrono_literals;

std::atomic<bool> interrupted { false };

extern "C" void onInterrupt(int) { interrupted = true; }

std::string oneLine(std::string const& text)
{
    std::string line(core::text::trim(text));
    for (char& c : line) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return line;
}

// Answers the burn's questions from the command line's flags: nobody sits at a terminal that a
// script runs, so Retry is never chosen and the over-burn question takes --yes.
class FlagAnswers final : public burn::BurnQuestions {
public:
    // `insertBlank`, when given, puts a fresh blank disc into the recorder (the emulated one
    // has a stack of them), so a written disc, an empty tray or an image that is gone is
    // answered with Retry once: nobody can put a disc into an emulated drive by hand.
    FlagAnswers(bool overBurn, std::function<bool()> insertBlank) : m_overBurn(overBurn), m_insertBlank(std::move(insertBlank)) { }
    bool retryNotReady() override
    {
        if (m_insertBlank && !m_blankInserted) {
            m_blankInserted = true;
            std::cerr << "The emulated recorder had no disc it could write; a blank disc is in its tray now.\n";
            return m_insertBlank();
        }
        std::cerr << oneLine(core::langString(core::StringId::DriveNotReadyInsertBlankDisc)) << '\n';
        return false;
    }
    bool retryWrittenDisc() override
    {
        if (m_insertBlank && !m_blankInserted) {
            m_blankInserted = true;
            return m_insertBlank();
        }
        std::cerr << oneLine(core::langString(core::StringId::InsertBlankDisc)) << '\n';
        return false;
    }
    bool overBurn() override
    {
        std::cerr << oneLine(core::langString(core::StringId::OverBurnQuestion)) << (m_overBurn ? " (yes: --yes)\n" : " (no: give --yes to try)\n");
        return m_overBurn;
    }

private:
    bool m_overBurn;
    std::function<bool()> m_insertBlank;
    bool m_blankInserted { false };
};

// Keeps the latest progress for the status line and prints log lines as they come. The status
// line is redrawn in place only on a terminal; a script's log gets the log lines alone.
class ProgressLine final : public burn::BurnJobEvents {
public:
    ProgressLine() : m_terminal(::isatty(2) != 0) { }

    void stageChanged(burn::BurnStage stage) override
    {
        std::lock_guard lock(m_mutex);
        m_stage = stage;
        m_permille = 0;
        m_stageStart = std::chrono::steady_clock::now();
    }
    void scanProgress(std::uint64_t n, std::uint64_t d) override { setPermille(burn::permille(n, d)); }
    void trackProgress(std::uint64_t n, std::uint64_t d) override { setPermille(burn::permille(n, d)); }
    void leadInProgress(long n, long d) override { setPermille(burn::permille(static_cast<std::uint64_t>(std::max(n, 0L)), static_cast<std::uint64_t>(std::max(d, 0L)))); }
    void closingProgress(long n, long d) override { setPermille(burn::permille(static_cast<std::uint64_t>(std::max(n, 0L)), static_cast<std::uint64_t>(std::max(d, 0L)))); }
    void logLine(std::string const& text, bool error) override
    {
        std::lock_guard lock(m_mutex);
        std::string line = core::logLineNow(oneLine(text));
        std::cerr << (m_terminal ? "\r\033[K" : "") << (error ? "error: " : "") << line.substr(0, line.size() - 2) << '\n';
    }
    void failed(std::string const& text) override
    {
        std::lock_guard lock(m_mutex);
        m_failure = oneLine(text);
    }
    void succeeded(std::string const& headline, std::string const& details) override
    {
        std::lock_guard lock(m_mutex);
        m_success = headline + "\n" + details;
    }

    void print(std::chrono::steady_clock::time_point started)
    {
        std::lock_guard lock(m_mutex);
        if (!m_terminal)
            return;
        static char const* const names[] = { "Normalizing audio data", "Writing table of content", "Burning track data", "Closing CD" };
        auto now = std::chrono::steady_clock::now();
        auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - started).count();
        auto inStage = std::chrono::duration_cast<std::chrono::seconds>(now - m_stageStart).count();
        std::string eta = m_permille > 0 && m_permille < 1000
            ? core::text::format("  ETA %02d:%02d", static_cast<int>(inStage * (1000 - m_permille) / m_permille / 60), static_cast<int>(inStage * (1000 - m_permille) / m_permille % 60))
            : std::string();
        std::cerr << "\r\033[K" << names[static_cast<int>(m_stage)] << "  " << burn::permilleText(m_permille)
                  << core::text::format("  %02d:%02d", static_cast<int>(elapsed / 60), static_cast<int>(elapsed % 60)) << eta << std::flush;
    }

    std::string failure()
    {
        std::lock_guard lock(m_mutex);
        return m_failure;
    }
    std::string success()
    {
        std::lock_guard lock(m_mutex);
        return m_success;
    }

private:
    void setPermille(int value)
    {
        std::lock_guard lock(m_mutex);
        m_permille = value;
    }

    std::mutex m_mutex;
    burn::BurnStage m_stage { burn::BurnStage::TableOfContents };
    int m_permille { 0 };
    std::chrono::steady_clock::time_point m_stageStart { std::chrono::steady_clock::now() };
    std::string m_failure;
    std::string m_success;
    bool m_terminal;
};

std::optional<int> speedIndexOf(std::string const& speed)
{
    static char const* const steps[] = { "1", "2", "4", "8", "12", "max" };
    for (int i = 0; i < 6; ++i) {
        if (speed == steps[i] || speed == std::string(steps[i]) + "x")
            return i;
    }
    return std::nullopt;
}

}

int runBurn(Args& args)
{
    auto device = args.intOption("--device");
    bool simulate = args.flag("--simulate");
    auto speed = args.option("--speed");
    bool normalize = args.flag("--normalize");
    bool cdText = args.flag("--cd-text");
    bool raw = args.flag("--raw");
    bool yes = args.flag("--yes");
    auto title = args.option("--title");
    auto artist = args.option("--artist");
    auto inputs = args.positionals();
    if (args.failed())
        return usageError("burn", args.error());
    if (inputs.empty())
        return usageError("burn", "name the files or playlists to burn");
    std::optional<int> speedIndex = speed ? speedIndexOf(*speed) : std::nullopt;
    if (speed && !speedIndex)
        return usageError("burn", "--speed is 1, 2, 4, 8, 12 or max");
    // An album title or artist is only ever written as CD-TEXT: asking for one asks for it.
    cdText = cdText || title || artist;

    core::Startup startup = core::startUp(core::AppPaths::forRunningProgram());
    core::Settings& settings = startup.settings;
    if (!speedIndex)
        speedIndex = std::clamp(settings.burnSpeed, 0, 5);
    static char const* const kSpeedNames[] = { "1x", "2x", "4x", "8x", "12x", "maximum speed" };
    std::cerr << "Speed: " << kSpeedNames[*speedIndex] << (speed ? "" : " (the BurnSpeed setting)") << '\n';

    LoadedLayout loaded;
    loadLayout(inputs, settings.mp3DecoderWatchDog, loaded);
    if (loaded.failures)
        return fail("some files cannot be burned (see above); nothing was written");
    std::vector<burn::BurnTrack> tracks;
    for (auto const* entry : loaded.layout.checkedEntries())
        tracks.push_back(burn::BurnTrack::fromEntry(*entry));
    if (tracks.empty())
        return fail(core::langString(core::StringId::SelectTracksToBurn));

    auto opened = openDevice(settings, device, DefaultDevice::Recorder);
    // No drive at all is a burn without a writer: the program's own text, then what was looked at.
    if (!opened.ok() && opened.error().kind == ErrorKind::Device && !device)
        return fail(core::langString(core::StringId::CommandNeedsCdWriter) + " (" + opened.error().text + ")");
    if (!opened.ok())
        return fail(opened.error().text);
    scsi::DeviceRecord const& recorder = opened->device();
    if (!recorder.writer)
        return fail(core::langString(core::StringId::CommandNeedsCdWriter));
    core::DriverChoice choice = raw ? core::DriverChoice::MmcRaw : settings.driver;
    scsi::RecorderChoice recorderChoice = scsi::chooseRecorderDriver(choice, recorder.product);
    std::unique_ptr<burn::RecorderDriver> driver = burn::createRecorderDriver(recorderChoice, opened->transport.get());
    if (!driver)
        return fail(core::langString(core::StringId::RecorderDriverCreationFailed));

    burn::BurnSettings burn;
    burn.simulate = simulate;
    burn.speedIndex = *speedIndex;
    burn.normalize = normalize;
    burn.levels = { settings.normalizeOnlyOutsideLimits, settings.normalizeRatio, settings.maxRatio, settings.minRatio };
    burn.burnProof = settings.burnProof;
    burn.checkBufferCapacity = settings.checkBufferCapacity;
    // The flag is the box: ticked, CD-TEXT is written, as a forced choice would be.
    burn.writeCdText = cdText;
    burn.forceCdText = cdText;
    burn.resyncLimit = settings.mp3DecoderWatchDog;
    burn.albumTitle = title.value_or(settings.albumTitle);
    burn.albumArtist = artist.value_or(settings.albumArtist);

    ProgressLine progress;
    burn::BurnJob job(*driver, std::move(tracks), burn, progress);
    auto emulated = std::dynamic_pointer_cast<emulator::EmulatedDrive>(opened->environment.emulated);
    bool onEmulated = emulated && recorder.kind == scsi::DeviceKind::Emulated;
    FlagAnswers answers(yes, onEmulated ? std::function<bool()>([&] { return emulated->insertBlankDisc().ok(); }) : nullptr);
    auto check = job.checkDisc(answers);
    if (check.outcome == burn::DiscCheckResult::Outcome::Failed)
        return fail(oneLine(check.text));
    if (check.outcome == burn::DiscCheckResult::Outcome::Declined)
        return fail("nothing was written");

    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    auto started = std::chrono::steady_clock::now();
    job.start();
    while (true) {
        burn::BurnState state = job.state();
        if (state == burn::BurnState::Success || state == burn::BurnState::Error || state == burn::BurnState::Cancelled)
            break;
        if (interrupted.exchange(false))
            job.cancel();
        progress.print(started);
        std::this_thread::sleep_for(200ms);
    }
    burn::BurnState end = job.wait();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (::isatty(2))
        std::cerr << "\r\033[K";
    switch (end) {
    case burn::BurnState::Success: {
        std::cout << progress.success() << '\n';
        if (onEmulated && !simulate) {
            if (auto image = emulated->lastRecordedImage()) {
                std::cout << "Image: " << image->cue.string() << '\n';
                // The emulated drive keeps the disc it wrote: the reader commands play it next.
                settings.imageDisc = image->cue.string();
                if (auto saved = core::SettingsStore(startup.paths).save(settings); !saved.ok())
                    std::cerr << saved.error().text << '\n';
            }
        }
        return 0;
    }
    case burn::BurnState::Cancelled:
        return fail("The progress was canceled!", 130);
    default:
        return fail(progress.failure().empty() ? "An error occured during processing." : progress.failure());
    }
}

}
