// Loads the built LV2 bundle through lilv exactly as an LV2 host does: it offers
// the usual host features, connects every port, feeds MIDI and parameter
// messages through the atom input, reads parameter reports from the atom output,
// loads factory presets through the host's preset mechanism and carries state
// from one instance to another through lilv's state serialisation.
//
// Usage: lv2_host_test <directory containing Gloomwick.lv2> <plug-in URI>

#include "Lv2HostSupport.h"

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

//==============================================================================
int failures = 0;

void check (bool condition, const std::string& what)
{
    std::printf ("%s: %s\n", condition ? "ok  " : "FAIL", what.c_str());

    if (! condition)
        ++failures;
}

std::string format (const char* fmt, double a, double b = 0.0, double c = 0.0)
{
    char text[256];
    std::snprintf (text, sizeof (text), fmt, a, b, c);
    return text;
}

//==============================================================================
/** One lilv world with the plug-in loaded and the features a host offers. */
struct Host
{
    Host (const std::string& bundleDir, const std::string& pluginUri)
        : world (lilv_world_new())
    {
        auto dir = bundleDir;

        if (dir.empty() || dir.back() != '/')
            dir += '/';

        auto* bundleUri = lilv_new_file_uri (world, nullptr, (dir + "Gloomwick.lv2/").c_str());
        lilv_world_load_bundle (world, bundleUri);
        lilv_node_free (bundleUri);

        auto* uriNode = lilv_new_uri (world, pluginUri.c_str());
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
        lilv_node_free (uriNode);

        midiEvent = urids.toUrid (LV2_MIDI__MidiEvent);
        atomObject = urids.toUrid (LV2_ATOM__Object);
        atomFloat = urids.toUrid (LV2_ATOM__Float);
        atomUrid = urids.toUrid (LV2_ATOM__URID);
        patchSet = urids.toUrid (LV2_PATCH__Set);
        patchProperty = urids.toUrid (LV2_PATCH__property);
        patchValue = urids.toUrid (LV2_PATCH__value);
        uriPrefix = pluginUri + ":";
    }

    ~Host() { lilv_world_free (world); }

    LV2_URID parameterUrid (const std::string& id) { return urids.toUrid ((uriPrefix + id).c_str()); }

    LilvWorld* world;
    const LilvPlugin* plugin = nullptr;
    lv2host::UridTable urids;
    std::string uriPrefix;
    LV2_URID midiEvent {}, atomObject {}, atomFloat {}, atomUrid {}, patchSet {}, patchProperty {}, patchValue {};
};

//==============================================================================
/** One instance with its port buffers, run block by block. */
class Instance final
{
public:
    static constexpr size_t atomCapacity = 1 << 16;

    struct Event
    {
        uint32_t frame;
        std::vector<uint8_t> midi; // empty for a parameter message
        LV2_URID property = 0;
        float value = 0.0f;
    };

    Instance (Host& h, double sampleRate, int minBlock, int maxBlock)
        : maxBlockSize (maxBlock), host (h), features (h.urids, sampleRate, minBlock, maxBlock), left ((size_t) maxBlock), right ((size_t) maxBlock), atomIn (atomCapacity / sizeof (uint64_t)), atomOut (atomCapacity / sizeof (uint64_t))
    {
        instance = lilv_plugin_instantiate (host.plugin, sampleRate, features.list.data());

        if (instance == nullptr)
            return;

        connect ("audio_out_1", left.data());
        connect ("audio_out_2", right.data());
        connect ("in", atomIn.data());
        connect ("out", atomOut.data());
        connect ("latency", &latency);
        connect ("freeWheeling", &freeWheeling);
        connect ("enabled", &enabled);
        lilv_instance_activate (instance);
    }

    ~Instance()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    bool isValid() const noexcept { return instance != nullptr && allPortsConnected; }

