#pragma once

// The parts of an LV2 host that every program here needs, whatever it loads:
// the URI <-> URID table and the features offered at instantiation (URID
// map and unmap, block bounds and sample rate as options). Header only, on
// lilv and the LV2 headers alone, so that a test and a benchmark built
// without any of our code can share it.

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lv2host
{

//==============================================================================
/** The host's URI <-> URID table. A plug-in may call it from its own threads
    as well as from the host's, so it takes a lock.
*/
class UridTable final
{
public:
    UridTable()
    {
        map.handle = this;
        map.map = [] (LV2_URID_Map_Handle h, const char* uri)
        { return static_cast<UridTable*> (h)->toUrid (uri); };
        unmap.handle = this;
        unmap.unmap = [] (LV2_URID_Unmap_Handle h, LV2_URID urid)
        { return static_cast<UridTable*> (h)->toUri (urid); };
    }

    UridTable (const UridTable&) = delete;
    UridTable& operator= (const UridTable&) = delete;

    LV2_URID toUrid (const char* uri)
    {
        const std::lock_guard<std::mutex> lock (mutex);

        for (size_t i = 0; i < uris.size(); ++i)
            if (*uris[i] == uri)
                return static_cast<LV2_URID> (i + 1);

        uris.push_back (std::make_unique<std::string> (uri));
        return static_cast<LV2_URID> (uris.size());
    }

    const char* toUri (LV2_URID urid)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1]->c_str() : nullptr;
    }

    LV2_URID_Map map {};
    LV2_URID_Unmap unmap {};

private:
    std::mutex mutex;
    std::vector<std::unique_ptr<std::string>> uris; // stable c_str() pointers
};

//==============================================================================
/** The features offered at instantiation, with block bounds and sample rate
    passed as options the way hosts with a fixed buffer range do. A host that
    offers more (a worker, say) passes those features as extras.
*/
struct Features
{
    Features (UridTable& u, double sampleRate, int32_t minBlock, int32_t maxBlock, const std::vector<const LV2_Feature*>& extras = {})
        : rate (static_cast<float> (sampleRate)), minLength (minBlock), maxLength (maxBlock), nominalLength (maxBlock)
    {
        const auto intType = u.toUrid (LV2_ATOM__Int);
        const auto floatType = u.toUrid (LV2_ATOM__Float);

        options = { { LV2_OPTIONS_INSTANCE, 0, u.toUrid (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minLength },
                    { LV2_OPTIONS_INSTANCE, 0, u.toUrid (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxLength },
                    { LV2_OPTIONS_INSTANCE, 0, u.toUrid (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &nominalLength },
                    { LV2_OPTIONS_INSTANCE, 0, u.toUrid (LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &rate },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };

        mapFeature = { LV2_URID__map, &u.map };
        unmapFeature = { LV2_URID__unmap, &u.unmap };
        optionsFeature = { LV2_OPTIONS__options, options.data() };
        boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        list = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature };
        list.insert (list.end(), extras.begin(), extras.end());
        list.push_back (nullptr);
    }

    Features (const Features&) = delete;
    Features& operator= (const Features&) = delete;

    /** The URIs of the features offered, for comparing with what a plug-in requires. */
    std::vector<std::string> uris() const
    {
        std::vector<std::string> result;

        for (const auto* f : list)
            if (f != nullptr)
                result.push_back (f->URI);

        return result;
    }

    float rate;
    int32_t minLength, maxLength, nominalLength;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature {}, unmapFeature {}, optionsFeature {}, boundedFeature {};
    std::vector<const LV2_Feature*> list; // null-terminated
};

/** The required features of a plug-in that a host offering `offered` lacks. */
inline std::vector<std::string> missingFeatures (const LilvPlugin* plugin, const std::vector<std::string>& offered)
{
    std::vector<std::string> missing;
    auto* required = lilv_plugin_get_required_features (plugin);

    LILV_FOREACH (nodes, i, required)
    {
        const std::string uri = lilv_node_as_uri (lilv_nodes_get (required, i));
        bool found = false;

        for (const auto& o : offered)
            found = found || o == uri;

        if (! found)
            missing.push_back (uri);
    }

    lilv_nodes_free (required);
    return missing;
}

} // namespace lv2host
