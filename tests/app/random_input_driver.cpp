// The program of the random-input run (random_input_test.cpp): Axiora v3 made
// as main() makes it, on the simulated hardware's virtual clocks, driven by
// random input (RandomInput.h) for a bounded time, then shut down as main()
// does. Each action is written to the log before it runs, so a crash, a
// sanitizer report or a hang leaves the actions that led to it behind.
//
//   random_input_driver --seed N --seconds S --log FILE [--daemon-control PATH]
//                       [--fault crash|hang|exception --fault-after N]
//
// A fault takes the place of action N, to check how a failure is reported.
// The log's last line is "done | ..." after a whole run; "hang | ..." or
// "exception | ..." when the run failed that way. The data, config and
// runtime folders come from the caller (AXIORA_DATA_DIR must be set); the
// program works in the data folder and answers file dialogs inside it.
#include "AppForms.h"
#include "DebugCenterForm.h"
#include "MainForm.h"
#include "NwDaemonControl.h"
#include "PlatformLibraryCalls.h"
#include "PlatformSelectForm.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "ProgramHost.h"
#include "ProgramParts.h"
#include "RandomInput.h"
#include "SimBoardTest.h"
#include "pmxsim.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using randominput::Planned;
using randominput::Rng;
using Clock = std::chrono::steady_clock;

// Virtual time each action lets pass on the simulated hardware.
constexpr int ActionMs = 50;
// Real time between actions.
constexpr int TickMs = 5;
// The GUI thread must come back to its event loop within this (modal loops
// and the libraries' waits turn it too).
constexpr int HangMs = 8000;
// Start-up and shut-down (forms made and freed, libraries bound) get longer.
constexpr int SlowPhaseMs = 120000;
// While the GUI thread is away this long, the watchdog moves the virtual
// clocks on, as real time would (a call that waits for motion returns).
constexpr int RescueMs = 500;
// Closing what is left open at the end must not take longer than this.
constexpr int DrainMs = 30000;

// --- The log -------------------------------------------------------------------

int logFd = -1;

// One line, written at once (no buffer a crash could lose).
void logLine(const std::string& line) {
    const std::string l = line + "\n";
    if (logFd >= 0 && ::write(logFd, l.data(), l.size()) < 0)
        std::fputs(l.c_str(), stderr);
}

// --- Virtual clocks ------------------------------------------------------------

std::mutex clockLock;
std::unique_ptr<nwdaemon::ControlClient> daemonControl;

void useVirtualClocks(const std::string& controlPath) {
    pmxsimUseVirtualClock(0);
    for (int kind : {0, 1})
        axSimBoardUseVirtualClock(kind, 0);
    if (!controlPath.empty())
        daemonControl = std::make_unique<nwdaemon::ControlClient>(controlPath);
}

void advanceClocks(int ms) {
    std::lock_guard g(clockLock);
    pmxsimAdvance(ms / 1000.0);  // -1 while no PCI device is loaded
    for (int kind : {0, 1})
        axSimBoardAdvance(kind, ms / 1000.0);
    if (daemonControl && daemonControl->Connected())
        daemonControl->Ok("advance " + std::to_string(ms));
}

// --- The watchdog --------------------------------------------------------------

std::atomic<long long> lastBeatMs{0};
std::atomic<int> actionCount{0};
std::atomic<int> phaseLimitMs{SlowPhaseMs};
pthread_t guiThread;

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}
void beat() { lastBeatMs.store(nowMs()); }

// Runs on the hung GUI thread, so it keeps to calls that neither allocate
// nor lock: backtrace() was called once at start-up, which loaded the
// unwinder, and backtrace_symbols_fd writes straight to the descriptor
// (`addr2line -fCe random_input_driver <offset>` names a frame of ours).
void printStack(int) {
    static const char head[] = "\nstack of the GUI thread:\n";
    ssize_t ignored = ::write(2, head, sizeof head - 1);
    (void)ignored;
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), 2);
}

