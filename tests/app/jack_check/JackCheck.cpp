// Plays a sine into the audio inputs of a running JACK client and measures what comes back at its outputs.
// One line of verdict on stdout; exit 0 when every output is finite, not silent and of sensible level.
#include <jack/jack.h>
#include <regex.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// The defaults make a full check from a client name alone. parseOptions overwrites single fields,
// and run() reads the struct without changing it.
struct Options
{
    std::string server;        // empty: libjack's default (JACK_DEFAULT_SERVER)
    std::string clientPattern; // matched against the whole client name
    double frequencyHz = 1000.0;
    double levelDbfs = -12.0;   // peak level of the sine
    double settleSeconds = 0.5; // ignored at the start: connections, ramps, latency
    double measureSeconds = 1.0;
    double waitSeconds = 20.0; // for the client's ports to appear
    double minGainDb = -6.0;   // output RMS over input RMS
    double maxGainDb = 6.0;
    double silenceDbfs = -60.0;
    double minFundamentalShare = 0.5; // energy at the test frequency over all energy
    double holdSeconds = 0.0;         // the sine keeps playing this long after the verdict
};

// Set by SIGINT or SIGTERM: a caller ends a held sine early by stopping the check.
volatile std::sig_atomic_t stopRequested = 0;
// Only a flag is set here, since little else is allowed inside a signal handler. Nothing but the
// hold loop in run() reads it, so a signal during the measurement still lets the verdict come out
// and then cuts the hold to nothing.
extern "C" void requestStop (int) { stopRequested = 1; }

void printUsage()
{
    std::fputs ("usage: pruma_jack_check --client REGEX [--server NAME] [--frequency HZ] [--level DBFS]\n"
                "         [--settle S] [--measure S] [--wait S] [--min-gain DB] [--max-gain DB]\n"
                "         [--silence DBFS] [--min-fundamental SHARE] [--hold S]\n"
                "Feeds a sine to every audio input of the JACK client whose whole name matches REGEX and\n"
                "measures each of its audio outputs. Exit 0: all outputs finite, above the silence level and\n"
                "within the gain range; 1: anything else; 2: bad arguments. With --hold, the sine goes on for\n"
                "S seconds after the verdict line (SIGINT or SIGTERM ends it sooner), then a few cycles of\n"
                "silence go out before the ports close.\n",
                stderr);
}

// Takes the text only if all of it is one finite number: "1000" and "1e3" both give 1000, while
// "10s", an empty text, "inf" and "nan" are refused. On failure the result keeps its old value.
bool parseNumber (const char* text, double& result)
{
    char* end = nullptr;
    const auto value = std::strtod (text, &end);
    if (end == text || *end != '\0' || ! std::isfinite (value))
        return false;
    result = value;
    return true;
}

// Reads strict pairs of name and value; a repeated name overwrites the earlier value. On false the
// options may be partly filled, so the caller must not go on with them.
bool parseOptions (int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string name = argv[i];
        // Every option takes a value, so a name in last place is an error. A lone --help therefore
        // also ends in the usage text.
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];

        struct NumberOption
        {
            const char* name;
            double* target;
        };
        // The targets point into the caller's options, so a match below writes the parsed number
        // straight into its field.
        const NumberOption numbers[] = {
            { "--frequency", &options.frequencyHz },
            { "--level", &options.levelDbfs },
            { "--settle", &options.settleSeconds },
            { "--measure", &options.measureSeconds },
            { "--wait", &options.waitSeconds },
            { "--min-gain", &options.minGainDb },
            { "--max-gain", &options.maxGainDb },
            { "--silence", &options.silenceDbfs },
            { "--min-fundamental", &options.minFundamentalShare },
            { "--hold", &options.holdSeconds },
        };

        if (name == "--server")
            options.server = value;
        else if (name == "--client")
            options.clientPattern = value;
        else if (const auto* match = std::find_if (std::begin (numbers), std::end (numbers),
                                                   [&] (const NumberOption& n) { return name == n.name; });
                 match != std::end (numbers))
        {
            if (! parseNumber (value, *match->target))
                return false;
        }
        else
            return false;
    }

    // These ranges are relied on later: a level of at most 0 dBFS keeps the sine's peak within
    // 1.0, and a minimum gain above the maximum would fail every output. A wait of 0 is allowed
    // and means a single look at the ports.
    return ! options.clientPattern.empty() && options.frequencyHz > 0.0 && options.levelDbfs <= 0.0
           && options.settleSeconds >= 0.0 && options.measureSeconds > 0.0 && options.waitSeconds >= 0.0
           && options.minGainDb <= options.maxGainDb && options.holdSeconds >= 0.0;
}

