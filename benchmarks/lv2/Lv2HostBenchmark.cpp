// Loads LV2 instruments by URI from LV2_PATH through lilv, the way a host does,
// and times them on one CPU at 48 kHz in 256-sample blocks on two workloads:
// 16 held notes, and a played sequence of notes with varied velocities and
// lengths that overlap. Gloomwick and, when it is installed, a peer synth run
// alternately (A, B, A, B, ...) for several rounds in this one process; the
// best round of each is kept, since other work on the machine only ever adds
// time. Each instance gets its default patch. Prints figures only.
//
// Two shares of one core are printed, both CPU time over audio time:
//   run()    the host thread's CPU time inside the plug-in's run() alone;
//   process  the whole process's CPU time while the workload plays: run(),
//            the host's side (MIDI, the worker) and any threads the plug-in
//            keeps busy in the background.
//
// Usage: bench_Lv2HostBenchmark [--rounds N] [--seconds S] [--cpu N|none]
//                               [--plugin URI] [--peer URI|none]

#include "Lv2HostSupport.h"

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/midi/midi.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <sched.h>
#include <string>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace
{

constexpr double sampleRate = 48000.0;
constexpr uint32_t blockSize = 256;
constexpr double warmUpSeconds = 1.0; // silence before the clock starts: page faults, lazy set-up

const char* const peerName = "zynaddsubfx-lv2";
const char* const defaultPeerUri = "http://zynaddsubfx.sourceforge.net";

double cpuSeconds (clockid_t clock)
{
    timespec ts {};
    clock_gettime (clock, &ts);
    return static_cast<double> (ts.tv_sec) + 1.0e-9 * static_cast<double> (ts.tv_nsec);
}

//==============================================================================
/** A MIDI message at a frame counted from the start of the workload. */
struct NoteEvent
{
    int64_t frame;
    uint8_t bytes[3];
};

struct Workload
{
    const char* name;
    std::vector<NoteEvent> events; // sorted by frame
    int64_t numFrames;
};

void addNote (std::vector<NoteEvent>& events, int64_t start, int64_t length, int note, int velocity)
{
    events.push_back ({ start, { 0x90, (uint8_t) note, (uint8_t) velocity } });
    events.push_back ({ start + length, { 0x80, (uint8_t) note, 0 } });
}

void sortEvents (std::vector<NoteEvent>& events)
{
    // At one frame, note-offs go first, so that a note struck again where the last one ends sounds.
    std::stable_sort (events.begin(), events.end(), [] (const NoteEvent& a, const NoteEvent& b)
                      { return a.frame != b.frame ? a.frame < b.frame : (a.bytes[0] & 0xf0) < (b.bytes[0] & 0xf0); });
}

Workload heldNotes (double seconds)
{
    Workload w { "16 held notes", {}, (int64_t) (seconds * sampleRate) };

    for (int i = 0; i < 16; ++i)
        w.events.push_back ({ 0, { 0x90, (uint8_t) (36 + 3 * i), 100 } });

    return w;
}

/** Bass on every beat, a four-note chord a bar that overlaps the next one, and
    a melody in eighths with rests, accents and notes held over the next ones,
    at 120 beats a minute. The same notes every run.
*/
Workload playedSequence (double seconds)
{
    Workload w { "a played sequence", {}, (int64_t) (seconds * sampleRate) };
    const auto beat = (int64_t) (0.5 * sampleRate);
    const auto eighth = beat / 2;

    const int bassLine[] = { 36, 36, 43, 41, 38, 38, 33, 43 };
    const int bassAccent[] = { 110, 84, 96, 84 };
    // Neighbouring chords share no note, and no part plays a note another holds: a
    // note-off then never ends a note it was not meant for, whichever voice a synth releases.
    const int chords[][4] = { { 48, 52, 55, 59 }, { 45, 50, 53, 57 }, { 47, 52, 55, 59 }, { 50, 53, 57, 60 } };
    const int melody[] = { 72, 74, 76, -1, 79, 76, 74, 72, 71, -1, 74, 79, 77, 76, 74, -1 }; // -1: a rest
    const int melodyVelocity[] = { 100, 64, 88, 72, 118, 56, 94, 80 };
    const int melodyEighths[] = { 1, 3, 1, 2 };

    for (int64_t b = 0; b * beat < w.numFrames; ++b)
        addNote (w.events, b * beat, beat * 9 / 20, bassLine[b % 8], bassAccent[b % 4]);

    for (int64_t bar = 0; bar * 4 * beat < w.numFrames; ++bar)
        for (auto note : chords[bar % 4])
            addNote (w.events, bar * 4 * beat, beat * 17 / 4, note, 70 + 6 * (int) (bar % 3));

    for (int64_t s = 0; s * eighth < w.numFrames; ++s)
        if (melody[s % 16] >= 0)
            addNote (w.events, s * eighth, eighth * melodyEighths[s % 4] * 9 / 10, melody[s % 16], melodyVelocity[s % 8]);

    // Notes still held at the end are left held; nothing past the end is sent.
    w.events.erase (std::remove_if (w.events.begin(), w.events.end(), [&] (const NoteEvent& e)
                                    { return e.frame >= w.numFrames; }),
                    w.events.end());
    sortEvents (w.events);
    return w;
}

/** "N notes, up to M held at once", for the header. */
std::string describe (const Workload& w)
{
    int notes = 0, held = 0, mostHeld = 0;

    for (const auto& e : w.events)
    {
        const auto isOn = (e.bytes[0] & 0xf0) == 0x90;
        notes += isOn ? 1 : 0;
        held += isOn ? 1 : -1;
        mostHeld = std::max (mostHeld, held);
    }

    return std::to_string (notes) + " notes, up to " + std::to_string (mostHeld) + " held at once";
}

//==============================================================================
/** The lilv world with every bundle on LV2_PATH, and the host's URIDs. */
struct Host
{
    Host()
        : world (lilv_world_new())
    {
        lilv_world_load_all (world);
        audioPort = lilv_new_uri (world, LV2_CORE__AudioPort);
        cvPort = lilv_new_uri (world, LV2_CORE__CVPort);
        controlPort = lilv_new_uri (world, LV2_CORE__ControlPort);
        atomPort = lilv_new_uri (world, LV2_ATOM__AtomPort);
        inputPort = lilv_new_uri (world, LV2_CORE__InputPort);
        midiEventClass = lilv_new_uri (world, LV2_MIDI__MidiEvent);
        optionalConnection = lilv_new_uri (world, LV2_CORE__connectionOptional);
        midiEvent = urids.toUrid (LV2_MIDI__MidiEvent);
        atomSequence = urids.toUrid (LV2_ATOM__Sequence);
    }

    ~Host()
    {
        for (auto* node : { audioPort, cvPort, controlPort, atomPort, inputPort, midiEventClass, optionalConnection })
            lilv_node_free (node);

        lilv_world_free (world);
    }

    Host (const Host&) = delete;
    Host& operator= (const Host&) = delete;

    const LilvPlugin* find (const std::string& uri) const
    {
        auto* node = lilv_new_uri (world, uri.c_str());
        const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node);
        lilv_node_free (node);
        return plugin;
    }

    LilvWorld* world;
    lv2host::UridTable urids;
    LilvNode *audioPort, *cvPort, *controlPort, *atomPort, *inputPort, *midiEventClass, *optionalConnection;
    LV2_URID midiEvent {}, atomSequence {};
};