    /** Runs one block with the given events (any order; sorted here). */
    void run (uint32_t numFrames, std::vector<Event> events = {})
    {
        std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b)
                          { return a.frame < b.frame; });

        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &host.urids.map);
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (atomIn.data()), atomCapacity);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);

        for (const auto& e : events)
        {
            lv2_atom_forge_frame_time (&forge, e.frame);

            if (! e.midi.empty())
            {
                lv2_atom_forge_atom (&forge, (uint32_t) e.midi.size(), host.midiEvent);
                lv2_atom_forge_write (&forge, e.midi.data(), (uint32_t) e.midi.size());
            }
            else
            {
                LV2_Atom_Forge_Frame object;
                lv2_atom_forge_object (&forge, &object, 0, host.patchSet);
                lv2_atom_forge_key (&forge, host.patchProperty);
                lv2_atom_forge_urid (&forge, e.property);
                lv2_atom_forge_key (&forge, host.patchValue);
                lv2_atom_forge_float (&forge, e.value);
                lv2_atom_forge_pop (&forge, &object);
            }
        }

        lv2_atom_forge_pop (&forge, &sequence);

        // An output sequence is handed over empty, with its capacity as its size.
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (atomOut.data());
        out->atom.type = 0;
        out->atom.size = (uint32_t) (atomCapacity - sizeof (LV2_Atom));

        std::fill (left.begin(), left.end(), 1000.0f); // anything not written shows up as out of bounds
        std::fill (right.begin(), right.end(), 1000.0f);
        lilv_instance_run (instance, numFrames);
        lastFrames = numFrames;
        collectParameterReports();
    }

    /** Largest |sample| of the last block; infinity if any sample was not finite. */
    float lastPeak() const
    {
        float peak = 0.0f;

        for (uint32_t i = 0; i < lastFrames; ++i)
            for (auto x : { left[i], right[i] })
                peak = std::isfinite (x) ? std::max (peak, std::abs (x)) : INFINITY;

        return peak;
    }

    /** The last value the plug-in reported for a parameter through patch:Set, or NaN. */
    float reportedValue (const std::string& id)
    {
        const auto it = reported.find (host.parameterUrid (id));
        return it != reported.end() ? it->second : NAN;
    }

    void setEnabled (bool on) noexcept { enabled = on ? 1.0f : 0.0f; }

    LilvInstance* get() const noexcept { return instance; }
    const lv2host::Features& getFeatures() const noexcept { return features; }

    const int maxBlockSize;

private:
    void connect (const char* symbol, void* data)
    {
        auto* symbolNode = lilv_new_string (host.world, symbol);
        const auto* port = lilv_plugin_get_port_by_symbol (host.plugin, symbolNode);
        lilv_node_free (symbolNode);

        if (port == nullptr)
        {
            std::printf ("port '%s' missing\n", symbol);
            allPortsConnected = false;
            return;
        }

        lilv_instance_connect_port (instance, lilv_port_get_index (host.plugin, port), data);
    }

    void collectParameterReports()
    {
        const auto* seq = reinterpret_cast<const LV2_Atom_Sequence*> (atomOut.data());

        LV2_ATOM_SEQUENCE_FOREACH (seq, ev)
        {
            if (ev->body.type != host.atomObject)
                continue;

            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&ev->body);

            if (object->body.otype != host.patchSet)
                continue;

            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, host.patchProperty, &property, host.patchValue, &value, 0);

            if (property != nullptr && value != nullptr && property->type == host.atomUrid && value->type == host.atomFloat)
                reported[reinterpret_cast<const LV2_Atom_URID*> (property)->body] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
        }
    }

    Host& host;
    lv2host::Features features;
    LilvInstance* instance = nullptr;
    bool allPortsConnected = true;
    std::vector<float> left, right;
    std::vector<uint64_t> atomIn, atomOut; // 64-bit words keep the atoms aligned
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
    uint32_t lastFrames = 0;
    std::map<LV2_URID, float> reported;
};

//==============================================================================
constexpr float outputCeiling = 0.86f;

Instance::Event noteOn (uint32_t frame, int channel, int note, int velocity)
{
    return { frame, { (uint8_t) (0x90 | channel), (uint8_t) note, (uint8_t) velocity } };
}

Instance::Event noteOff (uint32_t frame, int channel, int note)
{
    return { frame, { (uint8_t) (0x80 | channel), (uint8_t) note, (uint8_t) 0 } };
}