// Half gives about -6.0 dB. Zero gives minus infinity, which compares below any finite threshold,
// so a dead output needs no special case in the checks.
double toDb (double linear) { return linear > 0.0 ? 20.0 * std::log10 (linear) : -HUGE_VAL; }

std::string formatNumber (double value)
{
    // Silence reaches this as minus infinity from toDb; any other non-finite value prints the same
    // way.
    if (! std::isfinite (value))
        return "-inf";
    char text[32];
    std::snprintf (text, sizeof (text), "%.1f", value);
    return text;
}

//==============================================================================
/** What one of the client's outputs sent back during the measurement window. Written only by the
    process callback until the probe raises `finished`. */
struct ReturnMeter
{
    jack_port_t* port = nullptr;
    std::string sourceName;
    double sumSquares = 0.0;
    // The last two values of the Goertzel recurrence, carried from one process cycle to the next;
    // fundamentalRms() turns them into a level.
    double goertzelPrevious = 0.0, goertzelBeforePrevious = 0.0;
    // Samples that were NaN or infinite. They are counted here and kept out of the sums above.
    std::int64_t nonFinite = 0;
};

// Generates the sine and meters the returns inside the JACK process callback, while the main
// thread polls atomics. The order matters: addPorts() comes before the client is activated,
// because the callback walks both vectors without a lock, and the meters are read only once
// isFinished() is true.
class Probe
{
public:
    // Turns seconds into frames: at 48000 Hz the default options give 24000 frames to settle and
    // 48000 to measure. The window has at least one frame, because later levels are divided by its
    // length.
    Probe (jack_client_t* clientToUse, double sampleRate, const Options& options)
        : client (clientToUse), amplitude (std::pow (10.0, options.levelDbfs / 20.0)),
          settleFrames (static_cast<std::int64_t> (options.settleSeconds * sampleRate)),
          measureFrames (std::max<std::int64_t> (1, static_cast<std::int64_t> (options.measureSeconds * sampleRate)))
    {
        // A whole number of cycles in the window puts the tone exactly on one Goertzel bin.
        const auto cycles =
            std::max (1.0, std::round (options.frequencyHz * static_cast<double> (measureFrames) / sampleRate));
        // The tone is moved to the nearest fitting frequency, with one cycle as the least. For
        // 1001 Hz and a window of 12000 frames at 48000 Hz, 250.25 cycles round to 250, so the
        // sine plays at 1000 Hz.
        frequencyHz = cycles * sampleRate / static_cast<double> (measureFrames);
        phaseStep = 2.0 * pi * frequencyHz / sampleRate;
        goertzelCoefficient = 2.0 * std::cos (phaseStep);
    }