class Watchdog {
public:
    Watchdog() : thread_([this] { run(); }) {}
    ~Watchdog() {
        {
            std::lock_guard g(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    long long longestPauseMs() const { return longest_.load(); }
    int longestPauseAfter() const { return longestAfter_.load(); }

private:
    void run() {
        std::unique_lock g(lock_);
        while (!wake_.wait_for(g, std::chrono::milliseconds(100), [this] { return stop_; })) {
            const long long away = nowMs() - lastBeatMs.load();
            if (phaseLimitMs.load() == HangMs && away > longest_.load()) {
                longest_.store(away);
                longestAfter_.store(actionCount.load());
            }
            if (away > RescueMs)
                advanceClocks(100);
            if (away > phaseLimitMs.load()) {
                logLine("hang | the GUI thread has not come back to its event loop for " + std::to_string(away) +
                        " ms, after action #" + std::to_string(actionCount.load()));
                std::signal(SIGUSR2, printStack);
                pthread_kill(guiThread, SIGUSR2);
                std::this_thread::sleep_for(std::chrono::seconds(2));
                std::abort();
            }
        }
    }
    std::mutex lock_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::atomic<long long> longest_{0};
    std::atomic<int> longestAfter_{0};
    std::thread thread_;
};

// --- The application -----------------------------------------------------------

// The program's application, except that an exception out of a handler ends
// the run (the program would show it and go on).
class DriverApplication : public AxioraApplication {
public:
    using AxioraApplication::AxioraApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            logLine(std::string("exception | ") + e.what());
        } catch (...) {
            logLine("exception | not a std::exception");
        }
        std::abort();
    }
};

void onTerminate() {
    std::string what = "no exception";
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            what = x.what();
        } catch (...) {
            what = "not a std::exception";
        }
    }
    logLine("exception | terminate: " + what);
    std::abort();
}

// The offscreen platform's notes on what it cannot do (raise a window,
// grab the keyboard) would bury a sanitizer's report in the output.
QtMessageHandler qtHandler = nullptr;
void quietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!message.startsWith(QLatin1String("This plugin does not support")))
        qtHandler(type, context, message);
}

const char* const PlatformNames[4] = {"PCI", "NWIO", "RTEX", "MECHATROLINK-III"};
const char* const LanguageNames[4] = {"KOR", "ENG", "JPN", "CHN"};

QAction* mainAction(const char* name) {
    return MainForm ? MainForm->findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
}

// The title on the main window's menu bar that opens the menu; null for
// another menu.
QWidget* menuTitle(const QMenu* menu) {
    for (int tag = 0; MainForm && tag < 6; ++tag)
        if (MainForm->menuOfTag(tag) == menu)
            return MainForm->findChild<QWidget*>(QStringLiteral("lblMenu%1").arg(tag));
    return nullptr;
}

// The title of the menu with the tag, when a click on it opens the menu now.
QWidget* shownTitle(int tag) {
    QWidget* title = MainForm ? menuTitle(MainForm->menuOfTag(tag)) : nullptr;
    return title && title->isVisible() && title->isEnabled() ? title : nullptr;
}