std::string pluginName (const LilvPlugin* plugin)
{
    auto* name = lilv_plugin_get_name (plugin);
    std::string result = name != nullptr ? lilv_node_as_string (name) : lilv_node_as_uri (lilv_plugin_get_uri (plugin));
    lilv_node_free (name);
    return result;
}

//==============================================================================
/** Work a plug-in schedules from run() is done on the host's thread right after
    run() returns, and its responses are delivered before the next block. That
    keeps the work inside the process figure and out of the run() figure.
*/
class Worker final
{
public:
    Worker()
    {
        for (auto* queue : { &requests, &pending, &responses })
            queue->reserve (capacity);
        schedule.handle = this;
        schedule.schedule_work = [] (LV2_Worker_Schedule_Handle h, uint32_t size, const void* data)
        { return static_cast<Worker*> (h)->push (static_cast<Worker*> (h)->requests, size, data); };
        feature = { LV2_WORKER__schedule, &schedule };
    }

    void attach (LilvInstance* instance)
    {
        handle = lilv_instance_get_handle (instance);
        interface = static_cast<const LV2_Worker_Interface*> (lilv_instance_get_extension_data (instance, LV2_WORKER__interface));
    }

    /** Does the work scheduled in the last block and hands back the responses. */
    void afterRun()
    {
        if (interface == nullptr)
            return;

        std::swap (requests, pending);
        requests.clear();

        for (size_t at = 0; at + sizeof (uint32_t) <= pending.size();)
        {
            uint32_t size = 0;
            std::memcpy (&size, pending.data() + at, sizeof (size));
            interface->work (handle, &Worker::respond, this, size, pending.data() + at + sizeof (size));
            at += sizeof (size) + size;
        }

        pending.clear();

        for (size_t at = 0; at + sizeof (uint32_t) <= responses.size();)
        {
            uint32_t size = 0;
            std::memcpy (&size, responses.data() + at, sizeof (size));
            interface->work_response (handle, size, responses.data() + at + sizeof (size));
            at += sizeof (size) + size;
        }

        responses.clear();

        if (interface->end_run != nullptr)
            interface->end_run (handle);
    }

