/*
 * Picks a demultiplexer by the path's extension alone, without opening the file. Upper and lower
 * case count the same; .mp4 and .mov are always taken, but .m4v, .3gp and .3gpp only when their
 * debug setting, false by default, is on.
 */
#include "MainConceptVideoDemux.h"

#include "DebugSettings.h"
#include "MainConceptVideoDemuxMP4.h"
#include "Text.h"

namespace tovrin {

std::shared_ptr<MainConceptVideoDemux> CreateVideoDemux(const std::u16string& path)
{
    const bool takesM4V = Importer::GetDebugDatabaseBool("Enable_HW_Decode_M4V", false);
    const bool takes3GP = Importer::GetDebugDatabaseBool("Enable_HW_Decode_3GP", false);
    const std::pair<std::u16string_view, bool> extensions[] = {
        {u".mp4", true}, {u".mov", true}, {u".m4v", takesM4V}, {u".3gp", takes3GP}, {u".3gpp", takes3GP}};
    for (const auto& [extension, isTaken] : extensions)
        if (isTaken && Importer::EndsWithNoCase(path, extension))
            return std::make_shared<MainConceptVideoDemuxMP4>(path);
    return nullptr;
}

} // namespace tovrin
