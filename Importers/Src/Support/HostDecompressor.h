// Decompressors from the host's codec factory.
#pragma once

#include <Brasque/CodecFactory.h>

namespace Importer {

// Null when the factory answers an error, even if it hands out a decompressor with it.
inline Brasque::DecompressorPtr MakeHostDecompressor(Brasque::CodecType codec, Brasque::CodecVendor vendor)
{
    Brasque::DecompressorPtr decompressor;
    if (Brasque::CodecFactory::MakeDecompressor(codec, decompressor, vendor) != Brasque::CodecErrorType::None)
        return nullptr;
    return decompressor;
}

} // namespace Importer