Instance::Event parameter (Host& host, uint32_t frame, const std::string& id, float plainValue)
{
    return { frame, {}, host.parameterUrid (id), plainValue };
}

struct PlayResult
{
    float peak = 0.0f; // infinity if a sample was not finite
    int blocks = 0;
};

/** Plays seconds of audio in block sizes drawn from the instance's bounds, with
    a chord held from the first block and fresh notes, pitch bends and note-offs
    sprinkled at random frames.
*/
PlayResult play (Instance& instance, double sampleRate, double seconds, std::mt19937& rng, bool startChord = true)
{
    const auto minBlock = (uint32_t) instance.getFeatures().minLength;
    const auto maxBlock = (uint32_t) instance.maxBlockSize;
    std::uniform_int_distribution<uint32_t> blockSize (minBlock, maxBlock);
    std::uniform_int_distribution<int> note (36, 84), velocity (1, 127), percent (0, 99);

    PlayResult result;
    auto framesLeft = (int64_t) (seconds * sampleRate);
    auto first = startChord;

    while (framesLeft > 0)
    {
        const auto n = std::min<uint32_t> (blockSize (rng), (uint32_t) std::max<int64_t> (framesLeft, minBlock));
        std::uniform_int_distribution<uint32_t> frame (0, n - 1);
        std::vector<Instance::Event> events;

        if (first)
            for (auto k : { 48, 55, 60, 63 })
                events.push_back (noteOn (0, 0, k, 100));

        first = false;

        if (percent (rng) < 20)
            events.push_back (noteOn (frame (rng), 0, note (rng), velocity (rng)));

        if (percent (rng) < 15)
            events.push_back (noteOff (frame (rng), 0, note (rng)));

        if (percent (rng) < 10)
        {
            const auto bend = std::uniform_int_distribution<int> (0, 16383) (rng);
            events.push_back ({ frame (rng), { 0xe0, (uint8_t) (bend & 0x7f), (uint8_t) (bend >> 7) } });
        }

        instance.run (n, std::move (events));
        const auto peak = instance.lastPeak();
        result.peak = std::isfinite (peak) && std::isfinite (result.peak) ? std::max (result.peak, peak) : INFINITY;
        ++result.blocks;
        framesLeft -= n;
    }

    return result;
}

//==============================================================================
void checkRequiredFeatures (Host& host)
{
    const lv2host::Features offered (host.urids, 48000.0, 64, 512);
    const auto missing = lv2host::missingFeatures (host.plugin, offered.uris());

    for (const auto& uri : missing)
        std::printf ("required feature not offered by this host: %s\n", uri.c_str());

    const auto allOffered = missing.empty();
    check (allOffered, "every required feature is one a plain host offers");

    auto* name = lilv_plugin_get_name (host.plugin);
    check (name != nullptr && std::string (lilv_node_as_string (name)) == "Gloomwick", "plug-in name is \"Gloomwick\"");
    lilv_node_free (name);

    check (lilv_plugin_get_num_ports (host.plugin) == 7, "7 ports (2 audio out, atom in/out, latency, free-wheeling, enabled)");
}

void checkPlaysAtRate (Host& host, double sampleRate, int minBlock, int maxBlock, std::mt19937& rng)
{
    Instance instance (host, sampleRate, minBlock, maxBlock);
    const auto label = format ("%.0f Hz, blocks %.0f..%.0f", sampleRate, minBlock, maxBlock);

    if (! instance.isValid())
    {
        check (false, "instantiates at " + label);
        return;
    }

    const auto result = play (instance, sampleRate, 1.5, rng);
    check (std::isfinite (result.peak), "output finite at " + label);
    check (result.peak <= outputCeiling, format ("output within +/-0.86 at %.0f Hz (peak %.4f)", sampleRate, result.peak));
    check (result.peak > 0.01f, format ("held chord is audible at %.0f Hz (peak %.4f)", sampleRate, result.peak));
}