    LV2_Feature feature {};

private:
    static constexpr size_t capacity = 1 << 16;

    static LV2_Worker_Status respond (LV2_Worker_Respond_Handle h, uint32_t size, const void* data)
    {
        auto* self = static_cast<Worker*> (h);
        return self->push (self->responses, size, data);
    }

    LV2_Worker_Status push (std::vector<uint8_t>& queue, uint32_t size, const void* data)
    {
        if (queue.size() + sizeof (size) + size > capacity)
            return LV2_WORKER_ERR_NO_SPACE;

        const auto* bytes = static_cast<const uint8_t*> (data);
        const auto* sizeBytes = reinterpret_cast<const uint8_t*> (&size);
        queue.insert (queue.end(), sizeBytes, sizeBytes + sizeof (size));
        queue.insert (queue.end(), bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }

    LV2_Worker_Schedule schedule {};
    LV2_Handle handle = nullptr;
    const LV2_Worker_Interface* interface = nullptr;
    std::vector<uint8_t> requests, pending, responses;
};

//==============================================================================
/** One instance of any instrument, every port connected: audio and CV to
    buffers, control inputs at their defaults, MIDI to the first atom input
    that takes it, other atom ports to empty sequences.
*/
class Player final
{
public:
    static constexpr size_t atomCapacity = 1 << 16;

    Player (Host& h, const LilvPlugin* p)
        : host (h), plugin (p), features (h.urids, sampleRate, 1, (int32_t) blockSize, { &worker.feature })
    {
        const auto missing = lv2host::missingFeatures (plugin, features.uris());

        if (! missing.empty())
        {
            problem = "needs a feature this host does not offer: " + missing.front();
            return;
        }

        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        controls.assign (numPorts, 0.0f);
        audio.resize (numPorts);
        atoms.resize (numPorts);

        instance = lilv_plugin_instantiate (plugin, sampleRate, features.list.data());

        if (instance == nullptr)
        {
            problem = "lilv could not instantiate it";
            return;
        }

        for (uint32_t i = 0; i < numPorts && problem.empty(); ++i)
            connect (i);

        if (midiIn < 0 && problem.empty())
            problem = "it has no atom input that takes MIDI";

        if (! problem.empty())
            return;

        worker.attach (instance);
        lilv_instance_activate (instance);
        active = true;
    }

    ~Player()
    {
        if (active)
            lilv_instance_deactivate (instance);

        if (instance != nullptr)
            lilv_instance_free (instance);
    }

