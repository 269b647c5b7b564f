// A store of typed settings under keys. Letter case doesn't matter in a key, and dots separate its levels.
// All typed operations come down to CopyValue and EditValue, which is what a kind of storage supplies.
#pragma once

#include "CQelRunTimeTypeInfo.h"
#include "CQelValue.h"
#include "IQelXMLObject.h"

#include <functional>
#include <optional>

inline uint32_t StorageKeyHash(const CQelString& key)
{
    return key.GetHashNoCase();
}

class CQelStorage : public CQelRunTimeTypeInfo {
public:
    using Key = const CQelString&;

    CQelStorage(const CQelStorage&) = delete;
    CQelStorage& operator=(const CQelStorage&) = delete;

    // A missing key, or text that doesn't parse, gives the fallback.
    uint32_t GetU32(Key key, uint32_t fallback) const { return Get(key, fallback); }
    int32_t GetInt(Key key, int32_t fallback) const { return Get(key, fallback); }
    uint8_t GetU8(Key key, uint8_t fallback) const { return Get(key, fallback); }
    double GetDouble(Key key, double fallback) const;
    bool GetBool(Key key, bool fallback) const { return Get(key, fallback); }
    uint64_t GetU64(Key key, uint64_t fallback) const { return Get(key, fallback); }
    QelColor GetColor(Key key, QelColor fallback) const { return Get(key, fallback); }
    CQelString GetString(Key key, const CQelString& fallback = {}) const { return Get(key, fallback); }
    QelPoint GetPoint(Key key, QelPoint fallback) const { return Get(key, fallback); }
    QelRect GetRect(Key key, const QelRect& fallback) const { return Get(key, fallback); }
    CQelTimeCode GetTimeCode(Key key, const CQelTimeCode& fallback) const { return Get(key, fallback); }
    uint32_t GetBinarySize(Key key) const;
    // A missing key leaves the buffer all `fill`, and is no failure.
    bool GetBinary(Key key, std::span<uint8_t> buffer, uint8_t fill) const;

    // These also store the fallback when they had to use it.
    uint32_t GetOrAddU32(Key key, uint32_t fallback) { return GetOrAdd(key, fallback); }
    int32_t GetOrAddInt(Key key, int32_t fallback) { return GetOrAdd(key, fallback); }
    uint8_t GetOrAddU8(Key key, uint8_t fallback) { return GetOrAdd(key, fallback); }
    double GetOrAddDouble(Key key, double fallback) { return GetOrAdd(key, fallback); } // to five decimals
    bool GetOrAddBool(Key key, bool fallback) { return GetOrAdd(key, fallback); }
    uint64_t GetOrAddU64(Key key, uint64_t fallback) { return GetOrAdd(key, fallback); }
    QelColor GetOrAddColor(Key key, QelColor fallback) { return GetOrAdd(key, fallback); }
    CQelString GetOrAddString(Key key, const CQelString& fallback) { return GetOrAdd(key, fallback); }
    QelPoint GetOrAddPoint(Key key, QelPoint fallback) { return GetOrAdd(key, fallback); }
    QelRect GetOrAddRect(Key key, const QelRect& fallback) { return GetOrAdd(key, fallback); }
    CQelTimeCode GetOrAddTimeCode(Key key, const CQelTimeCode& fallback);

    void SetTimeCode(Key key, const CQelTimeCode& value) { Set(key, value); }
    void SetRect(Key key, const QelRect& value) { Set(key, value); }
    void SetPoint(Key key, QelPoint value) { Set(key, value); }
    void SetBinary(Key key, std::span<const uint8_t> bytes) { Set(key, bytes); }
    void SetValue(Key key, const CQelValue& source);
    void SetString(Key key, const CQelString& value) { Set(key, value); }
    void SetU64(Key key, uint64_t value) { Set(key, value); }
    void SetBool(Key key, bool value) { Set(key, value); }
    void SetDouble(Key key, double value) { Set(key, value); }
    void SetU8(Key key, uint8_t value) { Set(key, value); }
    void SetInt(Key key, int32_t value) { Set(key, value); }
    void SetU32(Key key, uint32_t value) { Set(key, value); }
    void SetColor(Key key, QelColor value) { Set(key, value); }

    virtual bool Load() = 0;
    virtual bool Save(bool sorted) = 0;

    // From here to the XML objects nothing stays locked between calls, and positions count in the order of
    // the keys' hashes.
    virtual uint32_t GetValueCount() const { return 0; }
    virtual CQelValue* FindValue(Key) const { return nullptr; }
    virtual CQelValue* GetValueAt(uint32_t) const { return nullptr; }
    virtual const CQelString* GetKeyAt(uint32_t) const { return nullptr; }
    virtual std::unique_ptr<CQelValue> DetachValueAt(uint32_t) { return nullptr; }
    virtual void RemoveAllValues() {}
    virtual void RemoveKeysWithPrefix(const CQelString& prefix);

    // An object that is replaced or removed is not released. Setting null removes.
    virtual IQelXMLObject* FindXMLObject(Key) const { return nullptr; }
    virtual bool SetXMLObject(Key, IQelXMLObject*) { return false; }
    virtual IQelXMLObject* RemoveXMLObject(Key) { return nullptr; }

    enum class Change { None, Defaulted, Set };
    // Is given the stored value, or an empty one that is stored afterwards, and says what it did.
    using Editor = std::function<Change(CQelValue& value, bool isNew)>;

    virtual std::optional<CQelValue> CopyValue(Key key) const = 0;
    virtual void EditValue(Key key, const Editor& edit) = 0;

protected:
    CQelStorage();

private:
    template <class Value>
    Value Get(Key key, const Value& fallback) const
    {
        const auto value = CopyValue(key);
        return value ? value->Get(fallback) : fallback;
    }

    template <class Value>
    Value GetOrAdd(Key key, Value result)
    {
        EditValue(key, [&](CQelValue& stored, bool isNew) {
            if (!isNew && stored.Parse(result)) return Change::None;
            stored.Set(result);
            return Change::Defaulted;
        });
        return result;
    }

    template <class Value>
    void Set(Key key, const Value& value)
    {
        EditValue(key, [&](CQelValue& stored, bool) {
            stored.Set(value);
            return Change::Set;
        });
    }
};
