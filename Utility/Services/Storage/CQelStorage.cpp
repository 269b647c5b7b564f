/*
 * Holds the storage operations that need more than the header's templates, built on the virtual
 * calls that a kind of storage supplies. Reads work on the copy from CopyValue, while writes run
 * inside EditValue's callback, whose result says whether the value was kept, defaulted or set.
 */
#include "CQelStorage.h"

CQelStorage::CQelStorage()
{
    AddClassId<CQelStorage>();
}

double CQelStorage::GetDouble(Key key, double fallback) const
{
    const auto value = CopyValue(key);
    return value ? value->GetDouble(fallback) : fallback;
}

uint32_t CQelStorage::GetBinarySize(Key key) const
{
    const auto value = CopyValue(key);
    return value ? value->GetBinarySize() : 0;
}

bool CQelStorage::GetBinary(Key key, std::span<uint8_t> buffer, uint8_t fill) const
{
    if (const auto value = CopyValue(key)) return value->GetBinary(buffer, fill);
    std::ranges::fill(buffer, fill);
    return true;
}

// Unlike GetTimeCode, this reads text without a rate at the effective rate when the fallback has none.
CQelTimeCode CQelStorage::GetOrAddTimeCode(Key key, const CQelTimeCode& fallback)
{
    const double fps = fallback.HasRate() ? fallback.GetFPS() : CQelTimeCode().GetEffectiveFPS();
    // Parse reads the stored text into this, so it must already carry the rate and the drop-frame
    // flag.
    CQelTimeCode result(0, 0, 0, 0, fps, fallback.IsDropFrame());
    EditValue(key, [&](CQelValue& stored, bool isNew) {
        if (!isNew && stored.Parse(result)) return Change::None;
        stored.SetTimeCode(fallback);
        result = fallback;
        return Change::Defaulted;
    });
    return result;
}

void CQelStorage::SetValue(Key key, const CQelValue& source)
{
    EditValue(key, [&](CQelValue& stored, bool isNew) {
        if (isNew)
            stored = CQelValue({}, source);
        else
            stored.SetValue(source);
        return Change::Set;
    });
}

void CQelStorage::RemoveKeysWithPrefix(const CQelString& prefix)
{
    const CQelString doomed(prefix.View()); // `prefix` may be one of the keys
    // The position moves on only when nothing was detached, because a removal shifts the next key
    // into the same place: after removing 1 of 0, 1, 2, the old 2 is at 1.
    for (uint32_t position = 0; const CQelString* key = GetKeyAt(position);)
        if (!key->StartsWith(doomed, QelCase::Ignore) || !DetachValueAt(position)) ++position;
}