void checkBypassPaths (Host& host, std::mt19937& rng)
{
    constexpr double rate = 48000.0;
    Instance instance (host, rate, 64, 512);

    if (! instance.isValid())
        return check (false, "instantiates for the bypass checks");

    play (instance, rate, 0.3, rng); // chord held from here on

    // The plug-in's own "bypass" parameter, sent as a patch:Set message.
    instance.run (256, { parameter (host, 0, "bypass", 1.0f) });
    auto silent = true;

    for (int i = 0; i < 20; ++i)
    {
        instance.run (256);
        silent = silent && instance.lastPeak() == 0.0f;
    }

    check (silent, "\"bypass\" set through patch:Set gives exact silence");

    instance.run (256, { parameter (host, 0, "bypass", 0.0f) });
    auto peak = 0.0f;

    for (int i = 0; i < 20; ++i)
    {
        instance.run (256);
        peak = std::max (peak, instance.lastPeak());
    }

    check (peak > 0.01f && peak <= outputCeiling, format ("held chord sounds again after \"bypass\" is off (peak %.4f)", peak));

    // The host's own bypass: the lv2:enabled port.
    instance.setEnabled (false);
    silent = true;

    for (int i = 0; i < 20; ++i)
    {
        instance.run (256);
        silent = silent && instance.lastPeak() == 0.0f;
    }

    check (silent, "host bypass (enabled port at 0) gives exact silence");

    instance.setEnabled (true);
    instance.run (256, { noteOn (0, 0, 60, 110) });
    peak = 0.0f;

    for (int i = 0; i < 20; ++i)
    {
        instance.run (256);
        peak = std::max (peak, instance.lastPeak());
    }

    check (peak > 0.01f && peak <= outputCeiling, format ("plays again once the host enables it (peak %.4f)", peak));

    // Master volume at its minimum through patch:Set lowers the output.
    instance.run (256, { parameter (host, 0, "output_gain", -24.0f) });

    for (int i = 0; i < 40; ++i)
        instance.run (256); // past the volume ramp

    peak = 0.0f;

    for (int i = 0; i < 20; ++i)
    {
        instance.run (256);
        peak = std::max (peak, instance.lastPeak());
    }

    check (peak < 0.2f, format ("master volume -24 dB through patch:Set quietens the output (peak %.4f)", peak));
}

const LilvNode* findPreset (Host& host, LilvNodes* presets, const std::string& label)
{
    auto* labelPredicate = lilv_new_uri (host.world, LILV_NS_RDFS "label");
    const LilvNode* found = nullptr;

    LILV_FOREACH (nodes, i, presets)
    {
        const auto* preset = lilv_nodes_get (presets, i);
        lilv_world_load_resource (host.world, preset);
        auto* labels = lilv_world_find_nodes (host.world, preset, labelPredicate, nullptr);

        if (labels != nullptr && lilv_nodes_size (labels) > 0
            && label == lilv_node_as_string (lilv_nodes_get_first (labels)))
            found = preset;

        lilv_nodes_free (labels);
    }

    lilv_node_free (labelPredicate);
    return found;
}

/** Restores a lilv state into an instance between blocks, as a host does. */
void restore (Instance& instance, const LilvState* state)
{
    lilv_state_restore (state, instance.get(), nullptr, nullptr, 0, instance.getFeatures().list.data());
}

struct Macros
{
    float groove, fright, neon, punch, space, age;
};

void checkReportedMacros (Instance& instance, const Macros& expected, const std::string& what)
{
    const std::pair<const char*, float> pairs[] = { { "groove", expected.groove }, { "fright", expected.fright }, { "neon", expected.neon }, { "punch", expected.punch }, { "space", expected.space }, { "age", expected.age } };

    for (const auto& [id, value] : pairs)
    {
        const auto reported = instance.reportedValue (id);
        check (std::abs (reported - value) < 0.01f,
               what + ": \"" + id + "\" reported as " + format ("%.2f (expected %.2f)", reported, value));
    }
}