    // Registers one send per target input and one return per target output in the same order, so
    // run() can pair them by index. After a false some ports may already exist; they go when the
    // client is closed.
    [[nodiscard]] bool addPorts (const std::vector<std::string>& targetInputs,
                                 const std::vector<std::string>& targetOutputs)
    {
        for (size_t i = 0; i < targetInputs.size(); ++i)
        {
            // The directions are mirrored: a port that feeds the target's input is an output of
            // this client, and the returns below are inputs.
            auto* port = jack_port_register (client, ("send_" + std::to_string (i + 1)).c_str(),
                                             JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            if (port == nullptr)
                return false;
            sends.push_back (port);
        }

        // Sized once, before the callback can run, so no meter moves in memory while the real-time
        // thread uses it.
        meters.resize (targetOutputs.size());
        for (size_t i = 0; i < targetOutputs.size(); ++i)
        {
            meters[i].sourceName = targetOutputs[i];
            meters[i].port = jack_port_register (client, ("return_" + std::to_string (i + 1)).c_str(),
                                                 JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
            if (meters[i].port == nullptr)
                return false;
        }
        return true;
    }

    // JACK takes a plain function and a pointer, so the object comes back through self. Zero tells
    // JACK that the cycle went well.
    static int processCallback (jack_nframes_t numFrames, void* self)
    {
        static_cast<Probe*> (self)->process (numFrames);
        return 0;
    }

    // Called by libjack on its own thread, so it only raises a flag that the loops in run() poll.
    static void shutdownCallback (void* self) { static_cast<Probe*> (self)->serverGone.store (true); }

    // The acquire pairs with the release store at the end of process(): a caller that sees true
    // also sees every value written to the meters before it.
    [[nodiscard]] bool isFinished() const noexcept { return finished.load (std::memory_order_acquire); }
    /** From the next cycle on the sends carry silence; the count of silent cycles sent grows. */
    void mute() noexcept { muted.store (true); }
    [[nodiscard]] int getSilentCycles() const noexcept { return silentCycles.load(); }
    [[nodiscard]] bool hasLostServer() const noexcept { return serverGone.load(); }
    [[nodiscard]] double getFrequencyHz() const noexcept { return frequencyHz; }
    // A sine's RMS is its peak over the square root of two: -12 dBFS peak is an amplitude of
    // 0.251, so 0.178 RMS or about -15.0 dBFS.
    [[nodiscard]] double getInputRms() const noexcept { return amplitude / std::sqrt (2.0); }
    [[nodiscard]] const std::vector<jack_port_t*>& getSends() const noexcept { return sends; }

    /** Only after isFinished(). */
    [[nodiscard]] const std::vector<ReturnMeter>& getMeters() const noexcept { return meters; }
    [[nodiscard]] double getMeasureFrames() const noexcept { return static_cast<double> (measureFrames); }

    // The root of the power is the magnitude of one frequency bin. A sine of peak A over N frames
    // gives A * N / 2, so doubling and dividing by N returns A, and the last division makes it
    // RMS. With A = 0.251 and N = 48000 the magnitude is about 6024, which leads back to 0.251 and
    // then 0.178.
    [[nodiscard]] double fundamentalRms (const ReturnMeter& meter) const noexcept
    {
        const auto s1 = meter.goertzelPrevious, s2 = meter.goertzelBeforePrevious;
        // Rounding can push a power near zero slightly below it, and the square root would then be
        // NaN.
        const auto power = std::max (0.0, s1 * s1 + s2 * s2 - goertzelCoefficient * s1 * s2);
        return 2.0 * std::sqrt (power) / getMeasureFrames() / std::sqrt (2.0);
    }

private:
    // Real-time thread: no allocation, no lock, no I/O.
    void process (jack_nframes_t numFrames)
    {
        // Read once per cycle, so that a cycle is either all sine or all silence on every send.
        const auto silent = muted.load (std::memory_order_relaxed);
        for (auto* port : sends)
        {
            // JACK may hand out another buffer in the next cycle, so the pointer is asked for each
            // time and not kept.
            auto* out = static_cast<float*> (jack_port_get_buffer (port, numFrames));
            // Each send starts from the same phase, so all inputs get the identical signal. The
            // shared phase moves on only after the last port is written.
            auto p = phase;
            for (jack_nframes_t i = 0; i < numFrames; ++i, p += phaseStep)
                out[i] = silent ? 0.0f : static_cast<float> (amplitude * std::sin (p));
        }
        if (silent)
            silentCycles.fetch_add (1, std::memory_order_relaxed);
        // Wrapped to one turn, so the phase does not grow and lose precision during a long hold.
        phase = std::fmod (phase + phaseStep * numFrames, 2.0 * pi);

        // Once finished is raised the main thread may be reading the meters, so they are left
        // alone while the sends go on.
        if (! finished.load (std::memory_order_relaxed))
        {
            for (auto& meter : meters)
            {
                const auto* in = static_cast<const float*> (jack_port_get_buffer (meter.port, numFrames));
                // Each meter counts from the same start; framesSeen itself advances once, after
                // all meters have had this cycle.
                auto frame = framesSeen;
                for (jack_nframes_t i = 0; i < numFrames; ++i, ++frame)
                {
                    // Decided per sample, because a window edge can fall inside a cycle. With
                    // 24000 frames to settle and 48000 to measure, frames 24000 to 71999 count.
                    const auto windowIndex = frame - settleFrames;
                    if (windowIndex < 0 || windowIndex >= measureFrames)
                        continue;

                    const auto x = static_cast<double> (in[i]);
                    // A single NaN would stay in the sum and in the recurrence for the rest of the
                    // window, so such a sample is counted and skipped.
                    if (! std::isfinite (x))
                    {
                        ++meter.nonFinite;
                        continue;
                    }
                    meter.sumSquares += x * x;
                    // One Goertzel step: the new state needs the last two, so they are shifted
                    // only after it is computed.
                    const auto s = x + goertzelCoefficient * meter.goertzelPrevious - meter.goertzelBeforePrevious;
                    meter.goertzelBeforePrevious = meter.goertzelPrevious;
                    meter.goertzelPrevious = s;
                }
            }

            framesSeen += numFrames;
            // The store comes after the last write to the meters, and its release order makes
            // those writes visible to the thread that sees the flag.
            if (framesSeen >= settleFrames + measureFrames)
                finished.store (true, std::memory_order_release);
        }
    }

    // Borrowed: run() opens the client and closes it.
    jack_client_t* client;
    std::vector<jack_port_t*> sends;
    std::vector<ReturnMeter> meters;
    // Once the client is active, phase belongs to the callback thread alone; the other values here
    // are fixed by the constructor.
    double amplitude, frequencyHz = 0.0, phaseStep = 0.0, phase = 0.0, goertzelCoefficient = 0.0;
    std::int64_t settleFrames, measureFrames, framesSeen = 0;
    std::atomic<bool> finished { false }, serverGone { false }, muted { false };
    std::atomic<int> silentCycles { 0 };
};

//==============================================================================
/** A POSIX extended regular expression that must match a whole client name. */
class ClientPattern
{
public:
    // The parentheses anchor the whole pattern: "a|b" becomes "^(a|b)$". Without them "^a|b$"
    // would also match "ax" and "xb".
    explicit ClientPattern (const std::string& pattern)
        : valid (::regcomp (&compiled, ("^(" + pattern + ")$").c_str(), REG_EXTENDED | REG_NOSUB) == 0)
    {
    }

    ~ClientPattern()
    {
        // A failed regcomp leaves nothing that regfree may be given.
        if (valid)
            ::regfree (&compiled);
    }

    // A copy would share the compiled expression's memory, and both destructors would free it.
    ClientPattern (const ClientPattern&) = delete;
    ClientPattern& operator= (const ClientPattern&) = delete;

    [[nodiscard]] bool isValid() const noexcept { return valid; }
    // Needs a pattern that compiled, so run() checks isValid() first.
    [[nodiscard]] bool matches (const std::string& name) const
    {
        return ::regexec (&compiled, name.c_str(), 0, nullptr, 0) == 0;
    }

private:
    ::regex_t compiled {};
    // Has to stay declared after compiled. Members are initialised in that order, and the call
    // that sets valid also fills compiled; the other way round, the empty braces would wipe the
    // result.
    bool valid;
};

// One snapshot of the matching client. Port names are kept in full, as "client:port", because
// jack_connect needs them so. An empty clientName means that nothing matched.
struct ClientPorts
{
    std::string clientName;
    std::vector<std::string> inputs, outputs;
    std::string problem; // several matching clients
};

ClientPorts findClientPorts (jack_client_t* client, const ClientPattern& pattern)
{
    // The own name is asked from libjack, since the server may have changed the requested one to
    // keep it unique.
    ClientPorts found;
    const std::string self = jack_get_client_name (client);
    // No name pattern and no flags: this lists every audio port on the server, and the loop sorts
    // them out. The result is null when there is none.
    const char** names = jack_get_ports (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, 0);
    if (names == nullptr)
        return found;

    for (auto** name = names; *name != nullptr; ++name)
    {
        const std::string full = *name;
        // The client name is the part before the first colon: "synth:in_1" belongs to "synth".
        const auto colon = full.find (':');
        const auto owner = full.substr (0, colon);
        // Skipping the probe's own client keeps a wide pattern such as ".*" from choosing the
        // check itself.
        if (colon == std::string::npos || owner == self || ! pattern.matches (owner))
            continue;

        if (! found.clientName.empty() && found.clientName != owner)
        {
            found.problem = "the pattern matches both \"" + found.clientName + "\" and \"" + owner + "\"";
            // Leaves the loop and not the function, so the list is still freed below.
            break;
        }
        found.clientName = owner;

        const auto flags = jack_port_flags (jack_port_by_name (client, *name));
        if ((flags & JackPortIsInput) != 0)
            found.inputs.push_back (full);
        else if ((flags & JackPortIsOutput) != 0)
            found.outputs.push_back (full);
    }

    // The array from jack_get_ports belongs to the caller and has to go back through jack_free.
    jack_free (static_cast<void*> (names));
    return found;
}

// The order of the ports counts too: the same ports listed differently are taken as a change.
bool samePorts (const ClientPorts& a, const ClientPorts& b)
{
    return a.clientName == b.clientName && a.inputs == b.inputs && a.outputs == b.outputs;
}

/** Waits until the client has audio inputs and outputs and no port has come or gone for a moment,
    so that a client still registering its ports is not measured half-built. */
ClientPorts waitForClientPorts (jack_client_t* client, const ClientPattern& pattern, double waitSeconds)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double> (waitSeconds);
    ClientPorts previous;
    int stablePolls = 0;

    for (;;)
    {
        auto current = findClientPorts (client, pattern);
        // Two matching clients end the wait at once; the caller reports the problem text.
        if (! current.problem.empty())
            return current;

        const bool complete = ! current.inputs.empty() && ! current.outputs.empty();
        // The first complete snapshot only becomes the one to compare with, so three repeats need
        // four equal polls in a row, about 300 ms. Any change, or a missing direction, starts the
        // count again.
        stablePolls = (complete && samePorts (current, previous)) ? stablePolls + 1 : 0;
        if (stablePolls >= 3)
            return current;

        previous = std::move (current);
        // Out of time: the latest snapshot goes back even if it is empty, incomplete or still
        // changing. The caller checks for the first two.
        if (Clock::now() >= deadline)
            return previous;
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
}

// Prints the verdict line and returns the exit code, so that run() can end with it in one
// statement.
int fail (const std::string& what, const std::string& why)
{
    std::printf ("FAIL %s: %s\n", what.c_str(), why.c_str());
    return 1;
}

int run (const Options& options)
{
    const ClientPattern pattern (options.clientPattern);
    if (! pattern.isValid())
        return fail (options.clientPattern, "not a valid extended regular expression");

    jack_status_t status {};
    // The check must measure a server that is already running, so libjack may not start one. The
    // server name passed to jack_client_open is read only when JackServerName is set.
    const auto openOptions =
        static_cast<jack_options_t> (JackNoStartServer | (options.server.empty() ? 0 : JackServerName));
    auto* client = jack_client_open ("pruma-jack-check", openOptions, &status, options.server.c_str());
    const auto serverLabel =
        options.server.empty() ? std::string ("the default JACK server") : "JACK server \"" + options.server + "\"";
    if (client == nullptr)
        return fail (options.clientPattern, "cannot connect to " + serverLabel);

    // Closes the client on every return from here on, failures included.
    struct Closer
    {
        jack_client_t* c;
        ~Closer() { jack_client_close (c); }
    } closer { client };

    const auto ports = waitForClientPorts (client, pattern, options.waitSeconds);
    if (! ports.problem.empty())
        return fail (options.clientPattern, ports.problem);
    if (ports.clientName.empty())
        return fail (options.clientPattern, "no client with audio ports on " + serverLabel + " after "
                                                + formatNumber (options.waitSeconds) + " s");
    // A client was found, but by the end of the wait it had ports in one direction only, for
    // example 2 inputs and 0 outputs.
    if (ports.inputs.empty() || ports.outputs.empty())
        return fail (ports.clientName, "has " + std::to_string (ports.inputs.size()) + " audio inputs and "
                                           + std::to_string (ports.outputs.size()) + " audio outputs; needs both");

    const auto sampleRate = static_cast<double> (jack_get_sample_rate (client));
    Probe probe (client, sampleRate, options);
    if (! probe.addPorts (ports.inputs, ports.outputs))
        return fail (ports.clientName, "cannot register the probe's ports");

    // Both callbacks have to be set before jack_activate, after which JACK may call them at any
    // time.
    jack_set_process_callback (client, Probe::processCallback, &probe);
    jack_on_shutdown (client, Probe::shutdownCallback, &probe);
    if (jack_activate (client) != 0)
        return fail (ports.clientName, "cannot activate the probe");

    // JACK connects only ports of an active client, so this follows the activation. The probe is
    // already counting frames by now; the settle time is there to cover these steps.
    for (size_t i = 0; i < ports.inputs.size(); ++i)
        if (jack_connect (client, jack_port_name (probe.getSends()[i]), ports.inputs[i].c_str()) != 0)
            return fail (ports.clientName, "cannot connect to " + ports.inputs[i]);
    for (const auto& meter : probe.getMeters())
        if (jack_connect (client, meter.sourceName.c_str(), jack_port_name (meter.port)) != 0)
            return fail (ports.clientName, "cannot connect from " + meter.sourceName);

    // Ten seconds beyond the measurement itself, so 11.5 s with the defaults. Without a limit, a
    // server that runs no cycles would keep the loop below waiting for ever.
    const auto deadline = std::chrono::steady_clock::now()
                          + std::chrono::duration<double> (options.settleSeconds + options.measureSeconds + 10.0);
    while (! probe.isFinished())
    {
        if (probe.hasLostServer())
            return fail (ports.clientName, serverLabel + " shut down during the measurement");
        if (std::chrono::steady_clock::now() >= deadline)
            return fail (ports.clientName, "the server stopped calling the probe (no audio cycles)");
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    std::ostringstream report;
    std::vector<std::string> faults;
    const auto inputRms = probe.getInputRms();
    for (const auto& meter : probe.getMeters())
    {
        const auto shortName = meter.sourceName.substr (meter.sourceName.find (':') + 1);
        const auto rms = std::sqrt (meter.sumSquares / probe.getMeasureFrames());
        const auto gainDb = toDb (rms / inputRms);
        // A ratio of energies, so the RMS ratio is squared: a tone of 0.1 in a total of 0.2 gives
        // 0.25, which fails the default of 0.5. A pure sine gives about 1, and a dead output gives
        // 0 without dividing by zero.
        const auto share = rms > 0.0 ? std::pow (probe.fundamentalRms (meter) / rms, 2.0) : 0.0;

        char line[160];
        std::snprintf (line, sizeof (line), " %s %s dBFS (gain %s dB, %.0f%% at the test tone)", shortName.c_str(),
                       formatNumber (toDb (rms)).c_str(), formatNumber (gainDb).c_str(), 100.0 * share);
        report << line << ';';

        // Each output gets one fault at most, the most basic first. Non-finite samples are missing
        // from the RMS, so they come before any level check, and a silent output would otherwise
        // be reported as a gain fault.
        if (meter.nonFinite > 0)
            faults.push_back (shortName + " sent " + std::to_string (meter.nonFinite) + " non-finite samples");
        else if (toDb (rms) < options.silenceDbfs)
            faults.push_back (shortName + " is silent");
        else if (gainDb < options.minGainDb || gainDb > options.maxGainDb)
            faults.push_back (shortName + " gain outside " + formatNumber (options.minGainDb) + ".."
                              + formatNumber (options.maxGainDb) + " dB");
        else if (share < options.minFundamentalShare)
            faults.push_back (shortName + " does not carry the test tone");
    }

    char head[160];
    std::snprintf (
        head, sizeof (head), "%s: %zu inputs fed %.1f Hz at %s dBFS RMS, %zu outputs:", ports.clientName.c_str(),
        ports.inputs.size(), probe.getFrequencyHz(), formatNumber (toDb (inputRms)).c_str(), ports.outputs.size());
    auto summary = std::string (head) + report.str();
    // Drops the semicolon after the last output. There is always one, since a client without
    // outputs was turned away earlier.
    summary.pop_back();

    auto verdict = 0;
    if (! faults.empty())
    {
        std::string why;
        for (const auto& f : faults)
            why += (why.empty() ? "" : ", ") + f;
        std::printf ("FAIL %s -- %s\n", summary.c_str(), why.c_str());
        verdict = 1;
    }
    else
    {
        std::printf ("PASS %s\n", summary.c_str());
    }
    // Stdout is buffered when it goes to a pipe, so without this a caller would get the verdict
    // only after the hold.
    std::fflush (stdout);

    // The process callback goes on writing the sine. It stops in one cycle of the signal, not when the
    // client closes, which can take the server much longer: a caller times what follows the silence.
    const auto holdEnd = std::chrono::steady_clock::now() + std::chrono::duration<double> (options.holdSeconds);
    while (stopRequested == 0 && ! probe.hasLostServer() && std::chrono::steady_clock::now() < holdEnd)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    // Also reached when a signal ended the hold early. Without --hold nobody waits for the
    // silence, so it is skipped.
    if (options.holdSeconds > 0.0)
    {
        probe.mute();
        const auto muteEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds (500);
        // Four silent cycles are waited for, so that the zeros go out before the ports close; the
        // 500 ms limit covers a server that has stopped calling.
        while (probe.getSilentCycles() < 4 && ! probe.hasLostServer() && std::chrono::steady_clock::now() < muteEnd)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    // No process callback runs after this returns, so the probe can be destroyed while the client
    // is still open.
    jack_deactivate (client);
    return verdict;
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (! parseOptions (argc, argv, options))
    {
        printUsage();
        return 2;
    }

    std::signal (SIGINT, requestStop);
    std::signal (SIGTERM, requestStop);
    // libjack prints its own connection attempts; the verdict line is what a caller reads.
    jack_set_error_function ([] (const char*) {});
    jack_set_info_function ([] (const char*) {});
    return run (options);
}