    Player (const Player&) = delete;
    Player& operator= (const Player&) = delete;

    bool isValid() const noexcept { return active; }

    /** Runs one block with the events given (frames from the block's start).
        Returns the thread CPU time spent inside run().
    */
    double run (uint32_t numFrames, const NoteEvent* first, const NoteEvent* last, int64_t blockStart)
    {
        for (auto& [port, kind] : atomPorts)
        {
            auto* seq = reinterpret_cast<LV2_Atom_Sequence*> (atoms[port].data());

            if (kind == AtomKind::output)
            {
                seq->atom.type = 0; // handed over empty, its capacity as its size
                seq->atom.size = (uint32_t) (atomCapacity - sizeof (LV2_Atom));
            }
            else
            {
                seq->atom.type = host.atomSequence;
                seq->atom.size = sizeof (LV2_Atom_Sequence_Body);
                seq->body.unit = 0;
                seq->body.pad = 0;
            }
        }

        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &host.urids.map);
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (atoms[(size_t) midiIn].data()), atomCapacity);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);

        for (auto* e = first; e != last; ++e)
        {
            lv2_atom_forge_frame_time (&forge, e->frame - blockStart);
            lv2_atom_forge_atom (&forge, 3, host.midiEvent);
            lv2_atom_forge_write (&forge, e->bytes, 3);
        }

        lv2_atom_forge_pop (&forge, &sequence);

        const auto before = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
        lilv_instance_run (instance, numFrames);
        const auto spent = cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - before;

        worker.afterRun();

        for (auto port : audioOutputs)
            for (uint32_t i = 0; i < numFrames; ++i)
                peak = std::isfinite (audio[port][i]) ? std::max (peak, std::abs (audio[port][i])) : INFINITY;

        return spent;
    }

    /** Largest |sample| so far on the audio outputs; infinity if one was not finite. */
    float peak = 0.0f;
    std::string problem;

private:
    enum class AtomKind
    {
        input,
        output
    };

    void connect (uint32_t index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        const auto isInput = lilv_port_is_a (plugin, port, host.inputPort);
        void* data = nullptr;

        if (lilv_port_is_a (plugin, port, host.audioPort) || lilv_port_is_a (plugin, port, host.cvPort))
        {
            audio[index].assign (blockSize, 0.0f);
            data = audio[index].data();

            if (! isInput && lilv_port_is_a (plugin, port, host.audioPort))
                audioOutputs.push_back (index);
        }
        else if (lilv_port_is_a (plugin, port, host.controlPort))
        {
            if (isInput)
            {
                LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
                lilv_port_get_range (plugin, port, &def, &min, &max);
                controls[index] = def != nullptr ? lilv_node_as_float (def) : (min != nullptr ? lilv_node_as_float (min) : 0.0f);
                lilv_node_free (def);
                lilv_node_free (min);
                lilv_node_free (max);
            }

            data = &controls[index];
        }
        else if (lilv_port_is_a (plugin, port, host.atomPort))
        {
            atoms[index].assign (atomCapacity / sizeof (uint64_t), 0); // 64-bit words keep the atoms aligned
            data = atoms[index].data();

            if (isInput && midiIn < 0 && lilv_port_supports_event (plugin, port, host.midiEventClass))
                midiIn = (int) index;
            else
                atomPorts.push_back ({ index, isInput ? AtomKind::input : AtomKind::output });
        }
        else if (! lilv_port_has_property (plugin, port, host.optionalConnection))
        {
            problem = "port '" + std::string (lilv_node_as_string (lilv_port_get_symbol (plugin, port))) + "' is of a kind this host does not connect";
            return;
        }

        lilv_instance_connect_port (instance, index, data);
    }

    Host& host;
    const LilvPlugin* plugin;
    Worker worker;
    lv2host::Features features;
    LilvInstance* instance = nullptr;
    bool active = false;
    std::vector<float> controls;
    std::vector<std::vector<float>> audio;
    std::vector<std::vector<uint64_t>> atoms;
    std::vector<uint32_t> audioOutputs;
    std::vector<std::pair<uint32_t, AtomKind>> atomPorts;
    int midiIn = -1;
};

