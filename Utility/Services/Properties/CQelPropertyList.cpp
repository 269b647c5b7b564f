#include "CQelPropertyList.h"

#include "CQelDictionary.h"
#include "CQelError.h"
#include "CQelXMLFile.h"

namespace {

constexpr uint32_t kPropertyFieldIndent = 2;

bool IsSelectedBy(const CQelString& name, const CQelString& prefix)
{
    return prefix.IsEmpty() || name.StartsWith(prefix, QelCase::Ignore);
}

// Nothing when the element holds anything but a name, a value and a weak flag.
std::optional<CQelValue> ReadProperty(CQelXMLFile& xml)
{
    CQelString name;
    CQelString text;
    bool weak = false;
    while (xml.NextTag() == CQelXMLFile::Tag::Start) {
        if (xml.GetTag().EqualsNoCase("name"))
            name = xml.GetValue().XMLUnescape();
        else if (xml.GetTag().EqualsNoCase("value"))
            text = xml.GetValue().XMLUnescape();
        else if (xml.GetTag().EqualsNoCase("weak"))
            weak = xml.GetValue().IsTrue();
        else
            return std::nullopt;
        if (xml.NextTag() != CQelXMLFile::Tag::End) return std::nullopt;
    }
    CQelValue property(name, text);
    property.SetWeak(weak);
    return property;
}

} // namespace

void CQelPropertyList::Set(CQelValue property)
{
    const CQelMutexLock lock(mLock);
    const CQelString name = property.GetName();
    mProperties.Insert(name, std::make_unique<CQelValue>(std::move(property)));
    mChecksum.reset();
}

void CQelPropertyList::Remove(const CQelString& name)
{
    const CQelMutexLock lock(mLock);
    mProperties.Remove(name);
    mChecksum.reset();
}

void CQelPropertyList::RemoveEmptyValues()
{
    const CQelMutexLock lock(mLock);
    mProperties.RemoveIf([](const auto& entry) { return entry.value->GetText().IsEmpty(); });
    mChecksum.reset();
}

void CQelPropertyList::SetWeak(const CQelString& prefix)
{
    const CQelMutexLock lock(mLock);
    for (const auto& entry : mProperties)
        if (IsSelectedBy(entry.key, prefix)) entry.value->SetWeak(true);
}

// Both merges work from a copy, so no thread ever holds the locks of two lists.
void CQelPropertyList::Merge(const CQelPropertyList& other, bool override, const CQelString& prefix,
                             bool exclude)
{
    const std::vector<CQelValue> incoming = other.GetAll();
    const CQelMutexLock lock(mLock);
    for (const CQelValue& property : incoming)
        if (prefix.IsEmpty() || IsSelectedBy(property.GetName(), prefix) != exclude)
            Offer(property, override);
}

void CQelPropertyList::UpdateFrom(const CQelPropertyList& other, bool override)
{
    const std::vector<CQelValue> incoming = other.GetAll();
    const CQelMutexLock lock(mLock);
    for (const CQelValue& property : incoming)
        if (mProperties.FindKey(property.GetName())) Offer(property, override);
}

void CQelPropertyList::Offer(const CQelValue& incoming, bool override)
{
    const auto strength = [](const CQelValue& value) { return value.IsWeak() ? 0 : 1; };
    const CQelValue* present = mProperties.FindKey(incoming.GetName());
    if (!present || strength(incoming) + (override ? 1 : 0) > strength(*present)) Set(incoming);
}

CQelValue CQelPropertyList::Get(const CQelString& name) const
{
    const CQelMutexLock lock(mLock);
    const CQelValue* property = mProperties.FindKey(name);
    return property ? *property : CQelValue();
}

std::vector<CQelValue> CQelPropertyList::GetAll() const
{
    const CQelMutexLock lock(mLock);
    std::vector<CQelValue> properties;
    for (const auto& entry : mProperties)
        properties.push_back(*entry.value);
    return properties;
}

uint32_t CQelPropertyList::GetChecksum(const CQelString& prefix) const
{
    const CQelMutexLock lock(mLock);
    if (mChecksum && mChecksum->prefix == prefix) return mChecksum->value;

    CQelString content;
    for (const auto& entry : mProperties)
        if (IsSelectedBy(entry.key, prefix)) content += entry.value->GetName() + entry.value->GetText();
    mChecksum = {prefix, content.GetHash(QelCase::Sensitive)};
    return mChecksum->value;
}

void CQelPropertyList::WriteXML(CQelString& output, uint32_t indent) const
{
    const auto field = [&](const char* name, const CQelString& text) {
        return CQelString::MakeXMLValueLine(name, indent + kPropertyFieldIndent, CQelString::XMLEscape(text));
    };
    const CQelString margin(' ', indent);
    for (const CQelValue& property : GetAll()) {
        output +=
            margin + "<property>\n" + field("name", property.GetName()) + field("value", property.GetText());
        if (property.IsWeak()) output += field("weak", "1");
        output += margin + "</property>\n";
    }
}

std::unique_ptr<CQelPropertyList> CQelPropertyList::CreateFromXML(CQelXMLFile& xml,
                                                                  std::unique_ptr<CQelError>& error)
{
    const auto fail = [&](const char* key) {
        error = std::make_unique<CQelError>(QelLocalize(key), xml.GetFileName(), xml.GetLine(),
                                            xml.GetColumn(), QelSeverity::Error);
        return nullptr;
    };
    auto list = std::make_unique<CQelPropertyList>();
    while (xml.NextTag() == CQelXMLFile::Tag::Start) {
        if (!xml.GetTag().EqualsNoCase("property"))
            return fail(
                "$$$/Errors/UnknownTagInPropertyListDefinition=Unknown tag in property list definition");
        const auto property = ReadProperty(xml);
        if (!property)
            return fail("$$$/Errors/UnknownTagInPropertyDefinition=Unknown tag in property definition");
        if (!property->GetName().IsEmpty() && !property->GetText().IsEmpty()) list->Set(*property);
    }
    return list;
}