void checkPresetsAndState (Host& host, std::mt19937& rng)
{
    constexpr double rate = 44100.0;

    auto* presetClass = lilv_new_uri (host.world, LV2_PRESETS__Preset);
    auto* presets = lilv_plugin_get_related (host.plugin, presetClass);
    check (presets != nullptr && lilv_nodes_size (presets) == 34, "34 presets related to the plug-in");

    const auto* presetNode = findPreset (host, presets, "Falling Star Sweep");
    check (presetNode != nullptr, "preset \"Falling Star Sweep\" found by its label");

    Instance first (host, rate, 32, 1024);

    if (presetNode == nullptr || ! first.isValid())
    {
        lilv_nodes_free (presets);
        lilv_node_free (presetClass);
        return check (false, "preset and instance ready");
    }

    // Loading a preset the way hosts do moves the macros; the plug-in reports the new
    // positions on its atom output.
    auto* presetState = lilv_state_new_from_world (host.world, &host.urids.map, presetNode);
    check (presetState != nullptr, "preset state loads from the bundle");

    if (presetState != nullptr)
    {
        play (first, rate, 0.2, rng);
        restore (first, presetState);
        first.run (512);
        checkReportedMacros (first, { 18.0f, 72.0f, 16.0f, 20.0f, 74.0f, 46.0f }, "after loading the preset");
        lilv_state_free (presetState);
    }

    const auto afterPreset = play (first, rate, 1.0, rng);
    check (std::isfinite (afterPreset.peak) && afterPreset.peak <= outputCeiling && afterPreset.peak > 0.01f,
           format ("new preset plays, finite and bounded (peak %.4f)", afterPreset.peak));

    // Turn one knob, then save the instance's state as a host would into its
    // project file (a string here) and restore it into a fresh instance.
    first.run (256, { parameter (host, 0, "groove", 27.5f) });
    auto* saved = lilv_state_new_from_instance (host.plugin, first.get(), &host.urids.map, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, first.getFeatures().list.data());
    check (saved != nullptr && lilv_state_get_num_properties (saved) > 0, "instance state saved through lilv");

    if (saved != nullptr)
    {
        auto* text = lilv_state_to_string (host.world, &host.urids.map, &host.urids.unmap, saved, "urn:gloomwick:test-state", nullptr);
        lilv_state_free (saved);
        check (text != nullptr && std::strlen (text) > 0, "state serialises to text");

        auto* reloaded = text != nullptr ? lilv_state_new_from_string (host.world, &host.urids.map, text) : nullptr;
        check (reloaded != nullptr, "state text parses back");

        if (reloaded != nullptr)
        {
            Instance second (host, rate, 32, 1024);
            check (second.isValid(), "second instance for the restore");

            if (second.isValid())
            {
                second.run (256);
                restore (second, reloaded);
                second.run (256);
                checkReportedMacros (second, { 27.5f, 72.0f, 16.0f, 20.0f, 74.0f, 46.0f }, "restored instance");

                const auto restoredPlay = play (second, rate, 1.0, rng);
                check (std::isfinite (restoredPlay.peak) && restoredPlay.peak <= outputCeiling && restoredPlay.peak > 0.01f,
                       format ("restored instance plays, finite and bounded (peak %.4f)", restoredPlay.peak));
            }

            lilv_state_free (reloaded);
        }

        lilv_free (text);
    }

    lilv_nodes_free (presets);
    lilv_node_free (presetClass);
}

//==============================================================================
// The plug-in keeps its state in the host's project as a text property in the
// framework's own base-64 form: "<size>." then 6-bit groups of the bytes read as
// one little-endian bit stream, each as a character of this table.
const std::string base64Table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

std::string fromFrameworkBase64 (const std::string& text)
{
    const auto dot = text.find ('.');
    if (dot == std::string::npos)
        return {};

    std::string bytes ((size_t) std::stoul (text.substr (0, dot)), '\0');
    size_t bit = 0;

    for (auto c : text.substr (dot + 1))
    {
        const auto value = base64Table.find (c);
        for (int b = 0; b < 6 && value != std::string::npos; ++b, ++bit)
            if (((value >> b) & 1) != 0 && bit / 8 < bytes.size())
                bytes[bit / 8] = (char) (bytes[bit / 8] | (1 << (bit % 8)));
    }

    return bytes;
}

std::string toFrameworkBase64 (const std::string& bytes)
{
    std::string text = std::to_string (bytes.size()) + ".";
    const auto numBits = bytes.size() * 8;

    for (size_t bit = 0; bit < numBits; bit += 6)
    {
        size_t value = 0;
        for (size_t b = 0; b < 6 && bit + b < numBits; ++b)
            value |= (size_t) (((uint8_t) bytes[(bit + b) / 8] >> ((bit + b) % 8)) & 1) << b;
        text += base64Table[value];
    }

    return text;
}