//==============================================================================
struct Figures
{
    double runShare = NAN;
    double processShare = NAN;
    float peak = 0.0f;
};

/** A fresh instance plays a second of silence, then the workload under the clocks. */
Figures play (Host& host, const LilvPlugin* plugin, const Workload& workload, std::string& problem)
{
    Player player (host, plugin);

    if (! player.isValid())
    {
        problem = player.problem;
        return {};
    }

    for (int64_t done = 0; done < (int64_t) (warmUpSeconds * sampleRate); done += blockSize)
        player.run (blockSize, nullptr, nullptr, 0);

    player.peak = 0.0f;
    double runSeconds = 0.0;
    const auto* next = workload.events.data();
    const auto* end = next + workload.events.size();
    const auto processBefore = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);

    for (int64_t start = 0; start < workload.numFrames; start += blockSize)
    {
        const auto n = (uint32_t) std::min<int64_t> (blockSize, workload.numFrames - start);
        const auto* first = next;

        while (next != end && next->frame < start + n)
            ++next;

        runSeconds += player.run (n, first, next, start);
    }

    const auto processSeconds = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - processBefore;
    const auto audioSeconds = (double) workload.numFrames / sampleRate;
    return { runSeconds / audioSeconds, processSeconds / audioSeconds, player.peak };
}

struct Options
{
    int rounds = 5;
    double seconds = 20.0;
    int cpu = 0; // -1: not pinned
    std::string pluginUri = GLOOMWICK_LV2_URI;
    std::string peerUri = defaultPeerUri; // empty: none
};

bool parse (int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;

        if (value == nullptr)
            return false;

        if (arg == "--rounds")
            options.rounds = std::max (1, std::atoi (value));
        else if (arg == "--seconds")
            options.seconds = std::max (1.0, std::atof (value));
        else if (arg == "--cpu")
            options.cpu = std::string (value) == "none" ? -1 : std::atoi (value);
        else if (arg == "--plugin")
            options.pluginUri = value;
        else if (arg == "--peer")
            options.peerUri = std::string (value) == "none" ? "" : value;
        else
            return false;

        ++i;
    }

    return true;
}

/** Without LV2_PATH, the build's own bundle comes first, then the usual places. */
void setDefaultLv2Path()
{
    if (std::getenv ("LV2_PATH") != nullptr)
        return;

    const auto* home = std::getenv ("HOME");
    std::string path = GLOOMWICK_LV2_BUILD_DIR;

    if (home != nullptr)
        path += std::string (":") + home + "/.lv2";

    path += ":/usr/local/lib/lv2:/usr/lib/lv2";
    setenv ("LV2_PATH", path.c_str(), 1);
}

std::string share (double value)
{
    char text[32];

    if (std::isnan (value))
        std::snprintf (text, sizeof (text), "%8s", "-");
    else
        std::snprintf (text, sizeof (text), "%8.4f", value);

    return text;
}

} // namespace

