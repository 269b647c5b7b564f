// Named values that describe a job or a frame, and the text templates that are filled from them.
// Letter case doesn't matter in names and prefixes; an empty prefix takes in every name.
// Any thread may use a list.
#pragma once

#include "CQelIndex.h"
#include "CQelMutex.h"
#include "CQelValue.h"

#include <optional>
#include <vector>

class CQelError;
class CQelXMLFile;

class IQelTemplateResolver {
public:
    // Sees the value of each placeholder before it is inserted, and may change it.
    virtual void Resolve(const CQelString& name, CQelString& value) = 0;

protected:
    ~IQelTemplateResolver() = default;
};

class CQelPropertyList {
public:
    void Set(CQelValue property);
    void Remove(const CQelString& name);
    void RemoveEmptyValues();
    void SetWeak(const CQelString& prefix);

    // A strong value replaces a weak one. With `override`, one that is as strong replaces it too.
    // With `exclude`, the names that lack the prefix take part.
    void Merge(const CQelPropertyList& other, bool override, const CQelString& prefix = {},
               bool exclude = false);
    // The same for the names that both lists hold.
    void UpdateFrom(const CQelPropertyList& other, bool override);

    // Zero or empty for a property that is missing or doesn't parse.
    int32_t GetInt(const CQelString& name) const { return Get(name).GetInt(0); }
    uint32_t GetU32(const CQelString& name) const { return Get(name).GetU32(0); }
    CQelString GetString(const CQelString& name) const { return Get(name).GetText(); }
    CQelTimeCode GetTimeCode(const CQelString& name) const { return Get(name).GetTimeCode({}); }
    std::vector<CQelValue> GetAll() const; // in the order of the names' hashes
    uint32_t GetChecksum(const CQelString& prefix = {}) const;

    // The element around the properties belongs to the caller: `xml` stands just after its start tag.
    // An unknown tag gives null and an error. Faults of syntax throw CQelXMLParseError.
    void WriteXML(CQelString& output, uint32_t indent) const;
    static std::unique_ptr<CQelPropertyList> CreateFromXML(CQelXMLFile& xml,
                                                           std::unique_ptr<CQelError>& error);

    // Replaces each "{name}" by a property, or by a value computed from the properties, the rate or the
    // clock.
    static void ExpandTemplate(IQelTemplateResolver& resolver, CQelString& text,
                               const CQelPropertyList& properties, double fps);
    static void RemovePlaceholders(CQelString& text);

private:
    struct CachedChecksum {
        CQelString prefix;
        uint32_t value;
    };

    CQelValue Get(const CQelString& name) const;
    void Offer(const CQelValue& incoming, bool override);

    mutable CQelMutex mLock;
    CQelDeletingIndex<CQelValue> mProperties;
    mutable std::optional<CachedChecksum> mChecksum;
};