// The random input and the run's course: one action per tick, then the end.
class Driver : public QObject {
public:
    Driver(uint64_t seed, int seconds, const QString& folder, std::string fault, int faultAfter)
        : chooser_(seed, options(folder)), end_(Clock::now() + std::chrono::seconds(seconds)),
          fault_(std::move(fault)), faultAfter_(fault_.empty() ? 0 : faultAfter) {
        beatTimer_.setInterval(100);
        connect(&beatTimer_, &QTimer::timeout, [] { beat(); });
        beatTimer_.start();
        tickTimer_.setSingleShot(true);
        connect(&tickTimer_, &QTimer::timeout, this, [this] { tick(); });
        tickTimer_.start(TickMs);
    }
    int actions() const { return actionCount.load(); }
    // How often each platform came to be bound, as "PCI 3, NWIO 1, ...".
    std::string binds() const {
        std::string out;
        for (int p = 0; p < 4; ++p)
            out += std::string(p ? ", " : "") + PlatformNames[p] + " " + std::to_string(binds_[p]);
        return out;
    }

protected:
    // The main window stays: closing it ends the program, not the run.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Close && watched == MainForm) {
            logLine("guard | the main window's close was held back");
            e->ignore();
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    randominput::Options options(const QString& folder) {
        randominput::Options o;
        o.fileFolder = folder;
        o.skipWidget = [](const QWidget* w) {
            // The main window's close button.
            return MainForm && w->objectName() == QLatin1String("imgSysBtn0") && w->window() == MainForm;
        };
        o.skipAction = [](const QAction* a) {
            // Exit, and a program beside the executable.
            return a->objectName() == QLatin1String("mn_ExitProgram") || a->objectName() == QLatin1String("Trazor1");
        };
        o.keepOpen = [](const QWidget* w) { return w == MainForm; };
        o.menuTitle = menuTitle;
        o.extras = {
            {"language", 2,
             [](Rng& rng) -> Planned {
                 // View, its language submenu, then a language its menu shows.
                 static const char* const items[4] = {"mn_SelectLanguageKOR", "mn_SelectLanguageENG",
                                                      "mn_SelectLanguageJPN", "mn_SelectLanguageCHN"};
                 std::vector<int> shown;
                 for (int code = 0; code < 4; ++code)
                     if (const QAction* item = mainAction(items[code]); item && item->isVisible() && item->isEnabled())
                         shown.push_back(code);
                 QPointer<QWidget> title = shownTitle(4);
                 if (shown.empty() || !title)
                     return {};
                 const int code = rng.pick(shown);
                 QPointer<QAction> item = mainAction(items[code]);
                 return {QStringLiteral("language | ") + QString::fromLatin1(LanguageNames[code]) +
                             QStringLiteral(" (lblMenu4 > mn_SelectLanguage > ") + item->objectName() + QLatin1Char(')'),
                         [title, item] {
                             if (title && item)
                                 randominput::PickMenuCommand(title, item);
                         }};
             }},
            {"platform", 2,
             [](Rng& rng) -> Planned {
                 // The chooser from the Main menu, then the platform's tile.
                 int platform = int(rng.below(3));
                 if (platform >= DevicePlatform.load())
                     ++platform;  // one of the other three
                 QPointer<QAction> item = mainAction("mn_SelPlatform");
                 QPointer<QWidget> title = shownTitle(0);
                 if (!item || !item->isEnabled() || !title || !PlatformSelectForm)
                     return {};
                 return {QStringLiteral("platform | ") + QString::fromLatin1(PlatformNames[platform]) +
                             QStringLiteral(" (lblMenu0 > mn_SelPlatform, imgPlatfDev%1)").arg(platform),
                         [title, item, platform] {
                             if (!title || !item || !randominput::PickMenuCommand(title, item))
                                 return;
                             QWidget* tile = PlatformSelectForm ? PlatformSelectForm->findChild<QWidget*>(
                                                                      QStringLiteral("imgPlatfDev%1").arg(platform))
                                                                : nullptr;
                             if (tile && tile->isVisible())
                                 randominput::LeftClick(tile, tile->rect().center());
                         }};
             }},
            {"wait", 2,
             [this](Rng&) -> Planned {
                 return {QStringLiteral("wait | 2 s"), [this] {
                             advanceClocks(2000);
                             tickTimer_.start(300);
                         }};
             }},
        };
        return o;
    }

    // The run's own failures, to check that each is reported.
    Planned fault() const {
        const std::string f = fault_;
        return {QStringLiteral("fault | ") + QString::fromStdString(f), [f] {
                    if (f == "crash")
                        std::raise(SIGSEGV);
                    else if (f == "hang")
                        for (;;)
                            std::this_thread::sleep_for(std::chrono::seconds(1));
                    else if (f == "exception")
                        throw std::runtime_error("a fault of the run's own");
                }};
    }

    void tick() {
        if (finished_)
            return;
        advanceClocks(ActionMs);
        if (const int platform = DevicePlatform.load(); platform != bound_ && platform >= 0 && platform < 4) {
            bound_ = platform;
            ++binds_[platform];
        }
        if (MainForm && !guarded_) {
            MainForm->installEventFilter(this);
            guarded_ = true;
        }
        const bool ending = Clock::now() >= end_;
        if (ending && drainStart_ == Clock::time_point())
            drainStart_ = Clock::now();
        Planned p = ending || depth_ >= 6 ? chooser_.closeTop() : chooser_.next();
        if (p && actionCount.load() + 1 == faultAfter_)
            p = fault();
        if (!p) {
            // Nothing left open: the run ends once no action is under way.
            if (ending && depth_ == 0) {
                finished_ = true;
                beatTimer_.stop();
                phaseLimitMs.store(SlowPhaseMs);
                QCoreApplication::exit(0);
                return;
            }
            if (ending && Clock::now() - drainStart_ > std::chrono::milliseconds(DrainMs)) {
                logLine("hang | the run could not end: an action under way did not return");
                std::abort();
            }
            tickTimer_.start(TickMs);
            return;
        }
        // The next tick first: the action may open a modal loop, which the
        // next actions answer.
        if (!tickTimer_.isActive() || tickTimer_.remainingTime() < TickMs)
            tickTimer_.start(TickMs);
        const int n = ++actionCount;
        const int platform = DevicePlatform.load();
        std::string where = platform >= 0 && platform < 4 ? PlatformNames[platform] : "?";
        where += ' ';
        where += MainForm ? LanguageNames[std::clamp(MainForm->LanguageCode(), 0, 3)] : "?";
        logLine("#" + std::to_string(n) + " [" + where + (depth_ ? " nested " + std::to_string(depth_) : "") + "] " +
                (ending ? "end | " : "") + p.text.toStdString());
        ++depth_;
        p.run();
        // What the action set going in the window system (a window shown
        // and activated) lands before the next action, however soon its
        // tick comes.
        QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers | QEventLoop::ExcludeSocketNotifiers);
        --depth_;
    }

    randominput::Chooser chooser_;
    Clock::time_point end_;
    std::string fault_;
    int faultAfter_;
    Clock::time_point drainStart_;
    QTimer beatTimer_;
    QTimer tickTimer_;
    int depth_ = 0;
    int bound_ = -1;
    int binds_[4] = {};
    bool finished_ = false;
    bool guarded_ = false;
};

