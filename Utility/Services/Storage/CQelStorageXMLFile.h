// A storage that keeps its values in memory, and loads and saves them as XML, in a file or in a string.
// The typed operations, Load and Save may be called from any thread.
#pragma once

#include "CQelMutex.h"
#include "CQelStorage.h"
#include "QelSettingsFormat.h"

class CQelStorageXMLFile : public CQelStorage {
public:
    // Nothing is read until Load.
    CQelStorageXMLFile(CQelString path, CQelString rootName, bool writeEmptyValues);
    // `memory` stands in for the file, and must outlive the storage.
    CQelStorageXMLFile(CQelString* memory, CQelString rootName, bool writeEmptyValues);
    // Releases the XML objects that it still holds.
    ~CQelStorageXMLFile() override;

    // Either succeeds whole, or leaves the values as they were.
    bool Load() override;
    // A save that can't be written leaves the old file whole. A key or value that would not load again as it
    // is stays out of the file while the others are written, and the answer is then false.
    bool Save(bool sorted) override;

    uint32_t GetValueCount() const override;
    CQelValue* FindValue(Key key) const override;
    CQelValue* GetValueAt(uint32_t position) const override;
    const CQelString* GetKeyAt(uint32_t position) const override;
    std::unique_ptr<CQelValue> DetachValueAt(uint32_t position) override;
    void RemoveAllValues() override { mValues.RemoveAll(); }

    IQelXMLObject* FindXMLObject(Key name) const override { return mObjects.FindKey(name); }
    bool SetXMLObject(Key name, IQelXMLObject* object) override;
    IQelXMLObject* RemoveXMLObject(Key name) override { return mObjects.Remove(name); }
    // Load hands elements of this name to the factory, which is not owned. Null removes.
    void RegisterXMLObjectFactory(const CQelString& elementName, IQelXMLObjectFactory* factory);

    std::optional<CQelValue> CopyValue(Key key) const override;
    void EditValue(Key key, const Editor& edit) override;

protected:
    // Called with the lock held.
    virtual void OnChanged(Key, CQelValue&, Change) {}
    CQelMutex& GetLock() const { return mLock; }

private:
    std::optional<CQelString> ReadText() const;
    bool CreateObjects(const std::vector<QelSettingsFormat::ObjectSource>& sources);

    CQelString mPath;
    CQelString* mMemory = nullptr;
    CQelString mRootName;
    bool mWriteEmptyValues;
    mutable CQelMutex mLock;
    QelSettingsFormat::Values mValues;
    QelSettingsFormat::Objects mObjects;
    QelSettingsFormat::Factories mFactories;
};