/** A saved project in which the user has bound FRIGHT to controller 74: the
    plug-in's state with its MIDI learn element, as the plug-in itself writes it.
*/
std::string withMidiBinding (const std::string& savedText)
{
    const auto property = savedText.find ("StateString");
    const auto open = property == std::string::npos ? property : savedText.find ('"', property);
    const auto close = open == std::string::npos ? open : savedText.find ('"', open + 1);

    if (close == std::string::npos)
        return {};

    const auto block = fromFrameworkBase64 (savedText.substr (open + 1, close - open - 1));
    if (block.size() < 9 || block.compare (0, 4, "VC2!") != 0)
        return {};

    auto xml = block.substr (8, block.size() - 9);
    const auto end = xml.rfind ("</GloomwickState>");
    if (end == std::string::npos)
        return {};

    xml.insert (end, "<MidiLearn><Binding id=\"fright\" cc=\"74\"/></MidiLearn>");

    std::string changed = "VC2!";
    const auto length = (uint32_t) xml.size();
    for (int i = 0; i < 4; ++i)
        changed += (char) ((length >> (8 * i)) & 0xff);
    changed += xml;
    changed += '\0';

    return savedText.substr (0, open + 1) + toFrameworkBase64 (changed) + savedText.substr (close);
}

/** A controller learned in the editor plays its macro through the atom port's
    MIDI, and the host hears of the move as of any other parameter change.
*/
void checkMidiLearn (Host& host)
{
    constexpr double rate = 48000.0;
    Instance first (host, rate, 32, 512);

    if (! first.isValid())
        return check (false, "instance for MIDI learn");

    first.run (256);
    auto* saved = lilv_state_new_from_instance (host.plugin, first.get(), &host.urids.map, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, first.getFeatures().list.data());
    auto* text = saved != nullptr ? lilv_state_to_string (host.world, &host.urids.map, &host.urids.unmap, saved, "urn:gloomwick:test-learn", nullptr)
                                  : nullptr;
    const auto changed = text != nullptr ? withMidiBinding (text) : std::string();
    check (! changed.empty(), "saved state found and given a MIDI binding (FRIGHT on CC 74)");
    lilv_free (text);
    lilv_state_free (saved);

    auto* bound = changed.empty() ? nullptr : lilv_state_new_from_string (host.world, &host.urids.map, changed.c_str());

    if (bound == nullptr)
        return check (false, "state with the binding parses");

    Instance second (host, rate, 32, 512);
    second.run (256);
    restore (second, bound);
    lilv_state_free (bound);

    second.run (256, { { 10, { 0xb2, 74, 127 } } });
    second.run (256);
    const auto fright = second.reportedValue ("fright");
    check (std::abs (fright - 100.0f) < 0.01f, format ("CC 74 on the MIDI port moves the learned FRIGHT to %.1f (expected 100)", fright));

    // Another controller leaves it; the learned one brings it back down.
    second.run (256, { { 5, { 0xb0, 75, 0 } } });
    second.run (256);
    check (std::abs (second.reportedValue ("fright") - 100.0f) < 0.01f, format ("CC 75 leaves FRIGHT at %.1f", second.reportedValue ("fright")));

    second.run (256, { { 5, { 0xb0, 74, 0 } } });
    second.run (256);
    check (std::abs (second.reportedValue ("fright")) < 0.01f, format ("CC 74 at 0 moves FRIGHT to %.1f (expected 0)", second.reportedValue ("fright")));
}