struct Args {
    uint64_t seed = 0;
    int seconds = 0;
    std::string log;
    std::string daemonControl;
    std::string fault;
    int faultAfter = 1;
};

bool parse(int argc, char** argv, Args& a) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--seed")
            a.seed = std::strtoull(v.c_str(), nullptr, 10);
        else if (k == "--seconds")
            a.seconds = std::atoi(v.c_str());
        else if (k == "--log")
            a.log = v;
        else if (k == "--daemon-control")
            a.daemonControl = v;
        else if (k == "--fault")
            a.fault = v;
        else if (k == "--fault-after")
            a.faultAfter = std::atoi(v.c_str());
        else
            return false;
    }
    return !a.log.empty() && a.seconds > 0;
}

} // namespace

int main(int argc, char** argv) {
    Args args;
    const char* data = std::getenv("AXIORA_DATA_DIR");
    if (!parse(argc, argv, args) || !data || !*data) {
        std::fprintf(stderr,
                     "usage: AXIORA_DATA_DIR=folder %s --seed N --seconds S --log FILE [--daemon-control PATH]"
                     " [--fault crash|hang|exception --fault-after N]\n",
                     argv[0]);
        return 2;
    }
    logFd = ::open(args.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    std::filesystem::create_directories(data);
    if (logFd < 0 || ::chdir(data) != 0) {
        std::perror(args.log.c_str());
        return 2;
    }
    std::set_terminate(onTerminate);
    guiThread = pthread_self();
    {
        void* warm[1];
        (void)backtrace(warm, 1);  // loads the unwinder before a signal handler may need it
    }
    beat();
    logLine("start | seed " + std::to_string(args.seed) + ", " + std::to_string(args.seconds) + " s");
    useVirtualClocks(args.daemonControl);
    Watchdog watchdog;

    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qtHandler = qInstallMessageHandler(quietOffscreen);
    DriverApplication app(argc, argv);
    DriverApplication::setApplicationDisplayName(QStringLiteral("Axiora v3"));
    DriverApplication::setApplicationName(QStringLiteral("Axiora v3"));
    // A file the debug center would hand to the desktop stays unopened.
    TDebugCenterForm::OpenDump = [](const QString& path) {
        logLine("note | the debug center would open " + path.toStdString());
        return true;
    };
    InstallProgramHost(app);
    RegisterProgramParts();
    InitMainUnit();
    int actions = 0;
    std::string binds;
    {
        // Input starts with the forms: a prompt while they are made is answered too.
        Driver driver(args.seed, args.seconds, QString::fromLocal8Bit(data), args.fault, args.faultAfter);
        AppForms forms;
        forms.mainForm()->show();
        beat();
        phaseLimitMs.store(HangMs);
        app.exec();
        actions = driver.actions();
        binds = driver.binds();
        phaseLimitMs.store(SlowPhaseMs);
        beat();
        PlatformCalls().StopStatusPoller();
    }
    SetPlatformCalls(nullptr);
    RemoveProgramHost(app);
    logLine("done | " + std::to_string(actions) + " actions; platforms bound: " + binds +
            "; the longest pause of the GUI thread " +
            std::to_string(watchdog.longestPauseMs()) + " ms, after action #" +
            std::to_string(watchdog.longestPauseAfter()));
    return 0;
}
