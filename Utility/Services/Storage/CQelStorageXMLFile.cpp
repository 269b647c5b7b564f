#include "CQelStorageXMLFile.h"

#include "CQelXMLFile.h"
#include "QelTextFile.h"

namespace {

struct XMLObjectReleaser {
    void operator()(IQelXMLObject* object) const { object->Release(); }
};

} // namespace

CQelStorageXMLFile::CQelStorageXMLFile(CQelString path, CQelString rootName, bool writeEmptyValues)
    : mPath(std::move(path)), mRootName(std::move(rootName)), mWriteEmptyValues(writeEmptyValues)
{
    AddClassId<CQelStorageXMLFile>();
    mPath.NormalizePath();
}

CQelStorageXMLFile::CQelStorageXMLFile(CQelString* memory, CQelString rootName, bool writeEmptyValues)
    : CQelStorageXMLFile(CQelString(), std::move(rootName), writeEmptyValues)
{
    mMemory = memory;
}

CQelStorageXMLFile::~CQelStorageXMLFile()
{
    for (const auto& entry : mObjects)
        entry.value->Release();
}

std::optional<CQelValue> CQelStorageXMLFile::CopyValue(Key key) const
{
    const CQelMutexLock lock(mLock);
    const CQelValue* value = mValues.FindKey(key);
    return value ? std::optional(*value) : std::nullopt;
}

void CQelStorageXMLFile::EditValue(Key key, const Editor& edit)
{
    const CQelMutexLock lock(mLock);
    CQelValue* stored = mValues.FindKey(key);
    auto added = stored ? nullptr : std::make_unique<CQelValue>();
    CQelValue& value = stored ? *stored : *added;

    const Change change = edit(value, !stored);
    if (change == Change::None) return;
    if (added) mValues.Insert(key, std::move(added));
    OnChanged(key, value, change);
}

// Reads are taken under the lock, since any of them may put new keys in their places.
uint32_t CQelStorageXMLFile::GetValueCount() const
{
    const CQelMutexLock lock(mLock);
    return mValues.GetCount();
}

CQelValue* CQelStorageXMLFile::FindValue(Key key) const
{
    const CQelMutexLock lock(mLock);
    return mValues.FindKey(key);
}

CQelValue* CQelStorageXMLFile::GetValueAt(uint32_t position) const
{
    const CQelMutexLock lock(mLock);
    return position < mValues.GetCount() ? mValues[position].value.get() : nullptr;
}

const CQelString* CQelStorageXMLFile::GetKeyAt(uint32_t position) const
{
    const CQelMutexLock lock(mLock);
    return position < mValues.GetCount() ? &mValues[position].key : nullptr;
}

std::unique_ptr<CQelValue> CQelStorageXMLFile::DetachValueAt(uint32_t position)
{
    const CQelMutexLock lock(mLock);
    return position < mValues.GetCount() ? mValues.RemoveAt(position) : nullptr;
}

bool CQelStorageXMLFile::SetXMLObject(Key name, IQelXMLObject* object)
{
    mObjects.Insert(name, object);
    return true;
}

void CQelStorageXMLFile::RegisterXMLObjectFactory(const CQelString& elementName,
                                                  IQelXMLObjectFactory* factory)
{
    const CQelMutexLock lock(mLock);
    mFactories.Insert(elementName, factory);
}

bool CQelStorageXMLFile::Save(bool sorted)
{
    const CQelMutexLock lock(mLock);
    auto written = QelSettingsFormat::Write(mRootName, mValues, mObjects,
                                            {.emptyValues = mWriteEmptyValues, .sorted = sorted});
    if (mMemory)
        *mMemory = std::move(written.text);
    else if (!QelReplaceTextFile(mPath, written.text))
        return false;
    return written.whole;
}

bool CQelStorageXMLFile::Load()
{
    const CQelMutexLock lock(mLock);
    const auto text = ReadText();
    auto contents = text ? QelSettingsFormat::Parse(*text, mRootName, mFactories) : std::nullopt;
    if (!contents || !CreateObjects(contents->objects)) return false;
    mValues = std::move(contents->values);
    return true;
}

// An empty string is an empty storage, but an empty file is a damaged one.
std::optional<CQelString> CQelStorageXMLFile::ReadText() const
{
    if (mMemory) return *mMemory;
    auto text = QelReadTextFile(mPath);
    if (text && text->IsEmpty()) return std::nullopt;
    return text;
}

// All or none.
bool CQelStorageXMLFile::CreateObjects(const std::vector<QelSettingsFormat::ObjectSource>& sources)
{
    std::vector<std::unique_ptr<IQelXMLObject, XMLObjectReleaser>> created;
    try {
        for (const auto& source : sources) {
            CQelXMLFile children;
            children.Open(source.children, CQelXMLFile::Source::Text);
            created.emplace_back(source.factory->CreateObject(children));
        }
    } catch (const CQelXMLParseError&) {
        return false;
    }
    for (size_t i = 0; i < sources.size(); ++i)
        mObjects.Insert(sources[i].name, created[i].release());
    return true;
}