/** A fast automated sweep as a host plays it back, one value per block: NEON
    and SPACE from 0 to 100 and back within half a second, under a held chord.
    Each value glides in from the block it arrives with; the output stays
    finite and bounded.
*/
void checkAutomatedSweep (Host& host)
{
    constexpr double rate = 48000.0;
    constexpr uint32_t blockSize = 64;
    Instance instance (host, rate, 1, 512);

    if (! instance.isValid())
        return check (false, "instance for an automated sweep");

    float peak = 0.0f, last = 0.0f;
    const int blocks = (int) (0.5 * rate / blockSize);

    for (int b = 0; b < blocks + 40; ++b)
    {
        std::vector<Instance::Event> events;

        if (b == 0)
            for (int note : { 45, 52, 57, 60 })
                events.push_back (noteOn (0, 0, note, 100));

        if (b < blocks)
        {
            last = 100.0f * (1.0f - std::abs (2.0f * (float) b / (float) (blocks - 1) - 1.0f));
            events.push_back (parameter (host, 0, "neon", last));
            events.push_back (parameter (host, 0, "space", 100.0f - last));
        }

        instance.run (blockSize, events);
        peak = std::isfinite (peak) ? std::max (peak, instance.lastPeak()) : peak;
    }

    check (std::isfinite (peak), "automated sweep: output finite");
    check (peak <= outputCeiling, format ("automated sweep: output within +/-0.86 (peak %.4f)", peak));
    check (peak > 0.01f, format ("automated sweep: the chord is audible (peak %.4f)", peak));
}

/** Floods of notes across all channels, bends and note-offs without note-ons in
    every block: the output must stay finite and bounded.
*/
void checkMidiFlood (Host& host, std::mt19937& rng)
{
    constexpr double rate = 96000.0;
    Instance instance (host, rate, 1, 2048);

    if (! instance.isValid())
        return check (false, "instantiates for the MIDI flood");

    std::uniform_int_distribution<int> byte (0, 127), channel (0, 15), kind (0, 5);
    std::uniform_int_distribution<uint32_t> blockSize (1, 2048);
    float peak = 0.0f;

    for (int block = 0; block < 400; ++block)
    {
        const auto n = blockSize (rng);
        std::uniform_int_distribution<uint32_t> frame (0, n - 1);
        std::vector<Instance::Event> events;

        for (int e = 0; e < 60; ++e)
        {
            const auto status = (uint8_t) (std::array<int, 6> { 0x90, 0x90, 0x80, 0xe0, 0xb0, 0xd0 }[(size_t) kind (rng)] | channel (rng));
            if ((status & 0xf0) == 0xd0)
                events.push_back ({ frame (rng), { status, (uint8_t) byte (rng) } });
            else
                events.push_back ({ frame (rng), { status, (uint8_t) byte (rng), (uint8_t) byte (rng) } });
        }

        instance.run (n, std::move (events));
        const auto p = instance.lastPeak();
        peak = std::isfinite (p) && std::isfinite (peak) ? std::max (peak, p) : INFINITY;
    }

    check (std::isfinite (peak) && peak <= outputCeiling, format ("MIDI flood on all channels stays finite and within +/-0.86 (peak %.4f)", peak));
    check (peak > 0.01f, format ("MIDI flood sounds (peak %.4f)", peak));
}

} // namespace

//==============================================================================
int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s <directory containing Gloomwick.lv2> <plug-in URI>\n", argv[0]);
        return 2;
    }

    Host host (argv[1], argv[2]);

    if (host.plugin == nullptr)
    {
        std::fprintf (stderr, "FAIL: lilv finds no plug-in %s in %s/Gloomwick.lv2\n", argv[2], argv[1]);
        return 1;
    }

    std::mt19937 rng (20240607);

    checkRequiredFeatures (host);

    const struct
    {
        double rate;
        int minBlock, maxBlock;
    } setups[] = { { 22050.0, 16, 128 },
                   { 44100.0, 32, 512 },
                   { 48000.0, 64, 256 },
                   { 96000.0, 1, 4096 },
                   { 192000.0, 256, 1024 } };
    for (const auto& s : setups)
        checkPlaysAtRate (host, s.rate, s.minBlock, s.maxBlock, rng);

    checkBypassPaths (host, rng);
    checkPresetsAndState (host, rng);
    checkMidiLearn (host);
    checkAutomatedSweep (host);
    checkMidiFlood (host, rng);

    std::printf ("%s: %d failure(s)\n", failures == 0 ? "PASS" : "FAIL", failures);
    return failures == 0 ? 0 : 1;
}