//==============================================================================
int main (int argc, char** argv)
{
    Options options;

    if (! parse (argc, argv, options))
    {
        std::fprintf (stderr, "usage: %s [--rounds N] [--seconds S] [--cpu N|none] [--plugin URI] [--peer URI|none]\n", argv[0]);
        return 2;
    }

    // Pinned before lilv loads anything, so every thread a plug-in starts shares the CPU.
    if (options.cpu >= 0)
    {
        cpu_set_t set;
        CPU_ZERO (&set);
        CPU_SET ((size_t) options.cpu, &set);

        if (sched_setaffinity (0, sizeof (set), &set) != 0)
        {
            std::printf ("could not pin to CPU %d; running unpinned\n", options.cpu);
            options.cpu = -1;
        }
    }

#if defined(__SSE__)
    _mm_setcsr (_mm_getcsr() | 0x8040); // flush denormals to zero, as audio hosts do
#endif

    setDefaultLv2Path();
    Host host;
    const auto* plugin = host.find (options.pluginUri);

    if (plugin == nullptr)
    {
        std::printf ("no plug-in %s on LV2_PATH=%s\n", options.pluginUri.c_str(), std::getenv ("LV2_PATH"));
        return 1;
    }

    const LilvPlugin* peer = options.peerUri.empty() ? nullptr : host.find (options.peerUri);

    std::printf ("LV2 host benchmark: %.0f Hz, %u-sample blocks, %.0f s of audio a workload, %d round(s), %s\n",
                 sampleRate,
                 blockSize,
                 options.seconds,
                 options.rounds,
                 options.cpu >= 0 ? ("pinned to CPU " + std::to_string (options.cpu)).c_str() : "not pinned");
    std::printf ("LV2_PATH=%s\n", std::getenv ("LV2_PATH"));
    std::printf ("A: %s <%s>\n", pluginName (plugin).c_str(), options.pluginUri.c_str());

    if (peer != nullptr)
        std::printf ("B: %s <%s>, default patch\n", pluginName (peer).c_str(), options.peerUri.c_str());
    else if (options.peerUri == defaultPeerUri)
        std::printf ("B: %s is not installed (no <%s> on LV2_PATH): A's figures alone\n", peerName, options.peerUri.c_str());
    else if (! options.peerUri.empty())
        std::printf ("B: no plug-in <%s> on LV2_PATH: A's figures alone\n", options.peerUri.c_str());

    const Workload workloads[] = { heldNotes (options.seconds), playedSequence (options.seconds) };

    for (const auto& w : workloads)
        std::printf ("workload \"%s\": %s\n", w.name, describe (w).c_str());

    std::vector<const LilvPlugin*> players { plugin };

    if (peer != nullptr)
        players.push_back (peer);

    // best[workload][player]
    std::vector<std::vector<Figures>> best (std::size (workloads), std::vector<Figures> (players.size()));
    std::vector<std::string> problems (players.size());

    std::printf ("\nshare of one core (CPU time / audio time) per round, run() / process\n");
    std::fflush (stdout); // before anything the plug-ins print themselves

    for (int round = 1; round <= options.rounds; ++round)
    {
        std::printf ("round %d:", round);

        for (size_t w = 0; w < std::size (workloads); ++w)
        {
            for (size_t p = 0; p < players.size(); ++p)
            {
                const auto f = play (host, players[p], workloads[w], problems[p]);
                auto& b = best[w][p];

                if (std::isnan (b.runShare) || f.runShare < b.runShare)
                    b.runShare = f.runShare;

                if (std::isnan (b.processShare) || f.processShare < b.processShare)
                    b.processShare = f.processShare;

                b.peak = f.peak;
                std::printf ("  %s %c %.4f / %.4f", w == 0 ? "held" : "seq", (char) ('A' + p), f.runShare, f.processShare);
            }
        }

        std::printf ("\n");
        std::fflush (stdout);
    }

    for (size_t p = 0; p < players.size(); ++p)
        if (! problems[p].empty())
            std::printf ("%c could not be played: %s\n", (char) ('A' + p), problems[p].c_str());

    std::printf ("\nbest of %d round(s), share of one core:\n", options.rounds);
    std::printf ("%-20s %8s %8s %8s", "workload", "A run()", "process", "A peak");

    if (players.size() > 1)
        std::printf (" %8s %8s %8s %10s %10s", "B run()", "process", "B peak", "A/B run()", "A/B proc.");

    std::printf ("\n");

    for (size_t w = 0; w < std::size (workloads); ++w)
    {
        const auto& a = best[w][0];
        std::printf ("%-20s %s %s %8.3f", workloads[w].name, share (a.runShare).c_str(), share (a.processShare).c_str(), a.peak);

        if (players.size() > 1)
        {
            const auto& b = best[w][1];
            std::printf (" %s %s %8.3f %10.2f %10.2f", share (b.runShare).c_str(), share (b.processShare).c_str(), b.peak, a.runShare / b.runShare, a.processShare / b.processShare);
        }

        std::printf ("\n");
    }

    return 0;
}
